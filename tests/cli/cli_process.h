// Runs the built program with arguments, as a shell script would, in the
// current working folder: standard input from a text, standard output and
// standard error and the exit status back.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch.h"

namespace korvan::testing {

struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Each argument is quoted for the shell; the files live in the working folder.
inline CliResult run_cli(const std::vector<std::string>& args, const std::string& input = "") {
  write_file("cli.stdin", input);
  std::string command = "'" KORVAN_BINARY "'";
  for (const std::string& a : args) {
    std::string quoted;
    for (const char c : a) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += " '" + quoted + "'";
  }
  command += " <cli.stdin >cli.stdout 2>cli.stderr";
  const int raw = std::system(command.c_str());
  CliResult r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = read_file("cli.stdout");
  r.err = read_file("cli.stderr");
  return r;
}

}  // namespace korvan::testing
