// korvan zones, korvan batch and korvan print.
#pragma once

#include <iosfwd>

#include "cli/options.h"

namespace korvan::cli {

int zones(const Options& options, std::ostream& out, std::ostream& err);

// The batch runs of the dialogue, fed by options instead of answers.
int batch(const Options& options, std::ostream& err);

// The listing printer of the dialogue on a named listing.
int print(const Options& options, std::ostream& err);

}  // namespace korvan::cli
