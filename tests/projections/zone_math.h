// The projection tests' view of the conversion core: slots by code and the
// table's constants by column, with every conversion done by the core itself.
#pragma once

#include <cstddef>

#include "projections/constants.h"
#include "zones/convert.h"
#include "zones/zone_table.h"

namespace korvan::test {

using Grid = GridPoint;
using Geo = GeoPoint;

inline int slot_of(int code) {
  return find_slot(code);
}

inline bool usable(int i) {
  return usable_slot(i);
}

// The index of slot i (0 to 134) in every array of the catalogue.
inline std::size_t at(int i) {
  return static_cast<std::size_t>(i);
}

// Column c (1 to 6) of a slot's constants.
inline double spcc(int i, int c) {
  return tab.spcc[at(i)][static_cast<std::size_t>(c - 1)];
}

// Degrees, minutes and seconds to radians.
inline double radians(double d, double m, double s) {
  return (d + (m + s / 60.0) / 60.0) / const_.rhodeg;
}

// Radians to arc seconds.
inline double arcsec(double x) {
  return x * const_.rhodeg * 3600.0;
}

}  // namespace korvan::test
