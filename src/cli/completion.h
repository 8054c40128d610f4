// The bash completion of the command line, made from the option table, so
// that it completes every option each command takes and no other.
#pragma once

#include <string>

namespace korvan::cli {

// The completion script: the command words, the options of each command,
// the values of the options that take a fixed set (the zone codes that
// `korvan zones` lists, the units, the listing kinds) and file names.
std::string bash_completion();

}  // namespace korvan::cli
