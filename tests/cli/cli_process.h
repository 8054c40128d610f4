// Runs the built program with arguments, as a shell script would, in the
// current working folder: standard input from a text, standard output and
// standard error and the exit status back.
//
// The program runs in a process group of its own: a run that does not end
// within its time is killed with the whole group (what it started too), so
// that a test that gives up on it leaves nothing running.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch.h"

namespace korvan::testing {

struct CliResult {
  int status = -1;  // -1: ended by a signal, not started, or killed for its time
  bool timed_out = false;
  std::string out;
  std::string err;
};

// Long enough for the largest run of the suite under a sanitizer.
inline constexpr int kCliSeconds = 300;

// Starts KORVAN_BINARY with `args` in its own process group, its standard
// input, output and error the files of the working folder given; -1 when
// it cannot be started.
inline pid_t start_in_group(
    const std::vector<std::string>& args, const char* in, const char* out, const char* err,
    const std::vector<std::pair<std::string, std::string>>& environment = {}) {
  std::vector<char*> argv{const_cast<char*>(KORVAN_BINARY)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    const int fds[]{::open(in, O_RDONLY), ::open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644),
                    ::open(err, O_WRONLY | O_CREAT | O_TRUNC, 0644)};
    for (int target = 0; target < 3; ++target) {
      if (fds[target] < 0 || ::dup2(fds[target], target) < 0) ::_exit(127);
      ::close(fds[target]);
    }
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    ::execv(KORVAN_BINARY, argv.data());
    ::_exit(127);
  }
  if (pid > 0) ::setpgid(pid, pid);  // as the child does: whichever runs first
  return pid;
}

// Waits for the program started by start_in_group, at most `seconds`; past
// them its process group is killed. The wait status, as waitpid gives it.
inline int wait_for_group(pid_t pid, bool& timed_out, int seconds = kCliSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  timed_out = false;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return status;
}

inline CliResult run_cli(const std::vector<std::string>& args, const std::string& input = "",
                         const std::vector<std::pair<std::string, std::string>>& environment = {}) {
  write_file("cli.stdin", input);
  CliResult r;
  const pid_t pid = start_in_group(args, "cli.stdin", "cli.stdout", "cli.stderr", environment);
  if (pid < 0) return r;
  const int raw = wait_for_group(pid, r.timed_out);
  r.status = !r.timed_out && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = read_file("cli.stdout");
  r.err = read_file("cli.stderr");
  if (r.timed_out) r.err += "(the program outlasted its time and was killed)\n";
  return r;
}

}  // namespace korvan::testing
