// The zone drivers' computation without their output: a zone's constants taken from the
// table (angles divided by rhodeg, k0 from the scale denominator), the set-up, then the
// forward or inverse routine. Shared by the projection tests.
#pragma once

#include <string>

#include "projections/constants.h"
#include "projections/lambert.h"
#include "projections/oblique_mercator.h"
#include "projections/transverse_mercator.h"
#include "zones/zone_table.h"

namespace korvan::test {

struct Grid {
  double north, east, gamma, k;
};

struct Geo {
  double phi, lam, gamma, k;
};

// Index (0-based) of the slot holding a zone code, -1 if none; the last match counts.
inline int slot_of(int code) {
  int found = -1;
  for (int i = 0; i < kZoneSlots; ++i)
    if (tab.izc[i] == code) found = i;
  return found;
}

// Whether a slot can be requested and computed: a real code and constants available.
inline bool usable(int i) {
  return tab.izc[i] != 0 && char_.ap[i] != 'N';
}

// Column c (1 to 6) of a slot's constants.
inline double spcc(int i, int c) {
  return tab.spcc[i][c - 1];
}

// Scale factor on the central line: 1 - 1/D, or exactly 1 for the two zones so defined.
inline double zone_k0(int i, double denominator) {
  if (char_.zn[i] == "HI 5" || char_.zn[i] == "GU  ") return 1.0;
  return 1.0 - 1.0 / denominator;
}

inline Grid zone_forward(int i, double phi, double lam) {
  const double rho = const_.rhodeg;
  Grid g{};
  if (char_.ap[i] == 'L') {
    double e = 0, sinphi0 = 0, rb = 0, kk = 0;
    lconst(const_.semaj, const_.rflat, spcc(i, 4) / rho, spcc(i, 5) / rho, spcc(i, 6) / rho,
           const_.eccsq, e, sinphi0, rb, kk);
    lamd1(phi, lam, g.north, g.east, g.gamma, g.k, const_.semaj, const_.eccsq, e, spcc(i, 1) / rho,
          spcc(i, 2), spcc(i, 3), sinphi0, rb, kk);
  } else if (char_.ap[i] == 'T') {
    const double k0 = zone_k0(i, spcc(i, 4));
    double ep2 = 0, r = 0, u2 = 0, u4 = 0, u6 = 0, so = 0;
    tconst(const_.semaj, const_.rflat, k0, spcc(i, 3) / rho, const_.eccsq, ep2, r, u2, u4, u6, so);
    tmgrid(phi, lam, g.north, g.east, g.gamma, g.k, const_.semaj, const_.eccsq, ep2,
           spcc(i, 1) / rho, spcc(i, 2), spcc(i, 5), k0, so, r, u2, u4, u6);
  } else if (char_.ap[i] == 'O') {
    double b = 0, c = 0, akcb = 0, sg0 = 0, cg0 = 0, sac = 0, cac = 0, akca = 0, lam0 = 0;
    double f0 = 0, f2 = 0, f4 = 0, f6 = 0;
    const double alphac = spcc(i, 4);
    oconst(const_.semaj, b, c, akcb, sg0, cg0, alphac, sac, cac, akca, 1.0 - 1.0 / spcc(i, 6), lam0,
           f0, f2, f4, f6, spcc(i, 5) / rho, spcc(i, 1) / rho, const_.eccsq);
    skewd(phi, lam, g.north, g.east, g.gamma, g.k, b, c, akcb, sg0, cg0, alphac, cac, sac, akca,
          const_.eccsq, lam0, spcc(i, 3), spcc(i, 2));
  }
  return g;
}

inline Geo zone_inverse(int i, double north, double east) {
  const double rho = const_.rhodeg;
  Geo p{};
  if (char_.ap[i] == 'L') {
    double e = 0, sinphi0 = 0, rb = 0, kk = 0;
    lconst(const_.semaj, const_.rflat, spcc(i, 4) / rho, spcc(i, 5) / rho, spcc(i, 6) / rho,
           const_.eccsq, e, sinphi0, rb, kk);
    lamr1(north, east, p.phi, p.lam, spcc(i, 1) / rho, spcc(i, 2), spcc(i, 3), sinphi0, rb, kk,
          const_.semaj, const_.eccsq, p.gamma, p.k);
  } else if (char_.ap[i] == 'T') {
    const double k0 = zone_k0(i, spcc(i, 4));
    double ep2 = 0, r = 0, so = 0, v0 = 0, v2 = 0, v4 = 0, v6 = 0;
    tconpc(k0, spcc(i, 3) / rho, ep2, r, so, v0, v2, v4, v6, const_.semaj, const_.eccsq);
    tmgeod(north, east, p.phi, p.lam, ep2, spcc(i, 1) / rho, spcc(i, 2), k0, so, r, v0, v2, v4, v6,
           spcc(i, 5), const_.semaj, const_.eccsq, p.gamma, p.k);
  } else if (char_.ap[i] == 'O') {
    double b = 0, c = 0, akcb = 0, sg0 = 0, cg0 = 0, sac = 0, cac = 0, akca = 0, lam0 = 0;
    double f0 = 0, f2 = 0, f4 = 0, f6 = 0;
    const double alphac = spcc(i, 4);
    oconst(const_.semaj, b, c, akcb, sg0, cg0, alphac, sac, cac, akca, 1.0 - 1.0 / spcc(i, 6), lam0,
           f0, f2, f4, f6, spcc(i, 5) / rho, spcc(i, 1) / rho, const_.eccsq);
    skewr(north, east, p.phi, p.lam, b, c, akcb, sg0, cg0, sac, cac, lam0, spcc(i, 2), spcc(i, 3),
          f0, f2, f4, f6, const_.eccsq, p.gamma, p.k, alphac, akca);
  }
  return p;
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
