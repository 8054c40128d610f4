// The command line: korvan COMMAND [options] [files], beside the dialogue.
#pragma once

#include <span>

namespace korvan::cli {

// Runs the command the arguments name (the program's name excluded) and
// returns the exit status: 0 done, 1 some line or file failed, 2 a usage error.
int run(std::span<char* const> args);

}  // namespace korvan::cli
