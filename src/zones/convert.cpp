#include "zones/convert.h"

#include <array>
#include <string>

#include "projections/constants.h"
#include "projections/lambert.h"
#include "projections/oblique_mercator.h"
#include "projections/transverse_mercator.h"
#include "zones/zone_setups.h"
#include "zones/zone_table.h"

namespace korvan {

namespace {

// The defining constants of a slot, in the table's degrees, metres and scale denominators.
struct Zone {
  int slot;
  const std::array<double, 6>& c;
  const std::string& name;
  char type;
};

Zone zone_of(int slot) {
  const auto s = static_cast<std::size_t>(slot);
  return Zone{slot, tab.spcc[s], char_.zn[s], char_.ap[s]};
}

double radians(double degrees) {
  return degrees / const_.rhodeg;
}

// k0 = 1 - 1/D; the Hawaii 5 and Guam zones are true to scale on their central
// meridian, which the stored D = 1 would turn into 0.
double central_scale(const Zone& z) {
  if (z.name == "HI 5" || z.name == "GU  ") return 1.0;
  return 1.0 - 1.0 / z.c[3];
}

// The set-up of zone z made anew by make(z) into `entry`, with the inputs it
// is made from; apart from setup_of, which is inline, so that the check made
// for every zone of every station carries none of its work.
// The zone is found again from its slot, so that the inline check holds no
// zone in memory for it.
template <class Setup, class Make>
[[gnu::noinline]] const Setup& remake_setup(std::optional<typename SetupsOfKind<Setup>::Entry>& entry,
                                            int slot, Make make) {
  const Zone z = zone_of(slot);
  const SetupInputs inputs{z.c, const_.semaj, const_.rflat, const_.eccsq, const_.rhodeg};
  entry = typename SetupsOfKind<Setup>::Entry{inputs, make(z)};
  return entry->setup;
}

// The set-up of zone z kept in `kind`, made by make(z) when there is none yet
// or when the zone's constants or the ellipsoid have changed since.
template <class Setup, class Make>
[[gnu::always_inline]] inline const Setup& setup_of(SetupsOfKind<Setup>& kind, const Zone& z,
                                                    Make make) {
  auto& entry = kind.slot[static_cast<std::size_t>(z.slot)];
  if (entry && same_inputs(entry->inputs, z.c, const_.semaj, const_.rflat, const_.eccsq,
                           const_.rhodeg)) [[likely]] {
    return entry->setup;
  }
  return remake_setup<Setup>(entry, z.slot, make);
}

// Lambert: column 1 central meridian, 2 false easting, 3 false northing,
// 4 and 5 the standard parallels, 6 the latitude of the grid origin.
// lconst and tconst derive the eccentricity squared from rflat, as setconst
// does; the set-up keeps its own value and the zone's evaluators use it, so
// that making a set-up, on whichever thread, writes no shared block.
LambertSetup make_lambert(const Zone& z) {
  LambertSetup l;
  l.lam0 = radians(z.c[0]);
  lconst(const_.semaj, const_.rflat, radians(z.c[3]), radians(z.c[4]), radians(z.c[5]), l.e2, l.e,
         l.sinphi0, l.rb, l.kk);
  return l;
}

// Transverse Mercator: 1 central meridian, 2 false easting, 3 latitude of
// origin, 4 scale denominator, 5 false northing.
TmForwardSetup make_tm_forward(const Zone& z) {
  TmForwardSetup t;
  t.k0 = central_scale(z);
  tconst(const_.semaj, const_.rflat, t.k0, radians(z.c[2]), t.e2, t.ep2, t.r, t.u2, t.u4, t.u6,
         t.so);
  return t;
}

TmInverseSetup make_tm_inverse(const Zone& z) {
  TmInverseSetup t;
  t.k0 = central_scale(z);
  tconpc(t.k0, radians(z.c[2]), t.ep2, t.r, t.so, t.v0, t.v2, t.v4, t.v6, const_.semaj,
         const_.eccsq);
  return t;
}

// Oblique Mercator: 1 longitude of the centre, 2 false easting, 3 false
// northing, 4 azimuth of the skew axis (already in radians), 5 latitude of the
// centre, 6 scale denominator.
ObliqueSetup make_oblique(const Zone& z) {
  ObliqueSetup o;
  o.alphac = z.c[3];
  o.e0 = z.c[1];
  o.n0 = z.c[2];
  const double kc = 1.0 - 1.0 / z.c[5];
  oconst(const_.semaj, o.b, o.c, o.akcb, o.singam0, o.cosgam0, o.alphac, o.sinalphac, o.cosalphac,
         o.akca, kc, o.lam0, o.f0, o.f2, o.f4, o.f6, radians(z.c[4]), radians(z.c[0]),
         const_.eccsq);
  return o;
}

GridPoint lambert_forward(const Zone& z, double phi, double lam) {
  const LambertSetup& l = setup_of(setups.lambert, z, make_lambert);
  GridPoint g;
  lamd1(phi, lam, g.north, g.east, g.gamma, g.k, const_.semaj, l.e2, l.e, l.lam0, z.c[1], z.c[2],
        l.sinphi0, l.rb, l.kk);
  return g;
}

GridPoint tm_forward(const Zone& z, double phi, double lam) {
  const TmForwardSetup& t = setup_of(setups.tm_forward, z, make_tm_forward);
  GridPoint g;
  tmgrid(phi, lam, g.north, g.east, g.gamma, g.k, const_.semaj, t.e2, t.ep2, radians(z.c[0]),
         z.c[1], z.c[4], t.k0, t.so, t.r, t.u2, t.u4, t.u6);
  return g;
}

GridPoint oblique_forward(const Zone& z, double phi, double lam) {
  const ObliqueSetup& o = setup_of(setups.oblique, z, make_oblique);
  GridPoint g;
  skewd(phi, lam, g.north, g.east, g.gamma, g.k, o.b, o.c, o.akcb, o.singam0, o.cosgam0, o.alphac,
        o.cosalphac, o.sinalphac, o.akca, const_.eccsq, o.lam0, o.n0, o.e0);
  return g;
}

GeoPoint lambert_inverse(const Zone& z, double north, double east) {
  const LambertSetup& l = setup_of(setups.lambert, z, make_lambert);
  GeoPoint p;
  lamr1(north, east, p.phi, p.lam, l.lam0, z.c[1], z.c[2], l.sinphi0, l.rb, l.kk, const_.semaj,
        l.e2, p.gamma, p.k);
  return p;
}

GeoPoint tm_inverse(const Zone& z, double north, double east) {
  const TmInverseSetup& t = setup_of(setups.tm_inverse, z, make_tm_inverse);
  GeoPoint p;
  tmgeod(north, east, p.phi, p.lam, t.ep2, radians(z.c[0]), z.c[1], t.k0, t.so, t.r, t.v0, t.v2,
         t.v4, t.v6, z.c[4], const_.semaj, const_.eccsq, p.gamma, p.k);
  return p;
}

GeoPoint oblique_inverse(const Zone& z, double north, double east) {
  const ObliqueSetup& o = setup_of(setups.oblique, z, make_oblique);
  GeoPoint p;
  skewr(north, east, p.phi, p.lam, o.b, o.c, o.akcb, o.singam0, o.cosgam0, o.sinalphac,
        o.cosalphac, o.lam0, o.e0, o.n0, o.f0, o.f2, o.f4, o.f6, const_.eccsq, p.gamma, p.k,
        o.alphac, o.akca);
  return p;
}

}  // namespace

int find_slot(int code) {
  int found = -1;
  for (int s = 0; s < kZoneSlots; ++s) {
    if (tab.izc[static_cast<std::size_t>(s)] == code) found = s;
  }
  return found;
}

ZoneSlot lookup_zone(int code) {
  const int slot = code == 0 ? -1 : find_slot(code);
  if (slot < 0) return ZoneSlot{ZoneLookup::improper, -1};
  if (char_.ap[static_cast<std::size_t>(slot)] == 'N') return ZoneSlot{ZoneLookup::unavailable, slot};
  return ZoneSlot{ZoneLookup::found, slot};
}

GridPoint zone_forward(int slot, double phi, double lam) {
  const Zone z = zone_of(slot);
  switch (z.type) {
    case 'L':
      return lambert_forward(z, phi, lam);
    case 'T':
      return tm_forward(z, phi, lam);
    case 'O':
      return oblique_forward(z, phi, lam);
    default:
      return GridPoint{};
  }
}

GeoPoint zone_inverse(int slot, double north, double east) {
  const Zone z = zone_of(slot);
  switch (z.type) {
    case 'L':
      return lambert_inverse(z, north, east);
    case 'T':
      return tm_inverse(z, north, east);
    case 'O':
      return oblique_inverse(z, north, east);
    default:
      return GeoPoint{};
  }
}

}  // namespace korvan
