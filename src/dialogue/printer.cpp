#include "dialogue/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <streambuf>
#include <string_view>

#include "dialogue/keyboard.h"
#include "io/channels.h"

extern char** environ;

namespace korvan {

namespace {

constexpr int kNoChild = -1;
constexpr std::size_t kBufferSize = 8192;

std::string reason(int error) {
  return in_capitals(std::strerror(error));
}

// Writes all of `bytes` to `fd`. A printer command that has ended
// has closed its end of the pipe: the write then fails with EPIPE, and the
// SIGPIPE it raises is blocked and taken back so that it cannot end the program.
int write_all(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  sigset_t pipe_signal;
  sigset_t old_mask;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigprocmask(SIG_BLOCK, &pipe_signal, &old_mask);
  sigset_t pending_before;
  sigpending(&pending_before);
  int error = 0;
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      break;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  if (error == EPIPE && !sigismember(&pending_before, SIGPIPE)) {
    const timespec no_wait{0, 0};
    sigtimedwait(&pipe_signal, nullptr, &no_wait);
  }
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  return error;
}

// The printer's line end: a carriage return before each line feed. A line
// printer on a queue that passes the bytes through raw would otherwise move
// the paper up without going back to column 1, and print a staircase.
constexpr std::string_view kPrinterLineEnd = "\r\n";

// An output stream over a file descriptor it owns: the write end of the pipe
// to lp, or the printer device. Every line feed goes out as CR LF; the form
// feeds and all other bytes as they are. The first failed write is kept in
// *why and puts the stream in its failed state.
class DescriptorBuffer : public std::streambuf {
 public:
  DescriptorBuffer(int fd, std::shared_ptr<std::string> why) : fd_(fd), why_(std::move(why)) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;
  ~DescriptorBuffer() override {
    sync();
    ::close(fd_);
  }

 protected:
  int_type overflow(int_type ch) override {
    if (!drain()) return traits_type::eof();
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    return ch;
  }

  int sync() override { return drain() ? 0 : -1; }

 private:
  bool drain() {
    const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    if (failed_) return false;
    if (const int error = write_all(fd_, with_carriage_returns(size)); error != 0) {
      failed_ = true;
      *why_ = reason(error);
      return false;
    }
    return true;
  }

  // The first `size` bytes of the buffer with CR LF for each line feed.
  std::string_view with_carriage_returns(std::size_t size) {
    const std::string_view text(buffer_.data(), size);
    out_.clear();
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) {
        out_.append(text.substr(start));
        break;
      }
      out_.append(text.substr(start, end - start)).append(kPrinterLineEnd);
      start = end + 1;
    }
    return out_;
  }

  int fd_;
  std::shared_ptr<std::string> why_;
  bool failed_ = false;
  std::array<char, kBufferSize> buffer_{};
  std::string out_;  // the bytes of one drain, as the printer gets them
};

class DescriptorStream : public std::iostream {
 public:
  DescriptorStream(int fd, std::shared_ptr<std::string> why)
      : std::iostream(nullptr), buffer_(fd, std::move(why)) {
    rdbuf(&buffer_);
  }

 private:
  DescriptorBuffer buffer_;
};

// A file that is already open on another channel (the listing being printed)
// must not be the printer: it would be written while it is read.
bool open_elsewhere(const std::string& path, int unit) {
  for (const int other : {kInput, kListing, kRecords}) {
    if (other != unit && names_open_file(path, other)) return true;
  }
  return false;
}

bool open_device(int unit, const std::string& path, const std::shared_ptr<std::string>& why) {
  if (open_elsewhere(path, unit)) {
    *why = path + ": IT IS THE FILE BEING PRINTED";
    return false;
  }
  // A printer keeps what it printed before: a plain file used as the
  // printer collects the jobs one after the other. The open does not wait: a
  // named pipe that nobody reads is refused at once (ENXIO) instead of
  // hanging the program; the writes then wait for the device as usual.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) {
    *why = path + ": " + reason(errno);
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  open_stream(unit, std::make_unique<DescriptorStream>(fd, why), [] { return true; });
  return true;
}

// lp's messages go to a file without a name, read back when lp has ended, so
// lp can never block on a full pipe while the listing is still being written.
int message_file() {
  // A TMPDIR that names no folder falls back to /tmp instead of failing.
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) folder = "/tmp";
  std::string pattern = (folder / "korvan-lp-XXXXXX").string();
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(pattern.c_str());
  return fd;
}

std::string read_messages(int fd) {
  std::string text;
  std::array<char, 4096> chunk{};
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, chunk.data(), chunk.size(), at);
    if (n <= 0) break;
    text.append(chunk.data(), static_cast<std::size_t>(n));
    at += n;
  }
  return text;
}

// The line of lp's messages to show: the last one that is not empty.
std::string last_message(const std::string& text) {
  std::string last;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (line.find_first_not_of(" \t\r") != std::string::npos) last = line;
    start = end + 1;
  }
  return last;
}

// Starts lp with its standard input on `input`, and its output (the request
// id) and its messages in `messages`. Returns the process id, or kNoChild
// with errno's value in `error`.
pid_t spawn_lp(const std::vector<std::string>& command, int input, int messages, int& error) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, messages, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, messages, STDERR_FILENO);
  // lp gets the default signal handling and an empty signal mask, whatever
  // the program has blocked.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigset_t pipe_signal;
  sigemptyset(&none);
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &pipe_signal);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = kNoChild;
  error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : kNoChild;
}

int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

// The outcome of lp once its input is closed: true when it exited with 0.
bool finish_lp(pid_t pid, int messages, const std::shared_ptr<std::string>& why,
               const std::shared_ptr<std::string>& request) {
  const int status = wait_for(pid);
  const std::string text = read_messages(messages);
  const std::string said = last_message(text);
  ::close(messages);
  if (status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    *request = request_id(text);
    return true;
  }
  if (!said.empty()) {
    *why = said;
  } else if (status >= 0 && WIFSIGNALED(status)) {
    *why = "lp ENDED BY SIGNAL " + std::to_string(WTERMSIG(status));
  } else if (status >= 0 && WIFEXITED(status)) {
    *why = "lp ENDED WITH EXIT STATUS " + std::to_string(WEXITSTATUS(status));
  } else {
    *why = "lp COULD NOT BE WAITED FOR";
  }
  return false;
}

bool open_spooler(int unit, const PrinterTarget& target, std::string_view title,
                  const std::shared_ptr<std::string>& why,
                  const std::shared_ptr<std::string>& request) {
  const int messages = message_file();
  if (messages < 0) {
    *why = "NO TEMPORARY FILE FOR THE MESSAGES OF lp: " + reason(errno);
    return false;
  }
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
    *why = reason(errno);
    ::close(messages);
    return false;
  }
  int error = 0;
  const pid_t pid = spawn_lp(lp_command(target, title), pipe_ends[0], messages, error);
  ::close(pipe_ends[0]);
  if (pid == kNoChild) {
    ::close(pipe_ends[1]);
    ::close(messages);
    *why = error == ENOENT ? "THE PRINT COMMAND lp IS NOT INSTALLED" : "lp: " + reason(error);
    return false;
  }
  open_stream(unit, std::make_unique<DescriptorStream>(pipe_ends[1], why),
              [pid, messages, why, request] { return finish_lp(pid, messages, why, request); });
  return true;
}

}  // namespace

PrinterTarget printer_target(const char* setting) {
  PrinterTarget target;
  if (setting == nullptr) return target;
  target.name = setting;
  target.is_path = target.name.find('/') != std::string::npos;
  return target;
}

std::vector<std::string> lp_command(const PrinterTarget& target, std::string_view title) {
  std::vector<std::string> command{"lp"};
  if (!target.name.empty()) command.insert(command.end(), {"-d", target.name});
  command.insert(command.end(),
                 {"-t", std::string(title), "-o", "landscape", "-o", "cpi=17", "-o", "lpi=8", "-"});
  return command;
}

bool open_printer(int unit, std::string_view title, const std::shared_ptr<std::string>& why,
                  const std::shared_ptr<std::string>& request) {
  const PrinterTarget target = printer_target(std::getenv(kPrinterVariable));
  if (target.is_path) return open_device(unit, target.name, why);
  return open_spooler(unit, target, title, why, request);
}

std::string request_id(const std::string& said) {
  constexpr std::string_view kLead = "request id is ";
  for (std::size_t start = 0; start < said.size();) {
    std::size_t end = said.find('\n', start);
    if (end == std::string::npos) end = said.size();
    const std::string_view line = std::string_view(said).substr(start, end - start);
    if (line.starts_with(kLead)) {
      const std::string_view rest = line.substr(kLead.size());
      return std::string(rest.substr(0, rest.find_first_of(" \t\r")));
    }
    start = end + 1;
  }
  return {};
}

}  // namespace korvan
