// The default printer path against a real CUPS scheduler: each test starts
// its own cupsd with a private configuration in a scratch folder (its own
// socket, spool and logs, no effect on any system queue), adds a raw queue
// whose device is an AppSocket printer on a loopback port that the test
// listens on itself, prints through the program, and compares the bytes that
// arrive with the expected ones.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_process.h"
#include "dialogue/printer_fixture.h"
#include "support/program.h"

extern char** environ;

namespace korvan {
namespace {

using namespace std::chrono_literals;
using testing::kJobCompleted;
using testing::print_screen;
using testing::read_bytes;
using testing::run_program;
using testing::same_lines;
using testing::ScopedEnvironment;
using testing::ScratchFolder;
using testing::test_data;
using testing::write_bytes;

constexpr auto kPatience = 30s;  // the longest wait for the scheduler or a job
const char* const kQueue = "korvantest";

// The program's full path, searched in PATH and in the folders where the
// CUPS administration programs live; empty when it is not installed.
std::string find_program(const std::string& name) {
  std::string dirs = ::getenv("PATH") ? ::getenv("PATH") : "";
  dirs += ":/usr/sbin:/sbin:/usr/local/sbin";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::filesystem::path candidate =
        std::filesystem::path(dirs.substr(start, end - start)) / name;
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return {};
}

// Starts `command` with its output and messages appended to `log`; returns its pid.
pid_t start(const std::vector<std::string>& command, const std::string& log) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + command[0]);
  return pid;
}

int run(const std::vector<std::string>& command, const std::string& log) {
  const pid_t pid = start(command, log);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits up to kPatience for `ready`, checking every 50 ms.
template <class Ready>
bool wait_until(Ready ready) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// An AppSocket printer on a loopback port: every connection is one job,
// whose bytes are kept until the peer closes.
class SocketPrinter {
 public:
  SocketPrinter() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(fd_, 4) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      throw std::runtime_error("cannot listen on the loopback interface");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  SocketPrinter(const SocketPrinter&) = delete;
  SocketPrinter& operator=(const SocketPrinter&) = delete;
  ~SocketPrinter() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  int port() const { return port_; }
  std::vector<std::string> jobs() {
    std::lock_guard lock(mutex_);
    return jobs_;
  }

 private:
  // Polls in short steps so that the destructor's stop is seen soon.
  bool readable(int fd) {
    pollfd wanted{fd, POLLIN, 0};
    while (!stop_) {
      if (::poll(&wanted, 1, 100) > 0) return true;
    }
    return false;
  }
  void serve() {
    while (readable(fd_)) {
      const int job = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (job < 0) continue;
      std::string bytes;
      char chunk[4096];
      while (readable(job)) {
        const ssize_t n = ::read(job, chunk, sizeof chunk);
        if (n <= 0) break;
        bytes.append(chunk, static_cast<std::size_t>(n));
      }
      ::close(job);
      std::lock_guard lock(mutex_);
      jobs_.push_back(bytes);
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_ = false;
  std::mutex mutex_;
  std::vector<std::string> jobs_;
  std::thread thread_;
};

// A private scheduler in `folder`, listening only on its own unix socket.
// The page log records, for each job, its number, name and print options.
class Scheduler {
 public:
  explicit Scheduler(const ScratchFolder& folder) : folder_(folder) {
    // The backends run as the scheduler's unprivileged user and must reach
    // the spool folder inside the scratch folder.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all |
                                                    std::filesystem::perms::group_exec |
                                                    std::filesystem::perms::others_exec);
    for (const char* dir : {"root", "spool", "spool/tmp", "cache", "state", "log"}) {
      std::filesystem::create_directories(folder / dir);
    }
    socket_ = folder / "cups.sock";
    write_bytes(folder / "cups-files.conf",
                "ServerRoot " + (folder / "root") + "\nRequestRoot " + (folder / "spool") +
                    "\nTempDir " + (folder / "spool/tmp") + "\nCacheDir " + (folder / "cache") +
                    "\nStateDir " + (folder / "state") + "\nErrorLog " +
                    (folder / "log/error_log") + "\nAccessLog " + (folder / "log/access_log") +
                    "\nPageLog " + page_log() + "\nPrintcap " + (folder / "printcap") +
                    "\nSystemGroup root\n");
    write_bytes(folder / "cupsd.conf",
                "Listen " + socket_ +
                    "\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                    "PageLogFormat %j|%{job-name}|%{cpi}|%{lpi}|%{landscape}\n"
                    "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                    "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
                    "  </Limit>\n</Policy>\n");
    pid_ = start({find_program("cupsd"), "-f", "-c", folder / "cupsd.conf", "-s",
                  folder / "cups-files.conf"},
                 log());
  }
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  ~Scheduler() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }

  bool accepts_connections() const {
    return wait_until([this] {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      socket_.copy(address.sun_path, sizeof address.sun_path - 1);
      const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      ::close(fd);
      return ok;
    });
  }
  const std::string& socket() const { return socket_; }
  std::string page_log() const { return folder_ / "log/page_log"; }
  std::string log() const { return folder_ / "cupsd.log"; }
  // The scheduler's own messages and those of the commands run beside it.
  std::string messages() const { return read_bytes(log()) + read_bytes(folder_ / "log/error_log"); }

 private:
  const ScratchFolder& folder_;
  std::string socket_;
  pid_t pid_ = -1;
};

class Spooler : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"cupsd", "lpadmin", "lp"}) {
      if (find_program(tool).empty()) GTEST_SKIP() << tool << " is not installed: no CUPS test";
    }
    if (::geteuid() != 0) GTEST_SKIP() << "a private cupsd needs root here: no CUPS test";
    scheduler.emplace(folder);
    ASSERT_TRUE(scheduler->accepts_connections()) << scheduler->messages();
    // lp and lpadmin talk to this scheduler only, with no user defaults.
    environment.set("CUPS_SERVER", scheduler->socket());
    environment.set("HOME", folder.path().string());
    environment.set("LPDEST", std::nullopt);
    environment.set("PRINTER", std::nullopt);
    environment.set("KORVAN_PRINTER", std::nullopt);
    // -m raw: the queue passes the job's bytes to the device unchanged.
    ASSERT_EQ(run({find_program("lpadmin"), "-p", kQueue, "-E", "-v",
                   "socket://127.0.0.1:" + std::to_string(printer.port()), "-m", "raw"},
                  scheduler->log()),
              0)
        << scheduler->messages();
    std::filesystem::copy_file(test_data("listing.lst"), listing);
  }

  // The job's line of the page log, once the scheduler has finished it.
  std::string page_log_line() {
    std::string text;
    wait_until([&] { return (text = read_bytes(scheduler->page_log())).find('\n') != text.npos; });
    return text.substr(0, text.find('\n'));
  }

  std::string print_listing() { return run_program("3\n" + listing + "\nN\n"); }

  ScratchFolder folder;
  SocketPrinter printer;
  std::optional<Scheduler> scheduler;
  ScopedEnvironment environment;
  const std::string listing = folder / "listing.lst";
};

TEST_F(Spooler, DefaultDestinationPrintsTheListingUnchanged) {
  ASSERT_EQ(run({find_program("lpadmin"), "-d", kQueue}, scheduler->log()), 0);
  EXPECT_TRUE(same_lines(print_screen(kJobCompleted), print_listing()));
  ASSERT_TRUE(wait_until([&] { return printer.jobs().size() == 1; })) << scheduler->messages();
  EXPECT_TRUE(printer.jobs()[0] == read_bytes(test_data("listing.prn")))
      << "the printer got " << printer.jobs()[0].size() << " bytes";
  // The job is titled with the listing's name and asks for landscape pages
  // of 17 characters and 8 lines to the inch.
  EXPECT_EQ(page_log_line(), "1|" + listing + "|17|8|1");
}

TEST_F(Spooler, KorvanPrinterNamesTheDestination) {
  environment.set("KORVAN_PRINTER", kQueue);
  EXPECT_TRUE(same_lines(print_screen(kJobCompleted), print_listing()));
  ASSERT_TRUE(wait_until([&] { return printer.jobs().size() == 1; })) << scheduler->messages();
  const std::string job = printer.jobs()[0];
  EXPECT_TRUE(job == read_bytes(test_data("listing.prn")));
  // The raw queue passes the program's line ends through: a carriage return
  // before every line feed, one line for each listing line and two for the
  // closing form feeds.
  EXPECT_EQ(testing::count_of(job, "\n"), testing::count_of(job, "\r\n"));
  EXPECT_EQ(testing::count_of(job, "\n"), testing::lines_of(read_bytes(listing)).size() + 2);
  EXPECT_TRUE(job.ends_with("\r\n\f\r\n\f\r\n"));
}

// A filtered text queue: the text-only driver of cups-filters (texttotext)
// with a page 133 columns wide. The carriage returns are line ends to it, not
// lines of their own: it prints one line for each line of the listing, its
// trailing blanks dropped, and a form feed for each new page.
TEST_F(Spooler, TextQueuePrintsOneLinePerListingLine) {
  if (::access("/usr/lib/cups/filter/texttotext", X_OK) != 0) {
    GTEST_SKIP() << "cups-filters' texttotext is not installed: no text queue test";
  }
  const char* const text_queue = "korvantext";
  ASSERT_EQ(run({find_program("lpadmin"), "-p", text_queue, "-E", "-v",
                 "socket://127.0.0.1:" + std::to_string(printer.port()), "-P",
                 test_data("text.ppd"), "-o", "page-width-default=133"},
                scheduler->log()),
            0)
      << scheduler->messages();
  environment.set("KORVAN_PRINTER", text_queue);
  EXPECT_TRUE(same_lines(print_screen(kJobCompleted), print_listing()));
  ASSERT_TRUE(wait_until([&] { return printer.jobs().size() == 1; })) << scheduler->messages();
  std::string job = printer.jobs()[0];
  std::erase(job, '\r');
  const auto printed = testing::lines_of(job);
  const auto listed = testing::lines_of(read_bytes(listing));
  ASSERT_GT(printed.size(), listed.size()) << job;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    std::string want = listed[i];
    if (want.starts_with('1')) want = "\f";
    want.erase(want.find_last_not_of(' ') + 1);
    ASSERT_EQ(printed[i], want) << "line " << i + 1;
  }
  // After the last listing line only the closing form feeds.
  for (std::size_t i = listed.size(); i < printed.size(); ++i) {
    EXPECT_EQ(printed[i].find_first_not_of('\f'), std::string::npos) << "line " << i + 1;
  }
}

// korvan print once threw lp's request id away, so that a script could not
// cancel the job: it is the one line of a print that worked.
TEST_F(Spooler, PrintCommandSaysTheRequestId) {
  environment.set("KORVAN_PRINTER", kQueue);
  const testing::Scratch scratch;
  const auto r = testing::run_cli({"print", listing});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, std::string("korvan: request id is ") + kQueue + "-1\n");
  ASSERT_TRUE(wait_until([&] { return printer.jobs().size() == 1; })) << scheduler->messages();
  EXPECT_TRUE(printer.jobs()[0] == read_bytes(test_data("listing.prn")));
}

TEST_F(Spooler, FailuresSendNoJob) {
  // lp's own message is shown when it refuses the job.
  environment.set("KORVAN_PRINTER", "nosuchqueue");
  EXPECT_TRUE(same_lines(
      print_screen("0 PRINTING FAILED: lp: Error - The printer or class does not exist.\n"),
      print_listing()));
  // A mistyped listing name is refused before any job is started.
  environment.set("KORVAN_PRINTER", kQueue);
  EXPECT_TRUE(same_lines(print_screen("0 FILE CANNOT BE READ: NO SUCH FILE OR DIRECTORY\n"),
                         run_program("3\n" + listing + "x\nN\n")));
  // Neither run made a job: the next job the scheduler takes is number 1.
  EXPECT_TRUE(same_lines(print_screen(kJobCompleted), print_listing()));
  ASSERT_TRUE(wait_until([&] { return printer.jobs().size() == 1; })) << scheduler->messages();
  EXPECT_EQ(page_log_line().substr(0, 2), "1|");
}

}  // namespace
}  // namespace korvan
