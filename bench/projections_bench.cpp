// Set-up plus forward and set-up plus inverse of each projection, as the zone drivers run
// them for every station: zone 0302 (Lambert), 0101 (transverse Mercator), 5001 (oblique).
#include <benchmark/benchmark.h>

#include <cmath>

#include "projections/constants.h"
#include "projections/lambert.h"
#include "projections/oblique_mercator.h"
#include "projections/transverse_mercator.h"

namespace korvan {
namespace {

// The projections take radians, so every angle in degrees is divided by this: 33.5 becomes about
// 0.5847.
constexpr double kRhodeg = 57.29577951308232;  // degrees per radian, as setconst computes it
constexpr double kA = 6378137.0;
constexpr double kRflat = 298.257222101;
// Must agree with kRflat: with f = 1 / kRflat this is f * (2 - f). lconst and tconst are given
// kRflat, while tconpc and oconst are given this value, so changing one alone would put the
// benchmarks on different ellipsoids.
constexpr double kEccsq = 0.006694380022900787;

// Inputs pass through DoNotOptimize each round so nothing is folded at compile time.
template <typename T>
T opaque(T value) {
  // Acts on the by-value copy, so a constexpr such as kRflat can be passed and stays unchanged.
  benchmark::DoNotOptimize(value);
  return value;
}

void BM_LambertSetupForward(benchmark::State& state) {
  double e2 = 0, e = 0, sinphi0 = 0, rb = 0, kk = 0, n = 0, x = 0, g = 0, k = 0;
  for (auto _ : state) {
    // lconst fills e2 to kk, which lamd1 then reads, so it has to run first. The minutes are
    // divided by 60.0 because 46 / 60 in integers is 0, which would turn 34.7667 degrees into 34.
    lconst(kA, opaque(kRflat), opaque(33.3) / kRhodeg, opaque(34 + 46 / 60.0) / kRhodeg,
           opaque(32 + 40 / 60.0) / kRhodeg, e2, e, sinphi0, rb, kk);
    // Longitudes are positive to the west: 92.5 lies half a degree west of the central meridian at
    // 92.0.
    lamd1(opaque(33.5) / kRhodeg, opaque(92.5) / kRhodeg, n, x, g, k, kA, e2, e, 92.0 / kRhodeg,
          400000.0, 400000.0, sinphi0, rb, kk);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(g);
    benchmark::DoNotOptimize(k);
  }
}
BENCHMARK(BM_LambertSetupForward);

void BM_LambertSetupInverse(benchmark::State& state) {
  double e2 = 0, e = 0, sinphi0 = 0, rb = 0, kk = 0, phi = 0, lam = 0, g = 0, k = 0;
  for (auto _ : state) {
    lconst(kA, opaque(kRflat), opaque(33.3) / kRhodeg, opaque(34 + 46 / 60.0) / kRhodeg,
           opaque(32 + 40 / 60.0) / kRhodeg, e2, e, sinphi0, rb, kk);
    // Northing comes before easting. The easting is 46459.306 below the false easting of 400000,
    // so the point lies west of the central meridian.
    lamr1(opaque(492540.977), opaque(353540.694), phi, lam, 92.0 / kRhodeg, 400000.0, 400000.0,
          sinphi0, rb, kk, kA, e2, g, k);
    benchmark::DoNotOptimize(phi);
    benchmark::DoNotOptimize(lam);
    benchmark::DoNotOptimize(g);
    benchmark::DoNotOptimize(k);
  }
}
BENCHMARK(BM_LambertSetupInverse);

void BM_TransverseMercatorSetupForward(benchmark::State& state) {
  double e2 = 0, ep2 = 0, r = 0, u2 = 0, u4 = 0, u6 = 0, so = 0, n = 0, x = 0, g = 0, k = 0;
  for (auto _ : state) {
    // Worked out from an opaque value in each round, so that the scale, 1 - 1/25000 = 0.99996, is
    // not folded either.
    const double k0 = 1.0 - 1.0 / opaque(25000.0);
    tconst(kA, opaque(kRflat), k0, opaque(30.5) / kRhodeg, e2, ep2, r, u2, u4, u6, so);
    tmgrid(opaque(33.0) / kRhodeg, opaque(86.0) / kRhodeg, n, x, g, k, kA, e2, ep2,
           (85 + 50 / 60.0) / kRhodeg, 200000.0, 0.0, k0, so, r, u2, u4, u6);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(g);
    benchmark::DoNotOptimize(k);
  }
}
BENCHMARK(BM_TransverseMercatorSetupForward);

void BM_TransverseMercatorSetupInverse(benchmark::State& state) {
  double ep2 = 0, r = 0, so = 0, v0 = 0, v2 = 0, v4 = 0, v6 = 0, phi = 0, lam = 0, g = 0, k = 0;
  for (auto _ : state) {
    const double k0 = 1.0 - 1.0 / opaque(25000.0);
    // Unlike tconst, this set-up yields the v coefficients that tmgeod needs in place of the u
    // ones, and takes the squared eccentricity directly.
    tconpc(k0, opaque(30.5) / kRhodeg, ep2, r, so, v0, v2, v4, v6, kA, opaque(kEccsq));
    tmgeod(opaque(277207.560), opaque(184425.078), phi, lam, ep2, (85 + 50 / 60.0) / kRhodeg,
           200000.0, k0, so, r, v0, v2, v4, v6, 0.0, kA, kEccsq, g, k);
    benchmark::DoNotOptimize(phi);
    benchmark::DoNotOptimize(lam);
    benchmark::DoNotOptimize(g);
    benchmark::DoNotOptimize(k);
  }
}
BENCHMARK(BM_TransverseMercatorSetupInverse);

// Carries the results of oconst to skewd or skewr. Only skewr is passed f0 to f6, yet the forward
// benchmark also pays for their set-up.
struct Oblique {
  double b = 0, c = 0, akcb = 0, sg0 = 0, cg0 = 0, sac = 0, cac = 0, akca = 0, lam0 = 0;
  double f0 = 0, f2 = 0, f4 = 0, f6 = 0;
};

void oblique_setup(Oblique& o, double alphac) {
  oconst(kA, o.b, o.c, o.akcb, o.sg0, o.cg0, alphac, o.sac, o.cac, o.akca,
         1.0 - 1.0 / opaque(10000.0), o.lam0, o.f0, o.f2, o.f4, o.f6, opaque(57.0) / kRhodeg,
         opaque(133 + 40 / 60.0) / kRhodeg, opaque(kEccsq));
}

void BM_ObliqueMercatorSetupForward(benchmark::State& state) {
  // Taken once outside the loop, so the arctangent is not part of the timing.
  const double alphac = std::atan(-0.75);
  Oblique o;
  double n = 0, x = 0, g = 0, k = 0;
  for (auto _ : state) {
    oblique_setup(o, opaque(alphac));
    // All these arguments are doubles, so the compiler cannot catch a swap: skewd takes cac before
    // sac and the false origin as -5000000, 5000000, while skewr takes both pairs the other way
    // round.
    skewd(opaque(57.5) / kRhodeg, opaque(135.0) / kRhodeg, n, x, g, k, o.b, o.c, o.akcb, o.sg0,
          o.cg0, alphac, o.cac, o.sac, o.akca, kEccsq, o.lam0, -5000000.0, 5000000.0);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(g);
    benchmark::DoNotOptimize(k);
  }
}
BENCHMARK(BM_ObliqueMercatorSetupForward);

void BM_ObliqueMercatorSetupInverse(benchmark::State& state) {
  const double alphac = std::atan(-0.75);
  Oblique o;
  double phi = 0, lam = 0, g = 0, k = 0;
  for (auto _ : state) {
    oblique_setup(o, opaque(alphac));
    skewr(opaque(631556.888), opaque(738749.389), phi, lam, o.b, o.c, o.akcb, o.sg0, o.cg0, o.sac,
          o.cac, o.lam0, 5000000.0, -5000000.0, o.f0, o.f2, o.f4, o.f6, kEccsq, g, k, alphac,
          o.akca);
    benchmark::DoNotOptimize(phi);
    benchmark::DoNotOptimize(lam);
    benchmark::DoNotOptimize(g);
    benchmark::DoNotOptimize(k);
  }
}
BENCHMARK(BM_ObliqueMercatorSetupInverse);

}  // namespace
}  // namespace korvan
