// korvan forward and korvan inverse run as a user runs them: the real program
// on standard input, its lines read back and checked against PROJ, against
// the dialogue's own digits, and against independently computed factors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_process.h"
#include "support/program.h"
#include "support/scratch.h"

namespace korvan {
namespace {

using testing::run_cli;
using testing::Scratch;

struct OraclePoint {
  int code;
  double lat, lon;  // degrees, longitude west
  double north, east, gamma_sec, k;
};

std::map<int, std::vector<OraclePoint>> oracle_by_zone() {
  std::ifstream in(std::string(KORVAN_TEST_DATA) + "/projections/data/proj_oracle.txt");
  std::map<int, std::vector<OraclePoint>> zones;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    OraclePoint p{};
    fields >> p.code >> p.lat >> p.lon >> p.north >> p.east >> p.gamma_sec >> p.k;
    if (fields) zones[p.code].push_back(p);
  }
  return zones;
}

// Every zone the program lists has points in the oracle, so that a data file
// that reads as nothing (moved, or its format changed) fails the tests that
// loop over it instead of passing them with no case.
::testing::AssertionResult every_zone_in(const std::map<int, std::vector<OraclePoint>>& zones) {
  const auto listed = run_cli({"zones", "--csv"});
  const auto rows = testing::lines_of(listed.out);
  if (rows.size() < 2) return ::testing::AssertionFailure() << "korvan zones lists no zone";
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const int code = std::stoi(rows[i].substr(0, rows[i].find(',')));
    if (!zones.contains(code)) {
      return ::testing::AssertionFailure() << "no oracle point in zone " << rows[i];
    }
  }
  return ::testing::AssertionSuccess();
}

struct Unit {
  const char* name;
  double metres;
  double printed;  // half the last printed digit
};
constexpr Unit kUnits[]{
    {"m", 1.0, 0.0005}, {"us-ft", 1200.0 / 3937.0, 0.00005}, {"ft", 0.3048, 0.00005}};

// PROJ and the zone routines agree to 1 mm, 0.01", 1e-8 in k and 0.00005" in
// position; the printed digits add half their last place.
constexpr double kGridTolerance = 0.001;
constexpr double kGammaTolerance = 0.01 + 0.005;
constexpr double kScaleTolerance = 1e-8 + 5e-9;
constexpr double kPositionTolerance = 0.00005 + 0.000005;

// "-0:17:06.02" or "34:20:00.00000N" to arc seconds, signed by the sign or letter.
double arcsec_of(std::string text) {
  double sign = 1;
  if (text[0] == '-') sign = -1, text.erase(0, 1);
  const char last = text.back();
  if (last == 'S' || last == 'E') sign = -1;
  if (std::isalpha(static_cast<unsigned char>(last))) text.pop_back();
  int d = 0, m = 0;
  double s = 0;
  EXPECT_EQ(std::sscanf(text.c_str(), "%d:%d:%lf", &d, &m, &s), 3) << text;
  return sign * (d * 3600.0 + m * 60.0 + s);
}

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

TEST(ForwardFilter, EveryZoneInEveryUnitAgreesWithProj) {
  Scratch scratch;
  const auto zones = oracle_by_zone();
  ASSERT_TRUE(every_zone_in(zones));
  for (const auto& [code, points] : zones) {
    char zone[8];
    std::snprintf(zone, sizeof zone, "%04d", code);
    std::string input;
    for (const OraclePoint& p : points) {
      char line[64];
      // Guam's oracle longitudes are about 215 W, which a user writes as 145 E.
      if (p.lon > 180) {
        std::snprintf(line, sizeof line, "%.10f %.10fE\n", p.lat, 360 - p.lon);
      } else {
        std::snprintf(line, sizeof line, "%.10f %.10fW\n", p.lat, p.lon);
      }
      input += line;
    }
    for (const Unit& unit : kUnits) {
      SCOPED_TRACE(std::string(zone) + " in " + unit.name);
      const auto r = run_cli({"forward", "-z", zone, "--units", unit.name}, input);
      ASSERT_EQ(r.status, 0) << r.err;
      const auto lines = testing::lines_of(r.out);
      ASSERT_EQ(lines.size(), points.size());
      for (std::size_t i = 0; i < points.size(); ++i) {
        const auto w = words_of(lines[i]);
        ASSERT_EQ(w.size(), 5u) << lines[i];
        const OraclePoint& p = points[i];
        const double tolerance = kGridTolerance / unit.metres + unit.printed;
        EXPECT_NEAR(std::stod(w[0]), p.north / unit.metres, tolerance) << lines[i];
        EXPECT_NEAR(std::stod(w[1]), p.east / unit.metres, tolerance) << lines[i];
        EXPECT_EQ(w[2], zone);
        EXPECT_NEAR(arcsec_of(w[3]), p.gamma_sec, kGammaTolerance) << lines[i];
        EXPECT_NEAR(std::stod(w[4]), p.k, kScaleTolerance) << lines[i];
      }
    }
  }
}

TEST(InverseFilter, EveryZoneInEveryUnitAgreesWithProj) {
  Scratch scratch;
  const auto zones = oracle_by_zone();
  ASSERT_TRUE(every_zone_in(zones));
  for (const Unit& unit : kUnits) {
    SCOPED_TRACE(unit.name);
    std::string input;
    std::vector<OraclePoint> all;
    for (const auto& [code, points] : zones) {
      for (const OraclePoint& p : points) {
        char line[96];
        std::snprintf(line, sizeof line, "%.6f %.6f %04d\n", p.north / unit.metres,
                      p.east / unit.metres, code);
        input += line;
        all.push_back(p);
      }
    }
    const auto r = run_cli({"inverse", "--units", unit.name}, input);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = testing::lines_of(r.out);
    ASSERT_EQ(lines.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
      const auto w = words_of(lines[i]);
      ASSERT_EQ(w.size(), 5u) << lines[i];
      const OraclePoint& p = all[i];
      EXPECT_NEAR(arcsec_of(w[0]), p.lat * 3600, kPositionTolerance) << lines[i];
      // West positive in the oracle; a longitude past 180 W is printed east.
      double west = arcsec_of(w[1]);
      if (west < 0 && p.lon > 180) west += 360 * 3600.0;
      EXPECT_NEAR(west, p.lon * 3600, kPositionTolerance) << lines[i];
      EXPECT_NEAR(arcsec_of(w[3]), p.gamma_sec, kGammaTolerance) << lines[i];
      EXPECT_NEAR(std::stod(w[4]), p.k, kScaleTolerance) << lines[i];
    }
  }
}

// The dialogue's result line for one typed station, cut at the columns of
// (1X,F11.3,1X,F11.3,2X,A4,2X,A1,I1,1X,I2,1X,F5.2,3X,F10.8): northing,
// easting, the convergence as D:MM:SS.SS and the scale factor.
std::vector<std::string> dialogue_result(const std::string& lat, const std::string& lon,
                                         char direction, const std::string& zone) {
  const std::string screen = testing::run_program("1\nY\nN\n" + lat + "\n" + lon + "\n" +
                                                  direction + "\n" + zone + "\nN\nN\n");
  const auto lines = testing::lines_of(screen);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].find("NORTH(Y)") == std::string::npos) continue;
    const std::string& r = lines[i + 1];
    const auto field = [&r](std::size_t at, std::size_t width) {
      const std::string f = r.substr(at, width);
      return f.substr(f.find_first_not_of(' '));
    };
    char convergence[32];
    std::snprintf(convergence, sizeof convergence, "%s%s:%02d:%05.2f", r[32] == '-' ? "-" : "",
                  field(33, 1).c_str(), std::stoi(field(35, 2)), std::stod(field(38, 5)));
    return {field(1, 11), field(13, 11), convergence, field(46, 10)};
  }
  ADD_FAILURE() << "no result on the dialogue's screen:\n" << screen;
  return {};
}

TEST(ForwardFilter, ShowsTheDialoguesDigitsForTheSamePoint) {
  struct Case {
    const char* lat;  // as typed in the dialogue, DD MM SS.SSSSS
    const char* lon;  // DDD MM SS.SSSSS
    char direction;
    const char* zone;
    const char* line;  // the same point on the command line
  };
  static const Case cases[]{
      {"34 20 15.12345", "118 30 59.98765", 'W', "0405", "34:20:15.12345N 118:30:59.98765W"},
      {"30 30 00.00000", "085 50 00.00000", 'W', "0101", "30.5 -85:50"},
      {"57 00 00.00000", "133 40 00.00000", 'W', "5001", "57 0 0 N 133 40 0 W"},
      {"13 30 00.00000", "144 45 00.00000", 'E', "5400", "13:30N 144:45E"},
      {"41 12 34.56789", "073 02 03.04050", 'W', "0600", "41d12'34.56789\" 73d02'03.0405\"W"},
  };
  Scratch scratch;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto screen = dialogue_result(c.lat, c.lon, c.direction, c.zone);
    ASSERT_EQ(screen.size(), 4u);
    const auto r = run_cli({"forward", "-z", c.zone}, std::string(c.line) + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto w = words_of(r.out);
    ASSERT_EQ(w.size(), 5u) << r.out;
    EXPECT_EQ(w[0], screen[0]);
    EXPECT_EQ(w[1], screen[1]);
    EXPECT_EQ(w[3], screen[2]);
    EXPECT_EQ(w[4], screen[3]);
  }
}

// The dialogue's inverse result for one typed point, cut at the columns of
// (1X,I2.2,1X,I2.2,1X,F8.5,T19,I3.3,1X,I2.2,1X,F8.5,T37,A4,T45,A1,I1,1X,I2,1X,F5.2,6X,F10.8)
// and put together as the command line writes them.
std::vector<std::string> dialogue_inverse(const std::string& north, const std::string& east,
                                          const std::string& zone) {
  const std::string screen =
      testing::run_program("2\nY\nN\nN\n" + north + "\n" + east + "\n" + zone + "\nN\nN\n");
  const auto lines = testing::lines_of(screen);
  for (std::size_t i = 0; i + 3 < lines.size(); ++i) {
    if (lines[i].find("LATITUDE") == std::string::npos) continue;
    const std::string& r = lines[i + 3];
    const auto zeroed = [&r](std::size_t at, std::size_t width) {
      std::string f = r.substr(at, width);
      for (char& c : f) c = c == ' ' ? '0' : c;
      return f;
    };
    const std::string lat = zeroed(1, 2) + ":" + zeroed(4, 2) + ":" + zeroed(7, 8) + "N";
    const std::string lon = zeroed(18, 3) + ":" + zeroed(22, 2) + ":" + zeroed(25, 8) + "W";
    const std::string sign = r[44] == '-' ? "-" : "";
    const std::string conv = sign + r.substr(45, 1) + ":" + zeroed(47, 2) + ":" + zeroed(50, 5);
    return {lat, lon, conv, r.substr(61, 10)};
  }
  ADD_FAILURE() << "no result on the dialogue's screen:\n" << screen;
  return {};
}

TEST(InverseFilter, ShowsTheDialoguesDigitsForTheSamePoint) {
  static const std::pair<const char*, const char*> cases[]{
      {"1800000.000 2000000.000", "0405"}, {"654321.987 1987654.321", "0405"},
      {"30000.000 500000.000", "5101"},  // the origin of a transverse Mercator zone
      {"123456.789 987654.321", "0600"},   {"612345.678 765432.109", "5001"},  // the oblique zone
  };
  Scratch scratch;
  for (const auto& [point, zone] : cases) {
    SCOPED_TRACE(point);
    const std::string text = point;
    const auto space = text.find(' ');
    const auto screen = dialogue_inverse(text.substr(0, space), text.substr(space + 1), zone);
    ASSERT_EQ(screen.size(), 4u);
    const auto r = run_cli({"inverse", "-z", zone}, text + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto w = words_of(r.out);
    ASSERT_EQ(w.size(), 5u) << r.out;
    EXPECT_EQ(w[0], screen[0]);
    EXPECT_EQ(w[1], screen[1]);
    EXPECT_EQ(w[3], screen[2]);
    EXPECT_EQ(w[4], screen[3]);
  }
}

TEST(ForwardFilter, HeightsAddTheElevationAndCombinedFactors) {
  // R/(R + h), R = sqrt(M N) on GRS 80, computed apart from the program in
  // Python with M = a(1 - e^2)/W^3 and N = a/W taken literally.
  struct Case {
    const char* line;
    const char* zone;
    double factor;
  };
  static const Case cases[]{
      {"34.3375 -118.5 250", "0405", 0.9999607570},
      {"64.8N 147.7W -35.5", "5003", 1.0000055540},
      {"21.3N 157.85W 3000", "5103", 0.9995287000},
  };
  Scratch scratch;
  for (const auto& c : cases) {
    const auto r = run_cli({"forward", "-z", c.zone}, std::string(c.line) + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto w = words_of(r.out);
    ASSERT_EQ(w.size(), 7u) << r.out;
    EXPECT_NEAR(std::stod(w[5]), c.factor, 5e-9) << c.line;
    EXPECT_NEAR(std::stod(w[6]), std::stod(w[4]) * c.factor, 1e-8) << c.line;
  }
}

// A third number on an inverse line was always a zone code, so that the
// factors of a height could not be had from the grid: with -z it is the
// height, as in forward; four tokens are a zone code and a height; without
// -z a lone third token is still the zone.
TEST(InverseFilter, AHeightAddsTheElevationAndCombinedFactors) {
  // The grid of 34.3375 -118.5 in CA 5, whose factor at 250 m the forward
  // test has from Python: R/(R + h) = 0.9999607570, and so R at the point.
  constexpr double at250 = 0.9999607570;
  constexpr double radius = 250 * at250 / (1 - at250);
  const auto factor = [](double h) { return radius / (radius + h); };
  const std::string grid = "593014.006 1953993.675";
  const std::string point = "34:20:15.00000N 118:29:59.99999W";
  struct Case {
    std::vector<std::string> args;
    std::string line;
    std::string want;  // the output line, or its start when `factor` is given
    double factor;     // the elevation factor; 0: none on the line
  };
  const std::vector<std::string> z5{"inverse", "-z", "0405"};
  const std::vector<std::string> no_z{"inverse"};
  const Case cases[]{
      {z5, grid + " 250", point + " 0405 -0:17:06.02 0.99994801 ", at250},
      {z5, grid + " 0405 250", point + " 0405 -0:17:06.02 0.99994801 ", at250},
      {no_z, grid + " 0405 250", point + " 0405 -0:17:06.02 0.99994801 ", at250},
      {no_z, grid + " 0405", point + " 0405 -0:17:06.02 0.99994801", 0},
      // With -z a third token is a height, whatever its digits: 405 m.
      {z5, grid + " 0405", point + " 0405 -0:17:06.02 0.99994801 ", factor(405)},
      {z5, grid + " -35.5", point + " 0405 -0:17:06.02 0.99994801 ", factor(-35.5)},
      {z5, grid + " 250m", "ERROR: not a height: '250m'", 0},
      {z5, grid + " +-250", "ERROR: two signs: '+-250'", 0},
      {no_z, grid + " 250.5", "ERROR: not a zone code: '250.5'", 0},
      {z5, grid + " 0405 250 1",
       "ERROR: expected northing, easting, an optional zone code and an optional height", 0},
      {{"inverse", "-z", "0405", "--csv"},
       grid + " 250",
       ",34.337500000,-118.499999998,0405,-0.285005947,0.99994801,",
       at250},
      {{"inverse", "-z", "0405", "--csv"},
       grid,
       ",34.337500000,-118.499999998,0405,-0.285005947,0.99994801,,,,",
       0},
  };
  Scratch scratch;
  for (const Case& c : cases) {
    const auto r = run_cli(c.args, c.line + "\n");
    const bool csv = c.args.back() == "--csv";
    const auto lines = testing::lines_of(r.out);
    ASSERT_EQ(lines.size(), csv ? 2u : 1u) << c.line << ":\n" << r.out;
    const std::string& got = lines.back();
    EXPECT_EQ(r.status, c.want.starts_with("ERROR") ? 1 : 0) << c.line << ": " << r.err;
    if (c.factor == 0) {
      EXPECT_TRUE(c.want.ends_with(' ') ? got.starts_with(c.want) : got == c.want)
          << c.line << "\n got: " << got << "\nwant: " << c.want;
      continue;
    }
    ASSERT_TRUE(got.starts_with(c.want)) << c.line << "\n got: " << got << "\nwant: " << c.want;
    const char sep = csv ? ',' : ' ';
    const std::string rest = got.substr(c.want.size());
    const std::size_t at = rest.find(sep);
    ASSERT_NE(at, std::string::npos) << got;
    EXPECT_NEAR(std::stod(rest.substr(0, at)), c.factor, 5e-9) << c.line;
    EXPECT_NEAR(std::stod(rest.substr(at + 1)), 0.99994801 * c.factor, 1e-8) << c.line;
  }
}

TEST(ForwardFilter, AutoTakesTheZoneWhoseCountiesHoldThePointFirst) {
  struct Case {
    const char* line;
    const char* zones;  // the codes of the output, in order; "" for none
    const char* near;   // the zones told as near on standard error; "" for none
  };
  static const Case cases[]{
      {"34.3375 -118.5", "0405", ""},  // inside California 5 only
      // Where the boxes of CA 4 and CA 5 overlap, a kilometre north of the
      // Kern-Tulare line: Tulare is CA 4.
      {"35.8 -119.0", "0404 0405", "0405"},
      {"38.5 -75.5", "0700 1900", ""},  // Sussex, Delaware, 15 km from Maryland
      {"13.45N 144.78E", "5400", ""},   // Guam, from its own box
      {"52.0N 176.0E", "5010", ""},     // Alaska 10, west of the 180th meridian
      {"45.0 -30.0", "", ""},           // mid-Atlantic: no zone
      // Code order put CO North first; Denver is a county of CO Central.
      {"39.74 -104.99", "0502 0501", ""},
      // Code order put New Jersey first; Manhattan is New York County, Long
      // Island zone, 3 km from the Hudson's middle.
      {"40.78 -73.96", "3104 2900", ""},
      // Avoyelles Parish is LA North; LA South and Offshore hold it by their boxes.
      {"31.0 -92.0", "1701 1702 1703", ""},
      // On the 31st parallel between Mississippi and Louisiana: Wilkinson
      // County, Mississippi by the drawn line, and the Felicianas of LA South
      // within the data's resolution. Only the first three candidates were
      // kept: Mississippi West was dropped.
      {"31.0 -91.0", "2302 1701 1702 1703", "1702"},
  };
  Scratch scratch;
  for (const auto& c : cases) {
    const auto r = run_cli({"forward", "-z", "auto"}, std::string(c.line) + "\n");
    const auto w = words_of(r.out);
    std::string codes;
    for (std::size_t i = 2; i < w.size(); i += 5) codes += (codes.empty() ? "" : " ") + w[i];
    if (std::string(c.zones).empty()) {
      EXPECT_EQ(r.status, 1) << c.line;
      EXPECT_EQ(r.out, "ERROR: no zone's area of use holds the point\n") << c.line;
    } else {
      std::string near;
      for (const auto& line : testing::lines_of(r.err)) {
        EXPECT_TRUE(line.starts_with("korvan: line 1: ")) << line;
        EXPECT_NE(line.find(" lies near the boundary of "), std::string::npos) << line;
        if (!near.empty()) near += ' ';
        near += line.substr(line.size() - 5, 4);
      }
      EXPECT_EQ(r.status, 0) << c.line << r.err;
      EXPECT_EQ(codes, c.zones) << c.line;
      EXPECT_EQ(near, c.near) << c.line;
    }
  }
}

TEST(Filters, EveryBadLineGetsItsErrorLineAndIsNamedWithItsLineNumber) {
  Scratch scratch;
  testing::write_file("points.txt",
                      "# forward points\n"
                      "34.3375 -118.5\n"
                      "north -118.5\n"
                      "\n"
                      "91 -118.5\n"
                      "34:61:00 -118.5\n"
                      "34.3375 -118.5 1e99\n"
                      "-90 -118.5\n"
                      "34.3375 -118.5\n");
  const auto r = run_cli({"forward", "-z", "0405", "points.txt"});
  EXPECT_EQ(r.status, 1);
  const auto out = testing::lines_of(r.out);
  ASSERT_EQ(out.size(), 9u) << r.out;
  EXPECT_EQ(out[0], "# forward points");
  EXPECT_EQ(out[1], out[8]);
  EXPECT_EQ(out[2], "ERROR: not an angle: 'north'");
  EXPECT_EQ(out[3], "");
  EXPECT_EQ(out[4], "ERROR: latitude beyond 90 degrees");
  EXPECT_EQ(out[5], "ERROR: minutes or seconds of 60 or more: '34:61:00'");
  EXPECT_EQ(out[6], "ERROR: the height is not a number: '1e99'");
  EXPECT_EQ(out[7], "ERROR: the result is not finite in zone 0405");  // the south pole
  EXPECT_EQ(r.err,
            "korvan: points.txt: line 3: not an angle: 'north'\n"
            "korvan: points.txt: line 5: latitude beyond 90 degrees\n"
            "korvan: points.txt: line 6: minutes or seconds of 60 or more: '34:61:00'\n"
            "korvan: points.txt: line 7: the height is not a number: '1e99'\n"
            "korvan: points.txt: line 8: the result is not finite in zone 0405\n");

  // Lines are counted in each file anew; a file that cannot be opened is named;
  // a UTF-8 byte-order mark before the first point is passed over.
  testing::write_file("more.txt",
                      "\xEF\xBB\xBF"
                      "34.3375 -118.5\nnorth -118.5\n");
  // A folder was read as an empty file, without a word.
  const auto two = run_cli({"forward", "-z", "0405", "more.txt", "absent.txt", ".", "-"}, "x y\n");
  EXPECT_EQ(two.status, 1);
  EXPECT_EQ(two.err,
            "korvan: more.txt: line 2: not an angle: 'north'\n"
            "korvan: cannot open absent.txt: No such file or directory\n"
            "korvan: cannot open .: Is a directory\n"
            "korvan: line 1: not an angle: 'x'\n");
  EXPECT_EQ(testing::lines_of(two.out).size(), 3u);

  // A file from a CR LF editor: its copied lines once kept their CR, and the
  // output mixed two kinds of line end.
  const auto crlf =
      run_cli({"forward", "-z", "0405"}, "# points\r\n\r\n34.3375 -118.5\r\nnorth 0\r\n");
  EXPECT_EQ(crlf.out,
            "# points\n\n593014.006 1953993.675 0405 -0:17:06.02 0.99994801\n"
            "ERROR: not an angle: 'north'\n");
  EXPECT_EQ(crlf.err, "korvan: line 4: not an angle: 'north'\n");

  const auto inv = run_cli({"inverse", "-z", "0405"},
                           "1800000 2000000\n1800000\n1800000 2000000 9999 0\n"
                           "1800000 2000000 0000 0\n1800000 east\n1e308 1e308\n" +
                               std::string(40, '9') + " 0\nnan inf\n1800000 2000000\n");
  EXPECT_EQ(inv.status, 1);
  const auto lines = testing::lines_of(inv.out);
  ASSERT_EQ(lines.size(), 9u) << inv.out;
  EXPECT_EQ(lines[0], lines[8]);
  EXPECT_EQ(lines[1],
            "ERROR: expected northing, easting, an optional zone code and an optional height");
  EXPECT_EQ(lines[2], "ERROR: unknown or improper zone code 9999");
  EXPECT_EQ(lines[3], "ERROR: unknown or improper zone code 0000");
  EXPECT_EQ(lines[4], "ERROR: northing or easting is not a number");
  EXPECT_EQ(lines[5], "ERROR: northing or easting is not a number");  // no exponents
  EXPECT_EQ(lines[6], "ERROR: the result is not finite");
  EXPECT_EQ(lines[7], "ERROR: northing or easting is not a number");  // once "not finite"
  EXPECT_NE(inv.err.find("korvan: line 3: unknown or improper zone code 9999\n"), std::string::npos)
      << inv.err;
}

TEST(Filters, APointOutsideTheZoneIsConvertedWithAWarning) {
  Scratch scratch;
  const auto r = run_cli({"forward", "-z", "0405"}, "34.3375 -118.5\n\n33.0 -86.0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(testing::lines_of(r.out).size(), 3u);
  EXPECT_EQ(r.err, "korvan: line 3: 33.0000N 86.0000W lies outside the area of CA 5 (0405)\n");
}

TEST(Filters, OutputThatCannotBeWrittenIsNamedAndFailsAndAGoneReaderEndsQuietly) {
  Scratch scratch;
  // /dev/full takes no byte: every write fails as on a full disk.
  const int raw = std::system("echo '34.3375 -118.5' | '" KORVAN_BINARY
                              "' forward -z 0405 >/dev/full 2>full.err");
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_EQ(testing::read_file("full.err"),
            "korvan: the results could not all be written to standard output\n");

  // A reader that goes away (| head -1) once drew the same message and status
  // 1; now the run ends quietly with the status SIGPIPE gives a filter. The
  // output is far above a pipe's buffer, so the reader is gone before the end.
  const int gone =
      std::system("bash -c \"yes '34.3375 -118.5' | head -n 200000 | '" KORVAN_BINARY
                  "' forward -z 0405 2>gone.err | head -n 1 >gone.out; exit \\${PIPESTATUS[2]}\"");
  EXPECT_EQ(WEXITSTATUS(gone), 141);
  EXPECT_EQ(testing::read_file("gone.err"), "");
  EXPECT_EQ(testing::read_file("gone.out"), "593014.006 1953993.675 0405 -0:17:06.02 0.99994801\n");
}

TEST(Filters, CsvHasAHeaderAndDecimalDegrees) {
  Scratch scratch;
  const auto f = run_cli({"forward", "-z", "0405", "--csv"}, "34:20:15N 118:30W 100\n");
  EXPECT_EQ(f.status, 0);
  const auto lines = testing::lines_of(f.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "id,northing,easting,zone,convergence,scale,elevation_factor,combined_factor,"
            "description,error");
  const auto text = run_cli({"forward", "-z", "0405"}, "34:20:15N 118:30W 100\n");
  const auto w = words_of(text.out);
  ASSERT_EQ(w.size(), 7u);
  std::stringstream fields(lines[1]);
  std::vector<std::string> csv;
  for (std::string field; std::getline(fields, field, ',');) csv.push_back(field);
  ASSERT_EQ(csv.size(), 9u);  // and the error, empty: getline gives no last empty field
  EXPECT_EQ(csv[0], "");      // no id
  EXPECT_EQ(csv[1], w[0]);
  EXPECT_EQ(csv[3], "0405");
  EXPECT_NEAR(std::stod(csv[4]) * 3600, arcsec_of(w[3]), 0.005);
  EXPECT_EQ(csv[4].substr(csv[4].find('.') + 1).size(), 9u);

  // With auto every row has the header's fields, however many zones hold the
  // point: a group of seven for each zone of the most that hold one point,
  // between the id and the description and the error.
  const auto automatic =
      run_cli({"forward", "-z", "auto", "--csv"}, "35.8 -119.0\n34.3375 -118.5\n31.0 -91.0\n");
  const auto rows = testing::lines_of(automatic.out);
  ASSERT_EQ(rows.size(), 4u) << automatic.out;
  const auto commas = std::count(rows[0].begin(), rows[0].end(), ',');
  EXPECT_EQ((commas + 1 - 3) % 7, 0) << rows[0];
  EXPECT_GE(commas + 1 - 3, 4 * 7) << rows[0];
  for (const std::string& row : rows) {
    EXPECT_EQ(std::count(row.begin(), row.end(), ','), commas) << row;
  }

  const auto i = run_cli({"inverse", "-z", "0405", "--csv"}, w[0] + " " + w[1] + "\n");
  EXPECT_EQ(i.out.substr(0, i.out.find('\n')),
            "id,latitude,longitude,zone,convergence,scale,elevation_factor,combined_factor,"
            "description,error");
  const std::string row = testing::lines_of(i.out).at(1).substr(1);
  // The grid was rounded to the millimetre: some 1e-8 degrees.
  const auto comma = row.find(',');
  EXPECT_NEAR(std::stod(row.substr(0, comma)), 34 + (20 + 15 / 60.0) / 60, 1e-7) << row;
  EXPECT_NEAR(std::stod(row.substr(comma + 1)), -118.5, 1e-7) << row;
  EXPECT_EQ(row.substr(0, comma).size(), 12u) << row;
}

// Lines that once gave a number without a word, or a result that is no
// point, with exit 0: each is now an error line and exit 1; the good forms
// beside them convert.
TEST(Filters, ALineThatCannotGiveTheRightNumberIsAnError) {
  struct Case {
    const char* command;
    const char* zone;
    const char* line;
    const char* out;  // the output line; an ERROR line fails the run
  };
  static const Case cases[]{
      // A decimal comma was a separator: -118.0 with a height of 5 m, and
      // 34 5 -118 as latitude 34, longitude 5 E, height -118.
      {"forward", "0405", "34.3375 -118,5",
       "ERROR: a comma inside a number (the decimal mark is '.'): '-118,5'"},
      {"forward", "0405", "34,5 -118",
       "ERROR: a comma inside a number (the decimal mark is '.'): '34,5'"},
      {"inverse", "0405", "593014,006 1953993.675",
       "ERROR: a comma inside a number (the decimal mark is '.'): '593014,006'"},
      // Commas between whole fields stay separators.
      {"forward", "0405", "34.3375,-118.5", "593014.006 1953993.675 0405 -0:17:06.02 0.99994801"},
      {"forward", "0405", "34.3375, -118.5", "593014.006 1953993.675 0405 -0:17:06.02 0.99994801"},
      {"inverse", "0405", "593014.006,1953993.675",
       "34:20:15.00000N 118:29:59.99999W 0405 -0:17:06.02 0.99994801"},
      // Two signs were read as the second: -5 m, a northing of -593014.006.
      {"forward", "0405", "34.3375 -118.5 +-5", "ERROR: the height has two signs: '+-5'"},
      {"forward", "0405", "+-34.3375 -118.5", "ERROR: two signs: '+-34.3375'"},
      {"inverse", "0405", "+-593014.006 1953993.675", "ERROR: two signs: '+-593014.006'"},
      // The letter before each triple, as the help shows it, was refused
      // with "two hemisphere letters".
      {"forward", "0405", "N 34 20 15 W 118 30 00",
       "593014.006 1953993.675 0405 -0:17:06.02 0.99994801"},
      {"forward", "0405", "34 20 15 N 118 30 00 W",
       "593014.006 1953993.675 0405 -0:17:06.02 0.99994801"},
      {"forward", "0405", "N 34 20 15 N 118 30 00", "ERROR: two latitudes and no longitude"},
      {"forward", "0405", "34.5 N 118.5 W 5 N", "ERROR: a hemisphere letter out of place: 'N'"},
      // Results that are no point printed with exit 0: a latitude past 90
      // with asterisks, a scale factor of 0 where it is infinite, a
      // convergence past a half turn.
      {"inverse", "5002", "10000000 10000000",
       "ERROR: no position in zone 5002: the latitude is beyond 90 degrees"},
      {"forward", "0405", "90 -118.5",
       "ERROR: no grid point in zone 0405: the scale factor is zero or infinite"},
      {"forward", "3104", "-60 1",
       "ERROR: no grid point in zone 3104: the convergence is beyond 180 degrees"},
      // Seconds that round to 60 printed as 0:34:60.00; they carry into the minutes.
      {"forward", "0405", "34.772359 -116.976630",
       "641613.034 2093670.655 0405 0:35:00.00 0.99992220"},
  };
  Scratch scratch;
  for (const auto& c : cases) {
    const auto r = run_cli({c.command, "-z", c.zone}, std::string(c.line) + "\n");
    EXPECT_EQ(r.out, std::string(c.out) + "\n") << c.line;
    const bool error = std::string_view(c.out).starts_with("ERROR: ");
    EXPECT_EQ(r.status, error ? 1 : 0) << c.line;
    if (error) {
      EXPECT_EQ(r.err, "korvan: line 1: " + std::string(c.out).substr(7) + "\n") << c.line;
    }
  }
}

// A file that fails while it is read once ended the run with exit 0 and no
// word; the files before and after it are still converted.
TEST(Filters, AFileThatCannotBeReadIsNamedWithTheReasonAndFailsTheRun) {
  Scratch scratch;
  testing::write_file("good.txt", "34.3375 -118.5\n");
  const std::string good = "593014.006 1953993.675 0405 -0:17:06.02 0.99994801\n";
  struct Case {
    const char* shell;  // standard input and the files, as the shell gives them
    const char* err;
    int converted;
  };
  static const Case cases[]{
      {"<.", "korvan: standard input: cannot be read: Is a directory\n", 0},
      {"<&-", "korvan: standard input: cannot be read: Bad file descriptor\n", 0},
      // /proc/self/mem fails its first read at offset 0 with EIO.
      {"good.txt /proc/self/mem good.txt",
       "korvan: /proc/self/mem: cannot be read: Input/output error\n", 2},
  };
  for (const auto& c : cases) {
    const std::string command =
        "'" KORVAN_BINARY "' forward -z 0405 " + std::string(c.shell) + " >out.txt 2>err.txt";
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(raw), 1) << c.shell;
    EXPECT_EQ(testing::read_file("err.txt"), c.err) << c.shell;
    std::string want;
    for (int i = 0; i < c.converted; ++i) want += good;
    EXPECT_EQ(testing::read_file("out.txt"), want) << c.shell;
  }
}

// LF, CR LF and a lone CR each end a line; a line past 64 KiB is an error
// line, its rest passed over, and the lines after it are converted. Such a
// line was once held whole (a 1 GB line took 3 GB) or ended the run quietly
// when memory ran out.
TEST(Filters, LinesEndAtLfCrLfOrCrAndAVeryLongLineIsPassedOver) {
  Scratch scratch;
  const std::string point = "34.3375 -118.5";
  const std::string good = "593014.006 1953993.675 0405 -0:17:06.02 0.99994801\n";
  const auto ends =
      run_cli({"forward", "-z", "0405"}, point + "\r" + point + "\r\n# note\r\r" + point);
  EXPECT_EQ(ends.status, 0) << ends.err;
  EXPECT_EQ(ends.out, good + good + "# note\n\n" + good);

  const std::string long_line = std::string(100000, '9') + " -118.5";
  const auto r = run_cli({"forward", "-z", "0405"}, point + "\n" + long_line + "\n" + point + "\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, good + "ERROR: line longer than 65536 bytes\n" + good);
  EXPECT_EQ(r.err, "korvan: line 2: line longer than 65536 bytes\n");
}

// A line of 300 MB under an address-space limit of 400 MB: the run once
// ended after the first line, with exit 0. The address sanitizer reserves
// far more address space than any such limit, so this runs without it.
TEST(Filters, AVeryLongLineIsReadInBoundedMemory) {
  if (testing::under_sanitizer())
    GTEST_SKIP() << "a sanitizer's shadow memory needs more address space";
  Scratch scratch;
  const std::string command =
      "(echo '34.3375 -118.5'; head -c 300000000 /dev/zero | tr '\\0' 9; echo;"
      " for i in 1 2 3 4 5; do echo '34.3375 -118.5'; done) |"
      " (ulimit -v 400000; exec '" KORVAN_BINARY "' forward -z 0405) >out.txt 2>err.txt";
  const int raw = std::system(("bash -c \"" + command + "\"").c_str());
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  const auto lines = testing::lines_of(testing::read_file("out.txt"));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1], "ERROR: line longer than 65536 bytes");
  EXPECT_EQ(lines[6], lines[0]);
  EXPECT_EQ(testing::read_file("err.txt"), "korvan: line 2: line longer than 65536 bytes\n");
}

}  // namespace
}  // namespace korvan
