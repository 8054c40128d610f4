#include "io/interruptions.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace korvan {

namespace {

// Written by the signal handler (on whichever thread the signal reaches),
// read by the main flow. A lock-free atomic is safe in a handler.
std::atomic<int> noted_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The self-pipe: the handler writes a byte to wake a keyboard read that
// waits in poll, so a signal that comes just before the wait is not missed.
int wake_read = -1;
int wake_write = -1;

constexpr int kSignals[]{SIGINT, SIGHUP, SIGTERM};

// Whether the interruption was met by a read of the keyboard: at a prompt.
std::atomic<bool> met_at_keyboard{false};

// Whether the first signal came from the terminal's driver (a key such as
// Ctrl-C), which the kernel sends, rather than from a process (kill).
std::atomic<bool> from_terminal{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void note_signal(int signal, siginfo_t* info, void*) {
  // Noted before the signal itself, which the main flow looks at first; a
  // second signal, which could write it over, ends the program below.
  if (noted_signal.load() == 0) from_terminal.store(info != nullptr && info->si_code == SI_KERNEL);
  int expected = 0;
  if (!noted_signal.compare_exchange_strong(expected, signal)) {
    // The second signal: the program is already ending in order, and the
    // user wants it to end now.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  const int saved = errno;  // the interrupted code may be about to read errno
  if (wake_write >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_write, &byte, 1);
  }
  errno = saved;
}

}  // namespace

void watch_interruptions() {
  int ends[2];
  if (wake_read < 0 && ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    wake_read = ends[0];
    wake_write = ends[1];
  }
  struct sigaction action {};
  action.sa_sigaction = note_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;  // no SA_RESTART: a wait in poll returns with EINTR
  for (const int signal : kSignals) {
    // A signal ignored when the program started (nohup, a background job of
    // a shell without job control) stays ignored, as a user asked.
    struct sigaction before {};
    if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

int interruption() {
  return noted_signal.load();
}

bool interruption_echoed() {
  if (interruption() != SIGINT || !from_terminal.load() || !met_at_keyboard.load()) return false;
  // The terminal shows the key as ^C where ECHO and ECHOCTL are set, on the
  // terminal the screen is when standard output is one.
  termios modes{};
  if (!::isatty(STDOUT_FILENO) || ::tcgetattr(STDIN_FILENO, &modes) != 0) return false;
  return (modes.c_lflag & ECHO) != 0 && (modes.c_lflag & ECHOCTL) != 0;
}

void end_if_interrupted() {
  if (interruption() != 0) throw Interrupted{};
}

void end_if_interrupted_at_keyboard() {
  if (interruption() == 0) return;
  met_at_keyboard.store(true);
  throw Interrupted{};
}

int exit_status() {
  constexpr int kSignalBase = 128;
  const int signal = interruption();
  return signal == 0 ? 0 : kSignalBase + signal;
}

KeyboardInput::int_type KeyboardInput::underflow() {
  while (true) {
    end_if_interrupted_at_keyboard();
    pollfd watched[2]{{STDIN_FILENO, POLLIN, 0}, {wake_read, POLLIN, 0}};
    const int ready = ::poll(watched, wake_read >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready > 0 && watched[1].revents != 0) continue;  // woken: the check above throws
    const ssize_t got = ::read(STDIN_FILENO, buffer_.data(), buffer_.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return traits_type::eof();
    setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
    return traits_type::to_int_type(buffer_[0]);
  }
}

}  // namespace korvan
