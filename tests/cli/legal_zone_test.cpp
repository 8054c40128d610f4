// The legal zone of a point, as korvan zones --at and forward -z auto tell
// it: the zone whose counties (EPSG's county lists drawn with the Census
// Bureau's county lines) hold the point, against the state plane zone each
// county is legally in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_process.h"
#include "support/scratch.h"
#include "support/texts.h"

namespace korvan {
namespace {

using testing::run_cli;
using testing::Scratch;

struct Place {
  const char* lat;
  const char* lon;
  const char* zone;  // "0502 CO C": the line korvan zones --at writes
  const char* why;
};

// Places well inside their counties, at least 5 km from any zone's line.
constexpr Place kPlaces[]{
    {"39.74", "-104.99", "0502 CO C", "Denver: code order gave CO North first"},
    {"40.015", "-105.27", "0501 CO N", "Boulder"},
    {"38.25", "-104.61", "0503 CO S", "Pueblo"},
    {"40.78", "-73.96", "3104 NY L", "Manhattan, New York County in the state New York"},
    {"42.65", "-73.76", "3101 NY E", "Albany"},
    {"43.05", "-76.15", "3102 NY C", "Syracuse, Onondaga"},
    {"42.89", "-78.88", "3103 NY W", "Buffalo, Erie"},
    {"40.59", "-122.39", "0401 CA 1", "Redding, Shasta"},
    {"37.77", "-122.42", "0403 CA 3", "San Francisco"},
    {"36.74", "-119.78", "0404 CA 4", "Fresno"},
    {"32.72", "-117.16", "0406 CA 6", "San Diego"},
    {"25.77", "-80.19", "0901 FL E", "Miami: Miami-Dade is Dade in EPSG's list"},
    {"27.95", "-82.46", "0902 FL W", "Tampa, Hillsborough"},
    {"30.44", "-84.28", "0903 FL N", "Tallahassee, Leon"},
    {"29.76", "-95.37", "4204 TXSC", "Houston, Harris"},
    {"32.78", "-96.80", "4202 TXNC", "Dallas"},
    {"30.27", "-97.74", "4203 TX C", "Austin, Travis"},
    {"47.61", "-122.33", "4601 WA N", "Seattle: King, and not King of another name"},
    {"47.04", "-122.90", "4602 WA S", "Olympia, Thurston"},
    {"37.69", "-77.01", "4502 VA S", "King William, whose name holds King"},
    {"38.27", "-77.18", "4501 VA N", "King George, whose name holds King"},
    {"37.54", "-77.44", "4502 VA S", "Richmond city: placed by the counties around it"},
    {"37.96", "-76.76", "4502 VA S", "Warsaw: Richmond County, not the city of that name"},
    {"38.60", "-90.45", "2401 MO E", "St. Louis County, not the city of that name"},
    {"39.93", "-105.07", "0501 CO N", "Broomfield, newer than EPSG's list: by its neighbours"},
    {"38.25", "-85.76", "1601 KY N", "Louisville, Jefferson; the single zone 1600 after it"},
    {"48.32", "-102.39", "3301 ND N", "Stanley, Mountrail: misspelt Mountrial in EPSG's list"},
    {"43.03", "-102.55", "4002 SD S", "Pine Ridge, Oglala Lakota: Shannon in EPSG's list"},
    {"32.31", "-106.78", "3002 NM C", "Las Cruces, Dona Ana: the Census spells it with a tilde"},
    {"39.29", "-76.61", "1900 MD", "Baltimore: a state of one zone is that zone"},
    {"38.90", "-77.02", "1900 MD", "Washington: the District uses Maryland's zone"},
    {"61.2", "-149.9", "5004 AK 4", "Anchorage: no county lines, the meridians of its box"},
    {"21.3", "-157.85", "5103 HI 3", "Honolulu: no county lines, the box of Oahu"},
    {"18.34", "-64.93", "5200 PRVI", "Charlotte Amalie: the Virgin Islands of zone 5200"},
    {"13.47N", "144.75E", "5400 GU", "Hagatna: Guam, which EPSG lacks, whole"},
};

TEST(LegalZone, ZonesAtNamesTheZoneWhoseCountiesHoldThePlace) {
  Scratch scratch;
  for (const Place& p : kPlaces) {
    const auto r = run_cli({"zones", "--at", p.lat, p.lon});
    EXPECT_EQ(r.status, 0) << p.why << '\n' << r.err;
    EXPECT_EQ(r.out, std::string(p.zone) + "\n") << p.why;
    EXPECT_EQ(r.err, "") << p.why;
  }
}

// The zone forward -z auto gives first is the zone of zones --at.
TEST(LegalZone, AutoGivesTheSameZoneFirst) {
  Scratch scratch;
  std::string input, want;
  for (const Place& p : kPlaces) {
    input += std::string(p.lat) + ' ' + p.lon + '\n';
    want += std::string(p.zone).substr(0, 4) + '\n';
  }
  const auto r = run_cli({"forward", "-z", "auto"}, input);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string first;
  for (const auto& line : testing::lines_of(r.out))
    first += line.substr(line.find(' ', line.find(' ') + 1) + 1, 4) + '\n';
  EXPECT_EQ(first, want);
}

// Pairs of points some 5 km either side of a line between two zones.
TEST(LegalZone, EitherSideOfALineBetweenZones) {
  struct Side {
    const char* lat;
    const char* lon;
    const char* zone;
    const char* why;
  };
  static constexpr Side sides[]{
      {"38.65", "-99.3", "1502 KS S", "Rush County, south of the Ellis line at 38.70 N"},
      {"38.75", "-99.3", "1501 KS N", "Ellis County, north of it"},
      // Grant County, Washington, is split by the parallel of about 47 30' N.
      {"47.45", "-119.5", "4602 WA S", "Grant County south of 47 30' N"},
      {"47.55", "-119.5", "4601 WA N", "Grant County north of 47 30' N"},
  };
  Scratch scratch;
  for (const Side& s : sides) {
    const auto r = run_cli({"zones", "--at", s.lat, s.lon});
    EXPECT_EQ(r.status, 0) << s.why;
    EXPECT_EQ(r.out, std::string(s.zone) + "\n") << s.why;
    EXPECT_EQ(r.err, "") << s.why;
  }
}

// Within the data's resolution of a line, the zone across it is told as near.
TEST(LegalZone, ANearLineIsToldOnStandardError) {
  struct Near {
    std::vector<std::string> args;
    std::string out;
    std::string err;
  };
  const Near cases[]{
      // A kilometre north of the Ellis-Rush line.
      {{"zones", "--at", "38.707", "-99.3"},
       "1501 KS N\n",
       "korvan: the point lies near the boundary of KS S (1502)\n"},
      // Half a kilometre south of Grant County's parallel.
      {{"zones", "--at", "47.495", "-119.5"},
       "4602 WA S\n",
       "korvan: the point lies near the boundary of WA N (4601)\n"},
      // Mid-Atlantic: no zone at all.
      {{"zones", "--at", "45.0", "-30.0"}, "", "korvan: no zone holds the point\n"},
  };
  Scratch scratch;
  for (const Near& c : cases) {
    const auto r = run_cli(c.args);
    EXPECT_EQ(r.status, c.out.empty() ? 1 : 0) << c.args[2];
    EXPECT_EQ(r.out, c.out) << c.args[2];
    EXPECT_EQ(r.err, c.err) << c.args[2];
  }
}

TEST(LegalZone, ZonesAtRefusesWhatIsNoPoint) {
  Scratch scratch;
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"zones", "--at"},
                                             {"zones", "--at", "39.7"},
                                             {"zones", "--at", "39.7", "west"},
                                             {"zones", "--at", "39.7", "-104.9", "12"}}) {
    const auto r = run_cli(args);
    EXPECT_EQ(r.status, 2) << args.size();
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
              "korvan: zones --at takes a latitude and a longitude")
        << args.size();
  }
}

}  // namespace
}  // namespace korvan
