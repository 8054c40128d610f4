// The set-up constants of the zones, worked out once per zone and kept, and
// the slots of the zone codes last requested.
//
// A zone's set-up (lconst, tconst, tconpc, oconst) depends only on the slot's
// six defining constants and the ellipsoid, and a batch run converts every
// station in the same few zones; so each set-up is kept with the inputs it was
// made from and made again only when they differ.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <optional>

#include "zones/drivers.h"
#include "zones/zone_table.h"

namespace korvan {

// What a set-up is made from: the slot's constants and the ellipsoid.
struct SetupInputs {
  std::array<double, 6> c{};
  double semaj = 0;
  double rflat = 0;
  double eccsq = 0;
  double rhodeg = 0;
};

// Whether `kept` holds the bits of the constants `c` and of the ellipsoid
// (semaj, rflat, eccsq, rhodeg) now: the same bits make the same set-up (a
// NaN constant too). One pass of XORs over the values where they stand, with
// no copy made and no call, as every zone of every station asks.
inline bool same_inputs(const SetupInputs& kept, const std::array<double, 6>& c, double semaj,
                        double rflat, double eccsq, double rhodeg) {
  const auto differ = [](double a, double b) {
    return std::bit_cast<std::uint64_t>(a) ^ std::bit_cast<std::uint64_t>(b);
  };
  std::uint64_t diff = differ(kept.semaj, semaj) | differ(kept.rflat, rflat) |
                       differ(kept.eccsq, eccsq) | differ(kept.rhodeg, rhodeg);
  for (std::size_t i = 0; i < c.size(); ++i) diff |= differ(kept.c[i], c[i]);
  return diff == 0;
}

// Lambert conformal conic, both directions (lconst), with the eccentricity
// squared e2 that lconst derives from the flattening.
struct LambertSetup {
  double lam0 = 0, e2 = 0, e = 0, sinphi0 = 0, rb = 0, kk = 0;
};

// Transverse Mercator, geodetic to grid (tconst), with its derived e2.
struct TmForwardSetup {
  double k0 = 0, e2 = 0, ep2 = 0, r = 0, u2 = 0, u4 = 0, u6 = 0, so = 0;
};

// Transverse Mercator, grid to geodetic (tconpc).
struct TmInverseSetup {
  double k0 = 0, ep2 = 0, r = 0, so = 0, v0 = 0, v2 = 0, v4 = 0, v6 = 0;
};

// Oblique Mercator, both directions (oconst), with the zone's own constants.
struct ObliqueSetup {
  double b = 0, c = 0, akcb = 0, singam0 = 0, cosgam0 = 0, sinalphac = 0, cosalphac = 0, akca = 0,
         lam0 = 0, f0 = 0, f2 = 0, f4 = 0, f6 = 0;
  double alphac = 0, e0 = 0, n0 = 0;
};

// One kind of set-up for every slot, each with the inputs it was made from.
template <class Setup>
struct SetupsOfKind {
  struct Entry {
    SetupInputs inputs;
    Setup setup;
  };
  std::array<std::optional<Entry>, kZoneSlots> slot;
};

// A zone code of a request and the slot found for it (-1: none).
struct RecentSlot {
  int code = 0;
  int slot = -1;
};

// Written and read by the zone drivers only; one per thread, so that the
// threads of a batch run never write the same block.
struct ZoneSetupsBlock {
  std::array<RecentSlot, std::tuple_size_v<ZoneCodes>> recent;  // by place in the request
  SetupsOfKind<LambertSetup> lambert;
  SetupsOfKind<TmForwardSetup> tm_forward;
  SetupsOfKind<TmInverseSetup> tm_inverse;
  SetupsOfKind<ObliqueSetup> oblique;
};
inline thread_local ZoneSetupsBlock setups;

}  // namespace korvan
