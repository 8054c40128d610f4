// The real program on a pseudo-terminal, as a user at a terminal runs it:
// the bytes the terminal shows are read back as they stand.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace korvan::testing {
namespace {

// The program on a terminal of its own, in a session of its own, killed
// with its process group if it is still there when the test ends.
class OnTerminal {
 public:
  OnTerminal() {
    pid_ = ::forkpty(&terminal_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      ::execl(KORVAN_BINARY, KORVAN_BINARY, static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  OnTerminal(const OnTerminal&) = delete;
  OnTerminal& operator=(const OnTerminal&) = delete;
  ~OnTerminal() {
    if (pid_ > 0 && !ended_) {
      ::kill(-pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (terminal_ >= 0) ::close(terminal_);
  }

  bool started() const { return pid_ > 0; }

  // Reads what the terminal shows until it shows `text`, or it closes, or a
  // generous bound has passed (a safeguard against a hang, not a measure).
  bool show_until(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (shown_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd watched{terminal_, POLLIN, 0};
      if (::poll(&watched, 1, 100) <= 0) continue;
      char bytes[4096];
      const ssize_t n = ::read(terminal_, bytes, sizeof bytes);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;  // the program has closed its terminal (EIO)
      shown_.append(bytes, static_cast<std::size_t>(n));
    }
    return true;
  }

  bool type(const std::string& keys) {
    return ::write(terminal_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
  }

  // The exit status, or -1 when a signal ended the program.
  int wait() {
    int status = 0;
    ended_ = ::waitpid(pid_, &status, 0) == pid_;
    return ended_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::string& shown() const { return shown_; }

  void interrupt() const { ::kill(pid_, SIGINT); }

 private:
  int terminal_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  std::string shown_;
};

// Ctrl-C at a prompt: the terminal echoes ^C where the cursor stands, and
// the program's closing lines start on a line of their own. A SIGINT sent by
// a process is echoed by nothing, and the lines follow the prompt as they
// stand.
// Regression: "0 INTERRUPTED" stood on the line of the ^C.
TEST(Terminal, ControlCAtAPromptEndsOnANewLine) {
  constexpr int kSignalBase = 128;
  const std::string prompt = " TYPE NUMBER \r\n\r\n";
  const std::string end = "0 INTERRUPTED\r\n0END OF PROGRAM KORVAN\r\n";
  struct Case {
    const char* what;
    bool key;  // Ctrl-C typed, else SIGINT sent by kill
    std::string after_prompt;
  };
  const Case cases[]{
      {"Ctrl-C, echoed as ^C", true, "^C\r\n" + end},
      {"SIGINT from a process", false, end},
  };
  for (const Case& c : cases) {
    OnTerminal korvan;
    ASSERT_TRUE(korvan.started());
    ASSERT_TRUE(korvan.show_until(prompt)) << korvan.shown();
    if (c.key) {
      ASSERT_TRUE(korvan.type("\x03"));  // the terminal's interrupt key
    } else {
      korvan.interrupt();
    }
    EXPECT_TRUE(korvan.show_until("0END OF PROGRAM KORVAN\r\n")) << c.what << korvan.shown();
    EXPECT_EQ(korvan.wait(), kSignalBase + SIGINT) << c.what;
    EXPECT_TRUE(korvan.shown().ends_with(prompt + c.after_prompt)) << c.what << korvan.shown();
  }
}

}  // namespace
}  // namespace korvan::testing
