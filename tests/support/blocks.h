// The blocks the drivers and formatters share, set back between tests.
#pragma once

#include "records/geoid.h"
#include "records/report.h"
#include "zones/drivers.h"

namespace korvan::testing {

// The shared blocks back to their state at program start.
inline void reset_shared_blocks() {
  files = FilesBlock{};
  report = ReportBlock{};
  geods = GeodsBlock{};
  latlon = LatLonBlock{};
  xy = XyBlock{};
}

}  // namespace korvan::testing
