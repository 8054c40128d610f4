// What the command line takes as a request and how it reads the lines of a
// filter, where a quiet change would give a user a wrong zone, a wrong
// hemisphere or a success that was none: the options and their end, the
// letters that place a latitude, the edges of a zone's area, the zones
// auto finds, an inverse longitude past 180 degrees, and the files a run reads.
#include <gtest/gtest.h>

#include <algorithm>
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

const std::string kCa5Line = "593014.006 1953993.675 0405 -0:17:06.02 0.99994801\n";

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> all;
  for (std::string w; in >> w;) all.push_back(w);
  return all;
}

TEST(Requests, ZoneCodesThatNameNoZoneOrTwoUnitsAreRefused) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[]{
      // EPSG code 0 once fell through to the first zone of the table.
      {{"forward", "-z", "EPSG:0"}, "EPSG:0 is not a NAD 83 state plane zone"},
      {{"inverse", "-z", "EPSG:0"}, "EPSG:0 is not a NAD 83 state plane zone"},
      // CA 5 in metres and CA 4 in US feet: one unit must hold for the line.
      {{"forward", "-z", "EPSG:26945,EPSG:2228"}, "the EPSG codes name different units"},
      {{"forward", "-z", "EPSG:2229,EPSG:26944"}, "the EPSG codes name different units"},
  };
  Scratch scratch;
  for (const Case& c : cases) {
    const auto r = run_cli(c.args, "34.3375 -118.5\n");
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.out, "") << c.message;
    EXPECT_TRUE(r.err.starts_with(std::string("korvan: ") + c.message + "\n")) << r.err;
  }
  // Two codes of the same unit are one request.
  const auto same = run_cli({"forward", "-z", "EPSG:26945,EPSG:26944"}, "35.8 -119.0\n");
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(words(same.out).size(), 10u) << same.out;
}

TEST(Requests, TwoDashesEndTheOptions) {
  Scratch scratch;
  testing::write_file("-x", "34.3375 -118.5\n");
  testing::write_file("--units", "34.3375 -118.5\n");
  const auto named = run_cli({"forward", "-z", "0405", "--", "-x", "--units"});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.out, kCa5Line + kCa5Line);
  EXPECT_EQ(named.err, "");
  // Without them, -x is an option the command does not know.
  const auto option = run_cli({"forward", "-z", "0405", "-x"});
  EXPECT_EQ(option.status, 2);
  EXPECT_TRUE(option.err.starts_with("korvan: unknown option '-x'\n")) << option.err;
}

// A letter N or S says which number is the latitude, and a letter standing
// alone belongs to the number or triple before it.
TEST(Requests, HemisphereLettersPlaceTheLatitude) {
  static const char* const same_point[]{
      "34.3375 -118.5",
      "-118.5 34.3375N",  // the latitude second: the letter says so
      "118.5W 34.3375N",
      "34.3375 N -118.5",  // a lone letter joins the number before it
      "34.3375 N 118.5 W",
      "34 20 15 N 118 30 00 W",  // and the triple before it
      "34 20 15 N -118 30 00",
  };
  Scratch scratch;
  for (const char* line : same_point) {
    const auto r = run_cli({"forward", "-z", "0405"}, std::string(line) + "\n");
    EXPECT_EQ(r.status, 0) << line << ": " << r.err;
    EXPECT_EQ(r.out, kCa5Line) << line;
  }
  // The letter is what places it: without one the first number is the latitude.
  const auto unlettered = run_cli({"forward", "-z", "0405"}, "-118.5 34.3375\n");
  EXPECT_EQ(unlettered.status, 1);
  EXPECT_EQ(unlettered.out, "ERROR: latitude beyond 90 degrees\n");
}

// The bounds of a zone's area of use belong to it: a point on the north,
// east, south or west edge is inside, with no warning and found by auto.
TEST(Requests, TheEdgesOfAZonesAreaAreInside) {
  struct Case {
    const char* line;
    bool inside;
  };
  // CA 5 holds 32.76..35.81 N, 121.42..114.12 W.
  static const Case cases[]{
      {"35.81 -118.0", true},    {"34.0 -114.12", true},    {"32.76 -118.0", true},
      {"34.0 -121.42", true},    {"35.81 -114.12", true},  // the north-east corner
      {"35.8101 -118.0", false}, {"34.0 -114.1199", false},
  };
  Scratch scratch;
  for (const Case& c : cases) {
    const auto r = run_cli({"forward", "-z", "0405"}, std::string(c.line) + "\n");
    EXPECT_EQ(r.status, 0) << c.line;
    EXPECT_EQ(r.err.find("lies outside the area of CA 5 (0405)") == std::string::npos, c.inside)
        << c.line << ": " << r.err;
    const auto found = run_cli({"forward", "-z", "auto"}, std::string(c.line) + "\n");
    const auto w = words(found.out);
    bool listed = false;
    for (std::size_t i = 2; i < w.size(); i += 5) listed = listed || w[i] == "0405";
    EXPECT_EQ(listed, c.inside) << c.line << ": " << found.out;
  }
}

// auto gives every zone whose area holds the point, in code order: here
// the three Louisiana zones, each with its own numbers.
TEST(Requests, AutoFindsEveryCandidateInCodeOrder) {
  Scratch scratch;
  const auto r = run_cli({"forward", "-z", "auto"}, "31.0 -92.0\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const auto w = words(r.out);
  std::vector<std::string> codes;
  for (std::size_t i = 2; i < w.size(); i += 5) codes.push_back(w[i]);
  const std::vector<std::string> louisiana{"1701", "1702", "1703"};
  std::vector<std::string> found;
  for (const std::string& code : codes) {
    if (code.starts_with("17")) found.push_back(code);
  }
  EXPECT_EQ(found, louisiana) << r.out;
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end())) << r.out;
  for (const std::string& code : louisiana) {
    const auto alone = run_cli({"forward", "-z", code}, "31.0 -92.0\n");
    EXPECT_NE(r.out.find(alone.out.substr(0, alone.out.size() - 1)), std::string::npos)
        << code << ": " << alone.out;
  }
}

TEST(Requests, InverseLinesNamingAZoneWithoutConstantsOrPast180Degrees) {
  Scratch scratch;
  // Zone 5300 (American Samoa) is in the table but has no constants.
  const auto samoa = run_cli({"inverse"}, "1800000 2000000 5300\n");
  EXPECT_EQ(samoa.status, 1);
  EXPECT_EQ(samoa.out, "ERROR: zone 5300 has no constants\n");
  EXPECT_EQ(samoa.err, "korvan: line 1: zone 5300 has no constants\n");
  // Alaska 10 reaches west past the 180th meridian: the longitude is told
  // east, within 180 degrees, and converts back to the same grid.
  const auto aleutian = run_cli({"inverse", "-z", "5010"}, "141806.863 451734.230\n");
  EXPECT_EQ(aleutian.status, 0) << aleutian.err;
  const auto w = words(aleutian.out);
  ASSERT_EQ(w.size(), 5u) << aleutian.out;
  EXPECT_EQ(w[1], "176:00:00.00000E");
  const auto back = run_cli({"forward", "-z", "5010"}, w[0] + " " + w[1] + "\n");
  EXPECT_TRUE(back.out.starts_with("141806.863 451734.230 5010")) << back.out;
}

// A file that cannot be opened fails the run, and the files around it are
// still converted, each in its place.
TEST(Requests, AFileThatCannotBeOpenedAmongGoodOnesFailsTheRun) {
  Scratch scratch;
  testing::write_file("one.txt", "34.3375 -118.5\n");
  testing::write_file("two.txt", "# two\n34.3375 -118.5\n");
  for (const char* command : {"forward", "inverse"}) {
    SCOPED_TRACE(command);
    const bool forward = std::string(command) == "forward";
    if (!forward) {
      testing::write_file("one.txt", "593014.006 1953993.675\n");
      testing::write_file("two.txt", "# two\n593014.006 1953993.675\n");
    }
    const auto r = run_cli({command, "-z", "0405", "one.txt", "absent.txt", "two.txt"});
    EXPECT_EQ(r.status, 1);
    // One line on standard error, naming the file and the reason.
    EXPECT_EQ(testing::lines_of(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find("absent.txt"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
    const auto lines = testing::lines_of(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[1], "# two");
    EXPECT_EQ(lines[0], lines[2]);
    EXPECT_TRUE(lines[0].starts_with(forward ? "593014.006 1953993.675 0405"
                                             : "34:20:15.00000N 118:29:59.99999W 0405"))
        << lines[0];
  }
}

}  // namespace
}  // namespace korvan
