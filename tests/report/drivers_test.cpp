// The zone drivers: the list of codes, the messages, the constants they hand
// to the projections, and the results they pass on, seen on the screen and
// the listing as a user sees them.
#include "report/drivers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "io/channels.h"
#include "projections/constants.h"
#include "records/columns.h"
#include "records/field_records.h"
#include "support/compiler_bugs.h"

namespace korvan {
namespace {

using testing::at;
using testing::lines;
using testing::same_line;
using testing::same_lines;

const std::string kForwardCaption = "   NORTH(Y)     EAST(X)   ZONE   CONVERGENCE  SCALE";

double number(const std::string& line, std::size_t first_col, std::size_t width) {
  std::string field = line.substr(first_col - 1, width);
  field.erase(0, field.find_first_not_of(' '));
  double value = NAN;
  std::from_chars(field.data(), field.data() + field.size(), value);
  return value;
}

// Degrees, minutes and seconds (with a sign in the column before) as seconds of arc.
double seconds(const std::string& line, std::size_t deg_col, std::size_t deg_width,
               std::size_t min_col, std::size_t sec_col, std::size_t sec_width) {
  const double total = number(line, deg_col, deg_width) * 3600 + number(line, min_col, 2) * 60 +
                       number(line, sec_col, sec_width);
  return line[deg_col - 2] == '-' ? -total : total;
}

class Drivers : public testing::ChannelsTest {
 protected:
  void at_position(int latdeg, int latmin, double latsec, int londeg, int lonmin, double lonsec) {
    latlon = {latdeg, latmin, latsec, londeg, lonmin, lonsec};
  }
  std::vector<std::string> shown() const { return testing::lines_of(screen.str()); }
  const std::string blank_record = std::string(80, ' ');
  LatLon latlon;        // the station of drgppc
  PlaneCoordinates xy;  // the station of drpcgp
};

// 33 00 00 N, 86 00 00 W in zone 0101 without a listing file.
TEST_F(Drivers, ForwardWorkedExampleOnTheScreen) {
  at_position(33, 0, 0.0, 86, 0, 0.0);
  drgppc(blank_record, latlon, {101, 0, 0}, 0, 0);
  const std::string result = at({{3, "277207.560"},
                                 {15, "184425.078"},
                                 {27, "AL E"},
                                 {33, "-"},
                                 {34, "0"},
                                 {37, "5"},
                                 {39, "26.78"},
                                 {47, "0.99996299"}});
  EXPECT_TRUE(same_lines(lines({kForwardCaption, result}), screen.str()));
  EXPECT_EQ(listing.str(), "");
}

// The worked examples of the zones 0101, 0302 and 5001, through the driver.
TEST_F(Drivers, ForwardWorkedExamples) {
  struct Case {
    int code;
    int latd, latm;
    double lats;
    int lond, lonm;
    double lons;
    std::string_view want;  // columns 2-56 of the result line
  };
  static constexpr Case cases[]{
      {101, 32, 30, 0.0, 85, 10, 0.0, " 221943.269  262649.270  AL E   0 21 29.56   1.00000838"},
      {302, 33, 30, 0.0, 92, 30, 0.0, " 492540.977  353540.694  AR S  -0 16 47.44   0.99996167"},
      {302, 34, 46, 0.0, 91, 10, 30.5, " 633228.113  475512.373  AR S   0 27 42.00   1.00000000"},
      {5001, 57, 0, 0.0, 133, 40, 0.0, " 575097.689  818676.734  AK 1   0  0  0.00   0.99990000"},
      {5001, 57, 30, 0.0, 135, 0, 0.0, " 631556.888  738749.389  AK 1  -1  7 24.16   0.99991108"},
      {5001, 55, 20, 10.25, 131, 30, 5.5,
       " 392021.972  956054.984  AK 1   1 47 55.59   0.99990005"},
  };
  for (const Case& c : cases) {
    screen.str("");
    at_position(c.latd, c.latm, c.lats, c.lond, c.lonm, c.lons);
    drgppc(blank_record, latlon, {c.code, 0, 0}, 0, 0);
    const auto out = shown();
    ASSERT_EQ(out.size(), 2u) << c.code;
    KORVAN_GCC_BUG_105329_BEGIN
    EXPECT_TRUE(same_line(" " + std::string(c.want), out[1])) << c.code;
    KORVAN_GCC_BUG_105329_END
  }
}

// The set-ups are made when tblspc reads the table, and converting only reads
// them: a change of the ellipsoid block reaches the conversions at the next
// tblspc, never in between (a batch run converts on several threads, which
// must share the set-ups unchanged). The oblique zone takes eccsq from the
// block; the Lambert set-up derives it from the flattening and writes none.
TEST_F(Drivers, SetUpsAreMadeByTblspcAlone) {
  // The result line of AK 1 near its centre, then that of AR S.
  const auto converted = [&] {
    std::vector<std::string> results;
    for (const auto& [code, lat, lon] : {std::tuple{5001, 57, 133}, std::tuple{302, 33, 92}}) {
      screen.str("");
      at_position(lat, 30, 0.0, lon, 30, 0.0);
      drgppc(blank_record, latlon, {code, 0, 0}, 0, 0);
      results.push_back(shown().at(1));
    }
    return results;
  };
  const std::vector<std::string> want = converted();
  const double e2 = const_.eccsq;
  const_block.to_write("changing the ellipsoid").eccsq = e2 * 1.001;
  const double changed = const_.eccsq;
  EXPECT_EQ(converted(), want) << "a conversion made a set-up again";
  EXPECT_EQ(const_.eccsq, changed) << "a set-up wrote the block";
  tblspc();
  const std::vector<std::string> remade = converted();
  EXPECT_NE(remade[0], want[0]) << "AK 1 not set up on the block's ellipsoid";
  EXPECT_EQ(remade[1], want[1]) << "AR S took eccsq, not the flattening";
  const_block.to_write("changing the ellipsoid").eccsq = e2;
  tblspc();
  EXPECT_EQ(converted(), want);
}

// The codes in order; a 0 ends the list; the position handed to the
// formatter is the code's place in the list.
TEST_F(Drivers, CodeListAndPositions) {
  at_position(35, 30, 0.0, 119, 0, 0.0);
  struct Case {
    ZoneCodes codes;
    std::string_view screen;
    std::string_view kinds;  // F first-zone line, C continuation line
  };
  static constexpr Case cases[]{
      {{404, 0, 0}, "", "F"},
      {{0, 404, 405}, "", ""},
      {{9999, 404, 0}, " IMPROPER STATE ZONE CODE-9999\n", "C"},
      {{404, 404, 404}, "", "FCC"},
      {{404, 0, 405}, "", "F"},
      {{5300, 12, 404},
       " THE ZONE CONSTANTS ARE NOT YET AVAILABLE FOR -5300\n"
       " IMPROPER STATE ZONE CODE-  12\n",
       "C"},
  };
  for (const Case& c : cases) {
    screen.str("");
    listing.str("");
    drgppc(testing::record({{15, "CODES"}}), latlon, c.codes, 1, 0);
    EXPECT_EQ(screen.str(), c.screen) << c.codes[0] << " " << c.codes[1] << " " << c.codes[2];
    std::string kinds;
    const auto written = listing_lines();
    for (const auto& line : written) {
      kinds += line.compare(1, 5, "CODES") == 0 ? 'F' : 'C';
      EXPECT_EQ(line.substr(66, 51), written.front().substr(66, 51)) << "the same result";
    }
    EXPECT_EQ(kinds, c.kinds) << c.codes[0] << " " << c.codes[1] << " " << c.codes[2];
  }
}

// Hawaii 5 and Guam are true to scale on their central meridians: k0 = 1,
// not 1 - 1/D with the stored D = 1. Guam is reached with an east longitude.
TEST_F(Drivers, TrueScaleZones) {
  at_position(21, 40, 0.0, 160, 10, 0.0);
  drgppc(blank_record, latlon, {5105, 0, 0}, 0, 0);
  at_position(13, 30, 0.0, 144, 45, 0.0);
  drgppc(blank_record, latlon, {5400, 0, 0}, 0, 1);
  const auto out = shown();
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[1].substr(1), "      0.000  500000.000  HI 5   0  0  0.00   1.00000000");
  EXPECT_EQ(out[3].substr(1, 31), " 200000.000  100000.000  GU    ");
  EXPECT_EQ(out[3].substr(33), "0  0  0.00   1.00000000");
}

TEST_F(Drivers, InverseMessagesAndPositions) {
  xy = {500000.0, 2000000.0};
  std::string r = testing::record({{15, "CODES"}});
  drpcgp(r, xy, {9999, 404, 0}, 0, 1);
  drpcgp(r, xy, {5300, 0, 404}, 0, 1);
  drpcgp(r, xy, {0, 404, 405}, 0, 1);
  EXPECT_EQ(screen.str(),
            "0IMPROPER STATE ZONE CODE-9999\n"
            "0THE ZONE CONSTANTS ARE NOT YET AVAILABLE FOR -5300\n");
  const auto out = listing_lines();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].find_first_not_of(' '), 59u) << "a continuation line";
  EXPECT_EQ(records.str(), "");
}

// At a transverse Mercator zone's false northing and easting: the latitude
// of origin, the central meridian, no convergence and k0.
TEST_F(Drivers, InverseAtTransverseMercatorOrigins) {
  struct Case {
    int code;
    double north, east;
    std::string_view want;  // the result line
  };
  static constexpr Case cases[]{
      {101, 0.0, 200000.0,
       " 30 30  0.00000   085 50  0.00000   AL E     0  0  0.00      0.99996000"},
      {5105, 0.0, 500000.0,
       " 21 40  0.00000   160 10  0.00000   HI 5     0  0  0.00      1.00000000"},
      {5400, 200000.0, 100000.0,
       " 13 30  0.00000   215 15  0.00000   GU       0  0  0.00      1.00000000"},
      {2701, 8000000.0, 200000.0,
       " 34 45  0.00000   115 35  0.00000   NV E     0  0  0.00      0.99990000"},
  };
  for (const Case& c : cases) {
    screen.str("");
    xy = {c.north, c.east};
    std::string r = blank_record;
    drpcgp(r, xy, {c.code, 0, 0}, 0, 0);
    const auto out = shown();
    ASSERT_EQ(out.size(), 4u) << c.code;
    EXPECT_TRUE(same_line(std::string(c.want), out[3])) << c.code;
  }
}

// Every usable zone against PROJ, both directions, at the oracle's points
// (tests/projections/data/proj_oracle.txt): the driver must hand each
// projection its zone's constants in the right places.
TEST_F(Drivers, EveryZoneAgainstProj) {
  std::ifstream in(std::string(KORVAN_TEST_DATA) + "/projections/data/proj_oracle.txt");
  ASSERT_TRUE(in.is_open());
  double worst_grid = 0;
  double worst_position = 0;
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    int code = 0;
    double lat = 0, lon = 0, north = 0, east = 0, gamma = 0, k = 0;
    row >> code >> lat >> lon >> north >> east >> gamma >> k;
    const std::string where = line.substr(0, 30);
    ++rows;

    screen.str("");
    const double lat_sec = lat * 3600, lon_sec = lon * 3600;
    latlon = {static_cast<int>(lat),
              static_cast<int>(std::fmod(lat_sec, 3600) / 60),
              std::fmod(lat_sec, 60),
              static_cast<int>(lon),
              static_cast<int>(std::fmod(lon_sec, 3600) / 60),
              std::fmod(lon_sec, 60)};
    drgppc(blank_record, latlon, {code, 0, 0}, 0, 0);
    auto out = shown();
    ASSERT_EQ(out.size(), 2u) << where;
    const double dn = std::fabs(number(out[1], 2, 11) - north);
    const double de = std::fabs(number(out[1], 14, 11) - east);
    worst_grid = std::max({worst_grid, dn, de});
    EXPECT_LE(dn, 0.0006) << where;
    EXPECT_LE(de, 0.0006) << where;
    EXPECT_NEAR(seconds(out[1], 34, 1, 36, 39, 5), gamma, 0.0051) << where;
    EXPECT_NEAR(number(out[1], 47, 10), k, 0.6e-8) << where;

    screen.str("");
    xy = {north, east};
    std::string r = blank_record;
    drpcgp(r, xy, {code, 0, 0}, 0, 0);
    out = shown();
    ASSERT_EQ(out.size(), 4u) << where;
    const double dphi = std::fabs(seconds(out[3], 2, 2, 5, 8, 8) - lat_sec);
    const double dlam = std::fabs(seconds(out[3], 19, 3, 23, 26, 8) - lon_sec);
    worst_position = std::max({worst_position, dphi, dlam});
    EXPECT_LE(dphi, 0.00001) << where;
    EXPECT_LE(dlam, 0.00001) << where;
    EXPECT_NEAR(seconds(out[3], 46, 1, 48, 51, 5), gamma, 0.0051) << where;
    EXPECT_NEAR(number(out[3], 62, 10), k, 0.6e-8) << where;
  }
  EXPECT_GE(rows, 125 * 20);
  std::cout << "[ figures  ] " << rows << " points; largest printed difference from PROJ: grid "
            << worst_grid * 1000 << " mm, position " << worst_position << " arc seconds\n";
}

}  // namespace
}  // namespace korvan
