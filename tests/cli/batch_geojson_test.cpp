// korvan batch forward|inverse --geojson FILE, run as the real program: the
// file is read back by Python's json module (and by GDAL's ogrinfo where it
// is installed), each feature's position agrees with its station's line in
// the listing, a station not converted is left out, and the file is an
// output like the others, refused where it exists unless --force.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch_fixture.h"
#include "cli/cli_process.h"
#include "support/program.h"

namespace korvan {
namespace {

using testing::read_file;
using testing::run_cli;
using testing::Scratch;
using testing::write_file;
using testing::batch::copy_fixtures;

// A feature as the json module reads it back.
struct Feature {
  std::string name;
  double lon = 0;
  double lat = 0;
  std::string northing;  // as written, 3 decimals in metres
  std::string easting;
  std::string rest;  // serial, zone, units and elevation, each "-" where absent
};

// Parses the file with Python's json module, which refuses anything but
// JSON, and gives its features; a file that does not parse fails the test.
std::vector<Feature> features_of(const std::string& file) {
  const std::string script =
      "import json, sys\n"
      "c = json.load(open(sys.argv[1], encoding='utf-8'))\n"
      "assert c['type'] == 'FeatureCollection'\n"
      "for f in c['features']:\n"
      "    assert f['type'] == 'Feature' and f['geometry']['type'] == 'Point'\n"
      "    p = f['properties']\n"
      "    lon, lat = f['geometry']['coordinates']\n"
      "    print(p['name'], repr(lon), repr(lat), '%.3f' % p['northing'], '%.3f' % p['easting'],\n"
      "          p.get('serial', '-'), p['zone'], p['zone_label'], p['units'],\n"
      "          p.get('elevation', '-'), sep='\\t')\n";
  write_file("read.py", script);
  const int status = std::system(("python3 read.py " + file + " >features.txt 2>read.err").c_str());
  EXPECT_EQ(status, 0) << read_file("read.err");
  std::vector<Feature> features;
  std::istringstream lines(read_file("features.txt"));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    Feature f;
    std::string lon;
    std::string lat;
    std::getline(fields, f.name, '\t');
    std::getline(fields, lon, '\t');
    std::getline(fields, lat, '\t');
    std::getline(fields, f.northing, '\t');
    std::getline(fields, f.easting, '\t');
    std::getline(fields, f.rest);
    f.lon = std::stod(lon);
    f.lat = std::stod(lat);
    features.push_back(f);
  }
  return features;
}

std::vector<std::string> tokens_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> tokens;
  for (std::string token; in >> token;) tokens.push_back(token);
  return tokens;
}

double degrees_of(const std::vector<std::string>& dms, std::size_t at) {
  return std::stod(dms[at]) + std::stod(dms[at + 1]) / 60 + std::stod(dms[at + 2]) / 3600;
}

// The feature's position is its station's in the listing: the line that
// shows its northing and easting shows latitude and longitude (west) as
// D M S.SSSSS, before them in a forward listing, after them in an inverse
// one. Half the last second digit is 0.14 mm; the file has 9 decimals of a
// degree, 0.1 mm.
void expect_listed(const Feature& f, const std::string& listing, bool forward) {
  constexpr double kTolerance = 0.5e-5 / 3600 + 0.6e-9;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> t = tokens_of(line);
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
      if (t[i] != f.northing || t[i + 1] != f.easting) continue;
      const std::size_t dms = forward ? i - 6 : i + 2;
      ASSERT_TRUE(forward ? i >= 6 : i + 8 <= t.size()) << line;
      EXPECT_NEAR(f.lat, degrees_of(t, dms), kTolerance) << f.name << "\n" << line;
      EXPECT_NEAR(-f.lon, degrees_of(t, dms + 3), kTolerance) << f.name << "\n" << line;
      EXPECT_NE(line.find(f.name), std::string::npos) << f.name << "\n" << line;
      return;
    }
  }
  ADD_FAILURE() << f.name << ": no listing line shows " << f.northing << ' ' << f.easting;
}

std::vector<std::string> names_of(const std::vector<Feature>& features) {
  std::vector<std::string> names;
  for (const Feature& f : features) names.push_back(f.name);
  return names;
}

TEST(BatchGeoJson, ForwardWritesEachStationConvertedAsTheListingShowsIt) {
  Scratch scratch;
  copy_fixtures({"forward.dat"});
  const auto r = run_cli({"batch", "forward", "forward.dat", "-z", "0404,2702", "-l", "run.lis",
                          "--geojson", "run.geojson"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto features = features_of("run.geojson");
  ASSERT_EQ(features.size(), 7U);
  EXPECT_EQ(features[0].name, "OWENS RIVER 1");
  EXPECT_EQ(features[0].rest, "11\t0404\tCA 4 (0404)\tm\t123.55");
  for (const Feature& f : features) expect_listed(f, read_file("run.lis"), true);
  // The second zone's grid is that of the listing's next line.
  EXPECT_NE(read_file("run.geojson")
                .find("\"zone_2\":\"2702\",\"zone_label_2\":\"NV C (2702)\","
                      "\"northing_2\":6269900.746,\"easting_2\":362929.367"),
            std::string::npos)
      << read_file("run.geojson");
}

TEST(BatchGeoJson, InverseWritesTheConvertedRecordsPositionsAndLeavesTheOthersOut) {
  Scratch scratch;
  copy_fixtures({"inverse.dat"});
  const auto r = run_cli({"batch", "inverse", "inverse.dat", "-o", "run.out", "-l", "run.lis",
                          "--geojson=run.geojson"});
  // Two *81* records name zones that convert nothing: kept unchanged, no feature.
  EXPECT_EQ(r.status, 1) << r.err;
  const auto features = features_of("run.geojson");
  EXPECT_EQ(names_of(features), (std::vector<std::string>{"MAZOURKA", "WAUCOBA", "PAPOOSE FLAT",
                                                          "SAGEHEN", "BLACK CANYON"}));
  for (const Feature& f : features) expect_listed(f, read_file("run.lis"), false);
  ASSERT_FALSE(features.empty());
  EXPECT_EQ(features[0].rest, "21\t0404\tCA 4 (0404)\tm\t123.45");
  // Records ended by a lone CR are the same records, and give the same file.
  std::string text = read_file("inverse.dat");
  std::replace(text.begin(), text.end(), '\n', '\r');
  write_file("cr.dat", text);
  run_cli({"batch", "inverse", "cr.dat", "-o", "cr.out", "--geojson", "cr.geojson"});
  EXPECT_EQ(read_file("cr.geojson"), read_file("run.geojson"));
}

// A faulty position ends a forward run: the stations before it are the file's.
TEST(BatchGeoJson, AForwardRunThatEndsEarlyHasTheStationsBeforeTheFault) {
  Scratch scratch;
  const auto record = [](std::string_view serial, std::string_view name, std::string_view at) {
    std::string r(80, ' ');
    r.replace(6, 4, "*80*").replace(10, serial.size(), serial).replace(14, name.size(), name);
    return r.replace(44, at.size(), at) + "\n";
  };
  write_file("in.dat", record(" 31", "FIRST", "36123372538N118441024320W") +
                           record(" 33", "THIRD", "363000X0000N119000000000W") +
                           record(" 35", "LAST", "35554290911N119454983817W"));
  const auto r = run_cli(
      {"batch", "forward", "in.dat", "-z", "0404", "-l", "run.lis", "--geojson", "run.geojson"});
  EXPECT_EQ(r.status, 1) << r.err;
  const auto features = features_of("run.geojson");
  EXPECT_EQ(names_of(features), std::vector<std::string>{"FIRST"});
  ASSERT_EQ(features.size(), 1U);
  EXPECT_EQ(features[0].rest, "31\t0404\tCA 4 (0404)\tm\t-");
  expect_listed(features[0], read_file("run.lis"), true);
}

TEST(BatchGeoJson, AnExistingFileIsWrittenOverOnlyWithForce) {
  Scratch scratch;
  copy_fixtures({"forward.dat"});
  write_file("run.geojson", "kept\n");
  const std::vector<std::string> args{"batch", "forward", "forward.dat", "-z",         "0404",
                                      "-l",    "run.lis", "--geojson",   "run.geojson"};
  const auto refused = run_cli(args);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "korvan: run.geojson exists; --force writes over it\n");
  EXPECT_EQ(read_file("run.geojson"), "kept\n");
  EXPECT_FALSE(std::filesystem::exists("run.lis"));
  // The input and another output are no name for it either.
  for (const char* name : {"forward.dat", "run.lis"}) {
    std::vector<std::string> same = args;
    same.back() = name;
    same.emplace_back("--force");
    EXPECT_EQ(run_cli(same).status, 1) << name;
  }
  std::vector<std::string> forced = args;
  forced.emplace_back("--force");
  const auto r = run_cli(forced);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(features_of("run.geojson").size(), 7U);
}

TEST(BatchGeoJson, LoadsInGdal) {
  if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed: GeoJSON not read back";
  }
  Scratch scratch;
  copy_fixtures({"inverse.dat"});
  const auto r =
      run_cli({"batch", "inverse", "inverse.dat", "-o", "run.out", "--geojson", "run.geojson"});
  EXPECT_EQ(r.status, 1) << r.err;
  ASSERT_EQ(std::system("ogrinfo -ro -al run.geojson >ogr.out 2>ogr.err"), 0)
      << read_file("ogr.err");
  const std::string ogr = read_file("ogr.out");
  for (const char* want : {"Feature Count: 5", "name (String) = MAZOURKA", "serial (Integer) = 21",
                           "zone_label (String) = NV C (2702)", "northing (Real) = 629921.297",
                           "POINT (-117.999997625 36.500001211)"}) {
    EXPECT_NE(ogr.find(want), std::string::npos) << want << "\n" << ogr;
  }
}

}  // namespace
}  // namespace korvan
