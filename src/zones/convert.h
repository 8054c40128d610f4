// The conversion core: one point converted in one zone slot, values in and
// values out, with no channel, listing or shared point block in between. The
// zone drivers, the command line and the tests all convert through it, so the
// table's column mapping and the k0 = 1 rule live in one place.
#pragma once

#include <cstddef>
#include <optional>

#include "zones/zone_table.h"

namespace korvan {

// Plane coordinates of one zone: northing and easting in metres, the
// convergence in radians (positive east of the central meridian) and the grid
// scale factor.
struct GridPoint {
  double north = 0;
  double east = 0;
  double gamma = 0;
  double k = 0;
};

// A geodetic position: latitude north and longitude west in radians, with the
// zone's convergence (radians) and grid scale factor at the point.
struct GeoPoint {
  double phi = 0;
  double lam = 0;
  double gamma = 0;
  double k = 0;
};

// What a zone code finds in the catalogue.
enum class ZoneLookup { found, improper, unavailable };

struct ZoneSlot {
  ZoneLookup status = ZoneLookup::improper;
  int slot = -1;  // index 0 to 134 of the catalogue when found or unavailable
};

// The slot holding a zone code, -1 for none; were a code in several slots,
// the last would count.
int find_slot(int code);

// The slot of a code with its status: improper for a code not in the table,
// unavailable for a slot whose constants are not given (projection N).
ZoneSlot lookup_zone(int code);

// Whether a projection type letter is one the conversions have constants
// for: L, T or O.
inline bool usable_type(char type) {
  return type == 'L' || type == 'T' || type == 'O';
}

// Whether slot (0-based) holds a real zone whose constants are available.
// Inline, as every zone of every station asks.
inline bool usable_slot(int slot) {
  if (!(slot >= 0 && slot < kZoneSlots)) return false;
  const auto s = static_cast<std::size_t>(slot);
  return tab.izc[s] != 0 && usable_type(char_.ap[s]);
}

// Geodetic to grid in usable slot `slot`; latitude north and longitude west,
// radians. Reads const_ and tab; keeps the zone's set-up in this thread's block.
GridPoint zone_forward(int slot, double phi, double lam);

// Grid to geodetic in usable slot `slot`; northing and easting in metres.
GeoPoint zone_inverse(int slot, double north, double east);

}  // namespace korvan
