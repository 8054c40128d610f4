#include "zones/drivers.h"

#include <optional>

#include "projections/constants.h"
#include "projections/lambert.h"
#include "projections/oblique_mercator.h"
#include "projections/transverse_mercator.h"
#include "records/channels.h"
#include "records/formgp.h"
#include "records/formpc.h"
#include "records/layout.h"
#include "zones/zone_setups.h"
#include "zones/zone_table.h"

namespace korvan {

namespace {

constexpr int kNotFound = -1;
constexpr double kFullTurnDegrees = 360.0;

// The slot of a zone code. Were a code in several slots, the last would count,
// so the search keeps the last match.
int find_slot(int code) {
  int found = kNotFound;
  for (int s = 0; s < kZoneSlots; ++s) {
    if (tab.izc[static_cast<std::size_t>(s)] == code) found = s;
  }
  return found;
}

// The slot of the code at `place` in the request list: the one found there
// last while the table still holds the code in it, else a search. A run asks
// for the same codes for every station.
int slot_of_request(int code, std::size_t place) {
  RecentSlot& recent = setups.recent[place];
  if (recent.code == code && recent.slot != kNotFound &&
      tab.izc[static_cast<std::size_t>(recent.slot)] == code) {
    return recent.slot;
  }
  recent = RecentSlot{code, find_slot(code)};
  return recent.slot;
}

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

// The set-up of zone z kept in `kind`, made by make(z) when there is none yet
// or when the zone's constants or the ellipsoid have changed since.
template <class Setup, class Make>
const Setup& setup_of(SetupsOfKind<Setup>& kind, const Zone& z, Make make) {
  const SetupInputs inputs{z.c, const_.semaj, const_.rflat, const_.eccsq, const_.rhodeg};
  auto& entry = kind.slot[static_cast<std::size_t>(z.slot)];
  if (!entry || !(entry->inputs == inputs)) {
    entry = typename SetupsOfKind<Setup>::Entry{inputs, make(z)};
  }
  return entry->setup;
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

// The grid result of one zone: northing, easting, convergence, scale factor.
struct Grid {
  double north = 0;
  double east = 0;
  double gamma = 0;
  double k = 0;
};

Grid lambert_forward(const Zone& z, double phi, double lam) {
  const LambertSetup& l = setup_of(setups.lambert, z, make_lambert);
  Grid g;
  lamd1(phi, lam, g.north, g.east, g.gamma, g.k, const_.semaj, l.e2, l.e, l.lam0, z.c[1], z.c[2],
        l.sinphi0, l.rb, l.kk);
  return g;
}

Grid tm_forward(const Zone& z, double phi, double lam) {
  const TmForwardSetup& t = setup_of(setups.tm_forward, z, make_tm_forward);
  Grid g;
  tmgrid(phi, lam, g.north, g.east, g.gamma, g.k, const_.semaj, t.e2, t.ep2, radians(z.c[0]),
         z.c[1], z.c[4], t.k0, t.so, t.r, t.u2, t.u4, t.u6);
  return g;
}

Grid oblique_forward(const Zone& z, double phi, double lam) {
  const ObliqueSetup& o = setup_of(setups.oblique, z, make_oblique);
  Grid g;
  skewd(phi, lam, g.north, g.east, g.gamma, g.k, o.b, o.c, o.akcb, o.singam0, o.cosgam0, o.alphac,
        o.cosalphac, o.sinalphac, o.akca, const_.eccsq, o.lam0, o.n0, o.e0);
  return g;
}

// The geodetic result of one zone: latitude, west longitude, convergence, scale factor.
struct Geodetic {
  double phi = 0;
  double lam = 0;
  double gamma = 0;
  double k = 0;
};

Geodetic lambert_inverse(const Zone& z) {
  const LambertSetup& l = setup_of(setups.lambert, z, make_lambert);
  Geodetic p;
  lamr1(xy.north, xy.east, p.phi, p.lam, l.lam0, z.c[1], z.c[2], l.sinphi0, l.rb, l.kk,
        const_.semaj, l.e2, p.gamma, p.k);
  return p;
}

Geodetic tm_inverse(const Zone& z) {
  const TmInverseSetup& t = setup_of(setups.tm_inverse, z, make_tm_inverse);
  Geodetic p;
  tmgeod(xy.north, xy.east, p.phi, p.lam, t.ep2, radians(z.c[0]), z.c[1], t.k0, t.so, t.r, t.v0,
         t.v2, t.v4, t.v6, z.c[4], const_.semaj, const_.eccsq, p.gamma, p.k);
  return p;
}

Geodetic oblique_inverse(const Zone& z) {
  const ObliqueSetup& o = setup_of(setups.oblique, z, make_oblique);
  Geodetic p;
  skewr(xy.north, xy.east, p.phi, p.lam, o.b, o.c, o.akcb, o.singam0, o.cosgam0, o.sinalphac,
        o.cosalphac, o.lam0, o.e0, o.n0, o.f0, o.f2, o.f4, o.f6, const_.eccsq, p.gamma, p.k,
        o.alphac, o.akca);
  return p;
}

// The zone of a requested code; an improper code, or a zone whose constants
// are not available, gets its message on the screen instead.
std::optional<Zone> requested_zone(int code, std::size_t place, const Layout& improper,
                                   const Layout& unavailable) {
  const int slot = slot_of_request(code, place);
  if (slot == kNotFound) {
    write(kScreen, improper, {code});
    return std::nullopt;
  }
  const Zone z = zone_of(slot);
  if (z.type == 'N') {
    write(kScreen, unavailable, {code});
    return std::nullopt;
  }
  return z;
}

// Calls convert(zone, position) for each code of the list up to the first 0,
// the position being the code's place in the list (1 to 3); improper and
// unavailable codes get their messages instead.
template <class Convert>
void for_each_zone(const ZoneCodes& icode, const Layout& improper, const Layout& unavailable,
                   Convert convert) {
  for (std::size_t j = 0; j < icode.size(); ++j) {
    if (icode[j] == 0) return;
    if (const auto z = requested_zone(icode[j], j, improper, unavailable)) {
      convert(*z, static_cast<int>(j) + 1);
    }
  }
}

}  // namespace

void drgppc(const std::string& record, const ZoneCodes& icode, int listing, int east) {
  static const Layout kImproper("(' IMPROPER STATE ZONE CODE-',I4)");
  static const Layout kUnavailable("(' THE ZONE CONSTANTS ARE NOT ','YET AVAILABLE FOR -',I4)");
  // Latitude north, longitude west, radians; an east longitude becomes the
  // west longitude between 0 and 2 pi of the same meridian.
  const double phi = radians(latlon.latdeg + (latlon.latmin + latlon.latsec / 60.0) / 60.0);
  double lam = radians(latlon.londeg + (latlon.lonmin + latlon.lonsec / 60.0) / 60.0);
  if (east != 0) lam = kFullTurnDegrees / const_.rhodeg - lam;
  for_each_zone(icode, kImproper, kUnavailable, [&](const Zone& z, int position) {
    Grid g;
    switch (z.type) {
      case 'L':
        g = lambert_forward(z, phi, lam);
        break;
      case 'T':
        g = tm_forward(z, phi, lam);
        break;
      case 'O':
        g = oblique_forward(z, phi, lam);
        break;
      default:
        return;
    }
    formgp(record, g.north, g.east, g.gamma, g.k, z.name, listing, position);
  });
}

void drpcgp(std::string& record, const ZoneCodes& icode, int recordfile, int listing) {
  static const Layout kImproper("('0IMPROPER STATE ZONE CODE-',I4)");
  static const Layout kUnavailable("('0THE ZONE CONSTANTS ARE NOT ','YET AVAILABLE FOR -',I4)");
  for_each_zone(icode, kImproper, kUnavailable, [&](const Zone& z, int position) {
    Geodetic p;
    switch (z.type) {
      case 'L':
        p = lambert_inverse(z);
        break;
      case 'T':
        p = tm_inverse(z);
        break;
      case 'O':
        p = oblique_inverse(z);
        break;
      default:
        return;
    }
    formpc(record, p.phi, p.lam, recordfile, position, listing, z.name, p.gamma, p.k);
  });
}

}  // namespace korvan
