// The blocks the drivers and formatters share, set back between tests.
#pragma once

#include "records/geoid.h"
#include "report/report.h"

namespace korvan::testing {

// The shared blocks back to their state at program start.
inline void reset_shared_blocks() {
  files_block.to_write("resetting the blocks") = {};
  report_block.to_write("resetting the blocks") = {};
  geods = GeodsBlock{};
}

}  // namespace korvan::testing
