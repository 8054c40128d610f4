// Round trips over a grid across every usable zone: forward, northing and easting rounded to
// the millimetre as printed, inverse. The closure in latitude and in longitude (as arc on the
// parallel, dlam cos phi) stays within 0.00002" for Lambert and transverse Mercator zones and
// 0.0001" for the oblique zone; the inverse repeats the forward convergence and scale factor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>

#include "projections/constants.h"
#include "zone_math.h"
#include "zones/zone_table.h"

namespace korvan {
namespace {

double closure_bound(char type) {
  return type == 'O' ? 0.0001 : 0.00002;
}

struct Span {
  double lat_from, lat_to, lon_from, lon_to;  // degrees, longitude west
};

// The area a zone's stations lie in, from its constants.
Span zone_span(int i) {
  const double lam0 = test::spcc(i, 1);
  switch (char_.ap[test::at(i)]) {
    case 'L':
      return {test::spcc(i, 6), test::spcc(i, 5) + 0.5, lam0 - 3.0, lam0 + 3.0};
    case 'T':
      return {test::spcc(i, 3), test::spcc(i, 3) + 5.0, lam0 - 1.8, lam0 + 1.8};
    default:
      return {54.5, 60.0, 130.0, 141.0};
  }
}

TEST(ProjectionRoundTrip, MillimetreGridPointsCloseWithinTheStatedBound) {
  setconst();
  tblspc();
  constexpr int kSteps = 8;
  std::map<char, double> largest;
  for (int i = 0; i < kZoneSlots; ++i) {
    if (!test::usable(i)) continue;
    const char type = char_.ap[test::at(i)];
    const Span span = zone_span(i);
    for (int a = 0; a <= kSteps; ++a) {
      for (int b = 0; b <= kSteps; ++b) {
        const double lat = span.lat_from + (span.lat_to - span.lat_from) * a / kSteps;
        const double lon = span.lon_from + (span.lon_to - span.lon_from) * b / kSteps;
        const double phi = lat / const_.rhodeg;
        const double lam = lon / const_.rhodeg;
        const test::Grid g = zone_forward(i, phi, lam);
        const test::Geo p =
            zone_inverse(i, std::round(g.north * 1000) / 1000, std::round(g.east * 1000) / 1000);
        const double dphi = test::arcsec(p.phi - phi);
        const double dlam = test::arcsec(p.lam - lam) * std::cos(phi);
        SCOPED_TRACE(::testing::Message()
                     << "zone " << tab.izc[test::at(i)] << " at " << lat << " N " << lon << " W");
        EXPECT_LE(std::fabs(dphi), closure_bound(type));
        EXPECT_LE(std::fabs(dlam), closure_bound(type));
        EXPECT_NEAR(test::arcsec(p.gamma), test::arcsec(g.gamma), 0.01);
        EXPECT_NEAR(p.k, g.k, 1e-8);
        largest[type] = std::max({largest[type], std::fabs(dphi), std::fabs(dlam)});
      }
    }
  }
  for (const auto& [type, closure] : largest)
    std::cout << "largest round-trip closure, type " << type << ": " << closure << "\"\n";
}

}  // namespace
}  // namespace korvan
