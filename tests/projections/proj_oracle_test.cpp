// Every usable zone against an independent oracle: PROJ's projections of the zones' own
// constants (tools/proj_oracle.py wrote the data file). Forward: northing and easting within
// 1 mm, convergence within 0.01", scale factor within 1e-8. Inverse of the oracle's northing
// and easting: the position within 0.00005", with the same convergence and scale factor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "projections/constants.h"
#include "zone_math.h"
#include "zones/zone_table.h"

namespace korvan {
namespace {

constexpr double kGridTolerance = 0.001;        // m
constexpr double kGammaTolerance = 0.01;        // arc seconds
constexpr double kScaleTolerance = 1e-8;        //
constexpr double kPositionTolerance = 0.00005;  // arc seconds
// A minimum, not an exact count: a zone with more points in the data file passes too.
constexpr int kPointsPerZone = 20;

struct OraclePoint {
  int code;
  double lat, lon;  // degrees, longitude west
  double north, east, gamma_sec, k;
};

// A file that cannot be opened makes the first getline fail, so the result is an empty vector and
// the caller has to check for that.
std::vector<OraclePoint> read_oracle() {
  std::ifstream in(std::string(KORVAN_TEST_DATA) + "/projections/data/proj_oracle.txt");
  std::vector<OraclePoint> points;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // A new stream for each line keeps a failed read from spoiling the lines after it.
    std::istringstream fields(line);
    OraclePoint p{};
    fields >> p.code >> p.lat >> p.lon >> p.north >> p.east >> p.gamma_sec >> p.k;
    // The stream tests true only if all seven numbers were read; a shorter or garbled line is left
    // out without a message.
    if (fields) points.push_back(p);
  }
  return points;
}

// Largest differences found for one kind of projection.
struct Worst {
  double north = 0, east = 0, gamma = 0, k = 0;       // forward
  double phi = 0, lam = 0, inv_gamma = 0, inv_k = 0;  // inverse
  int points = 0;
};

// Keeps the larger magnitude: 0.0002 widened by -0.0005 becomes 0.0005. A NaN difference compares
// false and leaves the old value, so NaN shows up in the EXPECT_NEAR checks, not here.
void widen(double& worst, double difference) {
  worst = std::max(worst, std::fabs(difference));
}

TEST(ProjOracle, EveryUsableZoneAgreesWithProj) {
  setconst();
  tblspc();
  const std::vector<OraclePoint> points = read_oracle();
  ASSERT_FALSE(points.empty()) << "oracle data file missing or empty";

  std::map<int, int> per_code;
  std::map<char, Worst> worst;
  for (const OraclePoint& p : points) {
    const int slot = test::slot_of(p.code);
    // Fatal, because slot is used as an array index below and a negative one would turn into a
    // huge std::size_t.
    ASSERT_GE(slot, 0) << "oracle zone " << p.code << " is not in the table";
    ASSERT_TRUE(test::usable(slot)) << p.code;
    ++per_code[p.code];
    SCOPED_TRACE(::testing::Message()
                 << "zone " << p.code << " at " << p.lat << " N " << p.lon << " W");
    const double phi = p.lat / const_.rhodeg;
    const double lam = p.lon / const_.rhodeg;
    const test::Grid g = zone_forward(slot, phi, lam);
    EXPECT_NEAR(g.north, p.north, kGridTolerance);
    EXPECT_NEAR(g.east, p.east, kGridTolerance);
    EXPECT_NEAR(test::arcsec(g.gamma), p.gamma_sec, kGammaTolerance);
    EXPECT_NEAR(g.k, p.k, kScaleTolerance);
    // Starts from the oracle's grid values rather than from g, so an error in the forward
    // conversion can neither hide nor cause one in the inverse.
    const test::Geo q = zone_inverse(slot, p.north, p.east);
    EXPECT_NEAR(test::arcsec(q.phi - phi), 0.0, kPositionTolerance);
    // Compared as a plain angle without a cos phi factor, so the tolerance means less ground
    // distance than it does in latitude.
    EXPECT_NEAR(test::arcsec(q.lam - lam), 0.0, kPositionTolerance);
    EXPECT_NEAR(test::arcsec(q.gamma), p.gamma_sec, kGammaTolerance);
    EXPECT_NEAR(q.k, p.k, kScaleTolerance);

    Worst& w = worst[char_.ap[test::at(slot)]];
    widen(w.north, g.north - p.north);
    widen(w.east, g.east - p.east);
    widen(w.gamma, test::arcsec(g.gamma) - p.gamma_sec);
    widen(w.k, g.k - p.k);
    widen(w.phi, test::arcsec(q.phi - phi));
    widen(w.lam, test::arcsec(q.lam - lam));
    widen(w.inv_gamma, test::arcsec(q.gamma) - p.gamma_sec);
    widen(w.inv_k, q.k - p.k);
    ++w.points;
  }

  // Walks the table rather than the data file: a usable zone with no points at all gets a count of
  // 0 from per_code and fails here.
  for (int i = 0; i < kZoneSlots; ++i) {
    if (!test::usable(i)) continue;
    const int code = tab.izc[test::at(i)];
    EXPECT_GE(per_code[code], kPointsPerZone) << "oracle points for zone " << code;
  }

  // Failed EXPECT checks do not stop the test, so these figures are still printed to show how far
  // off a type is; a failed ASSERT returns before this.
  for (const auto& [type, w] : worst) {
    std::cout << "largest differences from PROJ, type " << type << " (" << w.points
              << " points): forward N " << w.north << " m, E " << w.east << " m, gamma " << w.gamma
              << "\", k " << w.k << "; inverse phi " << w.phi << "\", lam " << w.lam << "\", gamma "
              << w.inv_gamma << "\", k " << w.inv_k << "\n";
  }
}

}  // namespace
}  // namespace korvan
