// The EPSG codes and areas of use of the zones, made from PROJ's EPSG database
// by tools/zone_areas.py.
#pragma once

#include <span>

namespace korvan {

// One zone: its code, the EPSG name of its metre CRS, the EPSG codes of its
// metre, US survey foot and international foot CRSs (0 where EPSG has none),
// and its bounding box in degrees, longitude east positive.
struct ZoneArea {
  int code;
  const char* name;
  int epsg_m;
  int epsg_us_ft;
  int epsg_ft;
  double south;
  double west;
  double north;
  double east;
};

// In zone-code order.
extern const std::span<const ZoneArea> zone_areas;

}  // namespace korvan
