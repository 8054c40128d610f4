// The set-ups of the zones: every derived constant of each usable zone, made
// once from the zone table and the ellipsoid when the table is read, then only
// read, by every thread. Each zone is a constructor (lconst, tconst and
// tconpc, oconst) and two evaluators (forward, inverse) that compute nothing
// the constructor could. The members are the symbols of the projection
// headers' legends: radians and metres, longitudes positive west.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <variant>

#include "projections/constants.h"
#include "zones/zone_table.h"

namespace korvan {

// What the evaluators give: zones/convert.h.
struct GridPoint;
struct GeoPoint;

// Lambert conformal conic, both directions. Table columns: 1 central meridian,
// 2 false easting, 3 false northing, 4 and 5 the standard parallels, 6 the
// latitude of the grid origin.
struct LambertZone {
  LambertZone(const ConstBlock& ellipsoid, const std::array<double, 6>& spcc);
  GridPoint forward(double phi, double lam) const;
  GeoPoint inverse(double north, double east) const;

  double a, lam0, e0, nb;
  // From lconst, which derives the eccentricity squared e2 from the flattening.
  double e2, e, sinphi0, rb, kk;
};

// Transverse Mercator. Table columns: 1 central meridian, 2 false easting,
// 3 latitude of origin, 4 scale denominator, 5 false northing. Each direction
// has its own set-up routine and so its own e'2, r and So.
struct TransverseMercatorZone {
  TransverseMercatorZone(const ConstBlock& ellipsoid, const std::array<double, 6>& spcc,
                         bool true_scale);
  GridPoint forward(double phi, double lam) const;
  GeoPoint inverse(double north, double east) const;

  double a, eccsq, lam0, fe, fn, k0;
  struct Forward {  // tconst, with the e2 it derives from the flattening
    double e2, ep2, r, u2, u4, u6, so;
  } to_grid;
  struct Inverse {  // tconpc
    double ep2, r, so, v0, v2, v4, v6;
  } to_geodetic;
};

// Hotine oblique Mercator, both directions (oconst). Table columns: 1 longitude
// of the centre, 2 false easting, 3 false northing, 4 azimuth of the skew axis
// (already in radians), 5 latitude of the centre, 6 scale denominator, which
// gives kc as the denominator of a transverse Mercator zone gives k0.
struct ObliqueMercatorZone {
  ObliqueMercatorZone(const ConstBlock& ellipsoid, const std::array<double, 6>& spcc,
                      bool true_scale);
  GridPoint forward(double phi, double lam) const;
  GeoPoint inverse(double north, double east) const;

  double eccsq, alphac, e0, n0;
  double b, c, akcb, singam0, cosgam0, sinalphac, cosalphac, akca, lam0, f0, f2, f4, f6;
};

// A slot's set-up; none for a slot that holds no usable zone.
using ZoneSetup =
    std::variant<std::monostate, LambertZone, TransverseMercatorZone, ObliqueMercatorZone>;

// The set-up of every slot of a zone table on one ellipsoid, and the index
// from zone code to slot.
class ZoneSetups {
 public:
  // No table: no slot usable, no code found.
  ZoneSetups() = default;
  ZoneSetups(const ConstBlock& ellipsoid, const TabBlock& table, const CharBlock& letters) {
    set_up(ellipsoid, table, letters);
  }

  // Makes the set-ups anew, in place, for another table or ellipsoid.
  void set_up(const ConstBlock& ellipsoid, const TabBlock& table, const CharBlock& letters);

  // The slot (0-based) holding a zone code, -1 for none; were a code in several
  // slots, the last would count.
  int slot_of(int code) const {
    if (!(code >= 0 && code < kZoneCodes)) return -1;
    return slot_of_code_[static_cast<std::size_t>(code)] - 1;
  }

  // The set-up of a slot; none for a slot out of range.
  const ZoneSetup& operator[](int slot) const {
    if (!(slot >= 0 && slot < kZoneSlots)) return none_;
    return setup_[static_cast<std::size_t>(slot)];
  }

  // Whether a slot holds a real zone whose constants are available: a zone
  // code other than 0 and a projection of type L, T or O.
  bool usable(int slot) const { return (*this)[slot].index() != 0; }

 private:
  static inline const ZoneSetup none_{};
  std::array<ZoneSetup, kZoneSlots> setup_{};
  std::array<int, kZoneSlots> code_{};  // the codes indexed, to be taken out by the next set_up
  // 1 + the slot of each code, 0 for none: all zero before a table, so that
  // the set-ups of a program start in zero-filled storage.
  std::array<std::uint8_t, kZoneCodes> slot_of_code_{};
  static_assert(kZoneSlots < 256);
};

// The set-ups of the zone table last read by tblspc, on the ellipsoid of
// const_ at that moment: tblspc makes them, before any station is converted,
// and every thread reads them through this reference, which cannot write.
extern const ZoneSetups& loaded_zone_setups;

inline const ZoneSetups& zone_setups() {
  return loaded_zone_setups;
}

}  // namespace korvan
