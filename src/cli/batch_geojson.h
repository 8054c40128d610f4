// The GeoJSON of a batch run, made after the run from its files: one Point
// feature for each station converted, named as its record names it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/options.h"

namespace korvan::cli {

// The stations a run went through: how many it handled, in file order, and
// the input lines of those not converted.
struct RunStations {
  std::size_t handled = 0;
  std::vector<std::size_t> failed_lines;
};

// A forward run: each *80* record of `input` handled and converted, its
// position as the record gives it, its grid in each zone of `codes`.
std::string forward_collection(const std::string& input, const std::vector<int>& codes,
                               const Unit& unit, const RunStations& run);

// An inverse run: each *81* record of `input` that the run's `output` holds
// converted, an *80* record on the same line, with its position; the grid
// and zone those of the *81* record, in `unit`.
std::string inverse_collection(const std::string& input, const std::string& output,
                               const Unit& unit, const RunStations& run);

}  // namespace korvan::cli
