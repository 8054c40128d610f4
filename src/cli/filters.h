// korvan forward and korvan inverse: one point a line, from files or standard
// input to standard output.
#pragma once

#include <iosfwd>

#include "cli/options.h"

namespace korvan::cli {

// Each returns the exit status: 0, or 1 when a line or a file failed.
int forward(const Options& options, std::ostream& out, std::ostream& err);
int inverse(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace korvan::cli
