// Runs the built program as a separate process on a scripted keyboard, in
// the current working folder, so that a crash, a hang or a sanitizer report
// is seen as the user's shell would see it: an exit status, a signal, text
// on the error stream. The program runs in a process group of its own, and
// a program the test gives up on (past its time, or left running when the
// test ends) is killed with its whole group: nothing it started outlives the test.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace korvan::testing {

struct ProcessOptions {
  std::vector<std::pair<std::string, std::string>> environment;  // set for the program only
  std::vector<std::string> unset;                                // taken out for the program only
  bool as_nobody = false;  // drop root's rights, so file permissions hold
  int timeout_seconds = 120;
  bool screen_gone = false;     // the screen is a pipe nobody reads any more, as behind `| head`
  int process_limit = 0;        // RLIMIT_NPROC for the program (with as_nobody); 0: none
  bool screen_stalled = false;  // RunningKorvan: the screen a pipe that is never read, so
                                // that once it is full every write to it waits
  std::vector<std::string> arguments{};  // the command line after the program's name
  bool hangup_ignored = false;           // SIGHUP ignored, as nohup starts a program
};

struct ProcessResult {
  bool started = true;  // false: the program could not be executed at all
  bool timed_out = false;
  int exit_status = -1;  // -1 when ended by a signal
  int signal = 0;
  std::string screen;       // standard output
  std::string errors;       // standard error
  long peak_kilobytes = 0;  // the most memory the program held at once (its peak RSS)
};

inline constexpr uid_t kNobody = 65534;
inline constexpr int kCannotExecute = 127;

namespace detail {

inline int memory_file(const char* name) {
  return ::memfd_create(name, MFD_CLOEXEC);
}

inline std::string contents(int fd) {
  std::string text;
  char chunk[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, chunk, sizeof chunk, at);
    if (n <= 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
    at += n;
  }
  return text;
}

inline bool write_text(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A memory file holding `text`, read from its start.
inline bool write_all(int fd, const std::string& text) {
  return write_text(fd, text) && ::lseek(fd, 0, SEEK_SET) == 0;
}

// In the child: standard input `in`, output `out`, errors `err`, the
// options' environment and limits, then KORVAN_BINARY.
[[noreturn]] inline void exec_korvan(int in, int out, int err, const ProcessOptions& options) {
  ::setpgid(0, 0);
  ::dup2(in, STDIN_FILENO);
  ::dup2(out, STDOUT_FILENO);
  if (int screen[2]; options.screen_gone && ::pipe(screen) == 0) {
    ::close(screen[0]);
    ::dup2(screen[1], STDOUT_FILENO);
  }
  ::dup2(err, STDERR_FILENO);
  for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
  for (const std::string& name : options.unset) ::unsetenv(name.c_str());
  if (options.process_limit > 0) {
    const rlimit limit{static_cast<rlim_t>(options.process_limit),
                       static_cast<rlim_t>(options.process_limit)};
    ::setrlimit(RLIMIT_NPROC, &limit);
  }
  if (options.as_nobody &&
      (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
    ::_exit(kCannotExecute);
  }
  if (options.hangup_ignored) ::signal(SIGHUP, SIG_IGN);  // kept across exec
  std::vector<char*> argv{const_cast<char*>(KORVAN_BINARY)};
  for (const std::string& a : options.arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(KORVAN_BINARY, argv.data());
  ::_exit(kCannotExecute);
}

// Waits for `pid` until the options' timeout (then kills it), and reads
// what it wrote on `out` and `err`.
inline ProcessResult wait_for_korvan(pid_t pid, int out, int err, const ProcessOptions& options) {
  ProcessResult result;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  int status = 0;
  rusage usage{};
  while (pid > 0 && ::wait4(pid, &status, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(-pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
      result.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  result.started = pid > 0;
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.peak_kilobytes = usage.ru_maxrss;
  result.screen = contents(out);
  result.errors = contents(err);
  return result;
}

}  // namespace detail

// Runs KORVAN_BINARY with `keyboard` as its standard input.
inline ProcessResult run_korvan(const std::string& keyboard, const ProcessOptions& options = {}) {
  ProcessResult result;
  const int in = detail::memory_file("keyboard");
  const int out = detail::memory_file("screen");
  const int err = detail::memory_file("errors");
  if (in < 0 || out < 0 || err < 0 || !detail::write_all(in, keyboard)) {
    result.started = false;
    return result;
  }
  const pid_t pid = ::fork();
  if (pid == 0) detail::exec_korvan(in, out, err, options);
  if (pid > 0) ::setpgid(pid, pid);  // as the child does: whichever runs first
  result = detail::wait_for_korvan(pid, out, err, options);
  ::close(in);
  ::close(out);
  ::close(err);
  return result;
}

// The program running while the test types on its keyboard, a pipe, and
// watches its screen: so that a signal can reach it at a chosen point.
class RunningKorvan {
 public:
  explicit RunningKorvan(const ProcessOptions& options = {}) : options_(options) {
    int keyboard[2];
    out_ = detail::memory_file("screen");
    err_ = detail::memory_file("errors");
    if (::pipe2(keyboard, O_CLOEXEC) != 0 || out_ < 0 || err_ < 0) return;
    keyboard_ = keyboard[1];
    int screen = out_;
    if (int ends[2]; options_.screen_stalled && ::pipe2(ends, O_CLOEXEC) == 0) {
      stalled_ = ends[0];
      screen = ends[1];
    }
    pid_ = ::fork();
    if (pid_ == 0) detail::exec_korvan(keyboard[0], screen, err_, options_);
    if (pid_ > 0) ::setpgid(pid_, pid_);
    ::close(keyboard[0]);
    if (screen != out_) ::close(screen);
  }
  RunningKorvan(const RunningKorvan&) = delete;
  RunningKorvan& operator=(const RunningKorvan&) = delete;
  ~RunningKorvan() {
    if (pid_ > 0 && !finished_) {
      ::kill(-pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (const int fd : {keyboard_, out_, err_, stalled_}) {
      if (fd >= 0) ::close(fd);
    }
  }

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  bool type(const std::string& keys) { return detail::write_text(keyboard_, keys); }
  std::string screen() const { return detail::contents(out_); }

  // What a stalled screen holds: once it stops growing, the program waits
  // to write more (a pipe can be full before it holds its nominal size).
  int screen_held() const {
    int held = 0;
    return stalled_ >= 0 && ::ioctl(stalled_, FIONREAD, &held) == 0 ? held : -1;
  }

  // Waits until `ready()` holds (true) or the timeout has passed (false).
  template <typename Ready>
  bool wait_until(Ready ready) const {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(options_.timeout_seconds);
    while (!ready()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  void send(int signal) const { ::kill(pid_, signal); }

  // The bytes the program has handed to write calls so far (the kernel's
  // count, wchar in /proc/PID/io), whatever names its files have while they
  // are written; -1 where the system does not tell.
  long long bytes_written() const {
    std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
    for (std::string name; io >> name;) {
      long long value = -1;
      if (!(io >> value)) break;
      if (name == "wchar:") return value;
    }
    return -1;
  }

  // The keyboard left open: the program ends only by a signal or the timeout.
  ProcessResult finish() {
    finished_ = true;
    return detail::wait_for_korvan(pid_, out_, err_, options_);
  }

 private:
  ProcessOptions options_;
  int keyboard_ = -1;
  int out_ = -1;
  int err_ = -1;
  int stalled_ = -1;  // the read end of a stalled screen
  pid_t pid_ = -1;
  bool finished_ = false;
};

// Exit status 0, no signal, no hang, no sanitizer or runtime report, no
// failure that the program could only name as a program error, and the
// screen's last line "0END OF PROGRAM KORVAN".
inline ::testing::AssertionResult ended_in_order(const ProcessResult& r) {
  auto failure = [&r](const char* what) {
    const std::size_t tail = r.screen.size() > 600 ? r.screen.size() - 600 : 0;
    return ::testing::AssertionFailure()
           << what << " (exit " << r.exit_status << ", signal " << r.signal << ")\n--- errors:\n"
           << r.errors.substr(0, 4000) << "\n--- screen ends:\n"
           << r.screen.substr(tail);
  };
  if (!r.started) return failure("the program did not start");
  if (r.timed_out) return failure("the program hung and was killed");
  if (r.signal != 0) return failure("the program was ended by a signal");
  if (r.exit_status != 0) return failure("the exit status is not 0");
  for (const char* report : {"AddressSanitizer", "LeakSanitizer", "ThreadSanitizer",
                             "runtime error", "terminate called", "UndefinedBehaviorSanitizer"}) {
    if (r.errors.find(report) != std::string::npos) return failure("a sanitizer or runtime report");
  }
  if (r.screen.find("0 THE PROGRAM CANNOT GO ON: ") != std::string::npos) {
    return failure("a failure that no dialogue foresaw");
  }
  if (!r.screen.ends_with("0END OF PROGRAM KORVAN\n")) {
    return failure("the screen does not end with 0END OF PROGRAM KORVAN");
  }
  return ::testing::AssertionSuccess();
}

}  // namespace korvan::testing
