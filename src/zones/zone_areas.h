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

// The area of use of a zone code, or null.
const ZoneArea* area_of(int code);

// Whether a point (degrees, longitude east positive) lies in the box; a box
// whose west edge is east of its east edge spans the 180th meridian.
inline bool holds(const ZoneArea& a, double lat, double lon) {
  if (!(lat >= a.south && lat <= a.north)) return false;
  if (a.west <= a.east) return lon >= a.west && lon <= a.east;
  return lon >= a.west || lon <= a.east;
}

// Whether the area of use of zone `code` holds the point of latitude phi
// north and longitude lam west, radians, any number of turns; a zone without
// an area holds every point, and a latitude that is no number none. Reads
// const_.rhodeg.
bool area_holds(int code, double phi, double lam);

}  // namespace korvan
