// The forms of points that other tools read and write, run through the real
// program: point ids and descriptions on a line, CSV as RFC 4180 reads it,
// and GeoJSON as GDAL reads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/cli_process.h"
#include "support/scratch.h"

namespace korvan {
namespace {

using testing::run_cli;
using testing::Scratch;

struct FormCase {
  std::vector<std::string> args;
  const char* in;
  const char* out;
  int status;
};

void expect_cases(const std::vector<FormCase>& cases) {
  Scratch scratch;
  for (const FormCase& c : cases) {
    const auto r = run_cli(c.args, c.in);
    EXPECT_EQ(r.out, c.out) << c.in;
    EXPECT_EQ(r.status, c.status) << c.in << r.err;
  }
}

// A point id or a description was refused as an angle or a height.
TEST(PointForms, IdsComeFirstAndDescriptionsLast) {
  expect_cases({
      {{"forward", "-z", "0405", "--id"},
       "P1 34.3375 -118.5\n",
       "P1 593014.006 1953993.675 0405 -0:17:06.02 0.99994801\n",
       0},
      // The third number is a height; the description is what follows it.
      {{"forward", "-z", "0405"},
       "34.3375 -118.5 100 Fence corner, north\n",
       "593014.006 1953993.675 0405 -0:17:06.02 0.99994801 0.99998430 0.99993232 Fence corner, "
       "north\n",
       0},
      {{"forward", "-z", "0405", "--id"},
       "P4,34 20 15 N 118 30 00 W,5,Pin\n",
       "P4 593014.006 1953993.675 0405 -0:17:06.02 0.99994801 0.99999922 0.99994723 Pin\n",
       0},
      {{"inverse", "--id"},
       "7 593014.006 1953993.675 0405 Iron pin\n",
       "7 34:20:15.00000N 118:29:59.99999W 0405 -0:17:06.02 0.99994801 Iron pin\n",
       0},
      {{"inverse", "-z", "0405"},
       "593014.006 1953993.675 CP\n",
       "34:20:15.00000N 118:29:59.99999W 0405 -0:17:06.02 0.99994801 CP\n",
       0},
      // Still errors: an id without --id, a line whose numbers cannot be
      // read, and a lone hemisphere letter, which is never a description.
      {{"forward", "-z", "0405"}, "P1 34.3375 -118.5\n", "ERROR: not an angle: 'P1'\n", 1},
      {{"forward", "-z", "0405", "--id"}, "P3 x -118.5 gate\n", "ERROR: not an angle: 'x'\n", 1},
      {{"forward", "-z", "0405", "--id"}, "P5\n", "ERROR: expected latitude and longitude\n", 1},
      // A height mistyped with a letter O is no description.
      {{"forward", "-z", "0405"},
       "34.3375 -118.5 10O\n",
       "ERROR: the height is not a number: '10O'\n",
       1},
      {{"forward", "-z", "0405"},
       "34.5 N 118.5 W 5 N\n",
       "ERROR: a hemisphere letter out of place: 'N'\n",
       1},
  });
}

// --csv copied comments, blank lines and ERROR lines between its rows, and
// wrote a description's comma as a separator.
TEST(PointForms, CsvIsOneRfc4180RowPerPointWithItsError) {
  expect_cases({
      {{"forward", "-z", "0405", "--csv", "--id"},
       "# field book 3\nP1 34.3375 -118.5 100 Fence, \"north\"\n\nP2 x y\nP3 34.3375 -118.5\n",
       "id,northing,easting,zone,convergence,scale,elevation_factor,combined_factor,description,"
       "error\n"
       "P1,593014.006,1953993.675,0405,-0.285005948,0.99994801,0.99998430,0.99993232,"
       "\"Fence, \"\"north\"\"\",\n"
       "P2,,,,,,,,,not an angle: 'x'\n"
       "P3,593014.006,1953993.675,0405,-0.285005948,0.99994801,,,,\n",
       1},
      {{"inverse", "-z", "0405", "--csv"},
       "593014.006 1953993.675\n593014,006 1953993.675\n",
       "id,latitude,longitude,zone,convergence,scale,elevation_factor,combined_factor,"
       "description,error\n"
       ",34.337500000,-118.499999998,0405,-0.285005947,0.99994801,,,,\n"
       ",,,,,,,,,\"a comma inside a number (the decimal mark is '.'): '593014,006'\"\n",
       1},
  });
}

// No output loaded in a GIS: the points as a GeoJSON FeatureCollection, a
// failed row left out and told on standard error.
TEST(PointForms, GeoJsonHoldsOneFeaturePerConvertedPoint) {
  expect_cases({
      {{"forward", "-z", "0405", "--geojson", "--id"},
       "# a comment\nP1 34.3375 -118.5 100 Fence \"A\"\nP2 x y\n",
       "{\"type\":\"FeatureCollection\",\"features\":[\n"
       "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[-118.500000000,"
       "34.337500000]},\"properties\":{\"id\":\"P1\",\"description\":\"Fence \\\"A\\\"\","
       "\"zone\":\"0405\",\"zone_label\":\"CA 5 (0405)\",\"northing\":593014.006,"
       "\"easting\":1953993.675,\"convergence\":-0.285005948,\"scale\":0.99994801,"
       "\"elevation_factor\":0.99998430,\"combined_factor\":0.99993232,\"units\":\"m\","
       "\"height\":100.000}}\n"
       "]}\n",
       1},
      // A byte that is no UTF-8 still gives valid JSON.
      {{"inverse", "-z", "0405", "--geojson", "--units", "us-ft"},
       "1945574.5 6410731.3 caf\xe9\n",
       "{\"type\":\"FeatureCollection\",\"features\":[\n"
       "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[-118.499987590,"
       "34.337484614]},\"properties\":{\"description\":\"caf\\ufffd\",\"zone\":\"0405\","
       "\"zone_label\":\"CA 5 (0405)\",\"northing\":1945574.5000,\"easting\":6410731.3000,"
       "\"convergence\":-0.284998874,\"scale\":0.99994801,\"units\":\"us-ft\"}}\n"
       "]}\n",
       0},
      {{"inverse", "-z", "0405", "--geojson"},
       "",
       "{\"type\":\"FeatureCollection\",\"features\":[\n]}\n",
       0},
  });
  Scratch scratch;
  const auto both = run_cli({"forward", "-z", "0405", "--geojson", "--csv"}, "34 -118\n");
  EXPECT_EQ(both.status, 2);
  EXPECT_NE(both.err.find("--geojson and --csv are two forms of output: give one"),
            std::string::npos);
}

// A survey point file (P,N,E,Z,D) was refused at its point number. Z is an
// elevation, carried as written; it is no ellipsoid height for the factors.
TEST(PointForms, PointFilesAreReadAndWrittenInEachOrder) {
  expect_cases({
      {{"forward", "-z", "0405", "--format", "pnezd"},
       "1,34.3375,-118.5,123.45,IP FND\n2,34:20:15N,118:30W,,\"Fence, north\"\n",
       "1,593014.006,1953993.675,123.45,IP FND\n"
       "2,593014.006,1953993.675,,\"Fence, north\"\n",
       0},
      {{"forward", "-z", "0405", "--format", "penzd", "--units", "us-ft"},
       "1,34.3375,-118.5,123.45,IP FND\n",
       "1,6410727.5816,1945580.1179,123.45,IP FND\n",
       0},
      {{"forward", "-z", "0405", "--format", "pnez"},
       "1,34.3375,-118.5,100\n",
       "1,593014.006,1953993.675,100\n",
       0},
      {{"forward", "-z", "0405", "--format", "penz"},
       "1,34.3375,-118.5,100\n",
       "1,1953993.675,593014.006,100\n",
       0},
      {{"inverse", "-z", "0405", "--format", "pnezd"},
       "1,593014.006,1953993.675,123.45,IP FND\n",
       "1,34.337500000,-118.499999998,123.45,IP FND,0405,-0.285005947,0.99994801\n",
       0},
      {{"inverse", "-z", "EPSG:2229", "--format", "penzd"},
       "1,6410727.5816,1945580.1179,123.45,IP FND\n",
       "1,34.337500000,-118.500000000,123.45,IP FND,0405,-0.285005948,0.99994801\n",
       0},
      {{"inverse", "-z", "0405", "--format", "pnez"},
       "1,593014.006,1953993.675,-2.5\n",
       "1,34.337500000,-118.499999998,-2.5,0405,-0.285005947,0.99994801\n",
       0},
      {{"inverse", "-z", "0405", "--format", "penz"},
       "1,1953993.675,593014.006\n",
       "1,34.337500000,-118.499999998,,0405,-0.285005947,0.99994801\n",
       0},
      // A point file to a map: P is the id, Z the elevation, a JSON number
      // even where written "+12.50".
      {{"forward", "-z", "0405", "--format", "pnezd", "--geojson"},
       "1,34.3375,-118.5,+12.50,IP\n",
       "{\"type\":\"FeatureCollection\",\"features\":[\n"
       "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[-118.500000000,"
       "34.337500000]},\"properties\":{\"id\":\"1\",\"description\":\"IP\",\"zone\":\"0405\","
       "\"zone_label\":\"CA 5 (0405)\",\"northing\":593014.006,\"easting\":1953993.675,"
       "\"convergence\":-0.285005948,\"scale\":0.99994801,\"units\":\"m\",\"elevation\":12.50}}\n"
       "]}\n",
       0},
      // A line that fails is left out and named on standard error.
      {{"inverse", "-z", "0405", "--format", "pnezd"},
       "1,593014.006,1953993.675,12x,a\n\"2,593014.006,1953993.675\n3,1\n4,x,1953993.675\n",
       "",
       1},
  });
  Scratch scratch;
  const auto bad = run_cli({"inverse", "-z", "0405", "--format", "pnezd"},
                           "1,593014.006,1953993.675,12x,a\n\"2,593014.006,1953993.675\n3,1\n");
  EXPECT_EQ(bad.err,
            "korvan: line 1: the elevation is not a number: '12x'\n"
            "korvan: line 2: a quote left open\n"
            "korvan: line 3: expected P,N,E,Z,D\n");
  // A point file of a run is in one zone.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"inverse", "--format", "pnezd"},
        {"forward", "-z", "auto", "--format", "pnezd"},
        {"forward", "-z", "0405,0406", "--format", "pnezd"}}) {
    const auto r = run_cli(args, "1,34,-118\n");
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_NE(r.err.find("--format needs one zone code in -z"), std::string::npos) << r.err;
  }
}

// A CSV header (id,lat,lon) was refused as "not an angle: 'lat'".
TEST(PointForms, CsvWithAHeaderIsReadByItsColumnNames) {
  expect_cases({
      // Names in any case and order, quoted fields, a column passed over.
      {{"forward", "-z", "0405"},
       "# survey\nNotes,Description,LONG,Lat,Point,Height\nx,\"Fence, \"\"NE\"\"\",-118.5,34.3375,"
       "P1,100\n,,118:30W,34:20:15N,\"P 2\",\n",
       "# survey\n"
       "P1 593014.006 1953993.675 0405 -0:17:06.02 0.99994801 0.99998430 0.99993232 Fence, \"NE\"\n"
       "P 2 593014.006 1953993.675 0405 -0:17:06.02 0.99994801\n",
       0},
      {{"forward", "-z", "0405", "--csv"},
       "id,latitude,longitude,h\nP1,34.3375,-118.5\nP2,34.3375\n\"P3,34,-118\n",
       "id,northing,easting,zone,convergence,scale,elevation_factor,combined_factor,description,"
       "error\n"
       "P1,593014.006,1953993.675,0405,-0.285005948,0.99994801,,,,\n"
       "P2,,,,,,,,,expected latitude and longitude\n"
       ",,,,,,,,,a quote left open\n",
       1},
      {{"inverse", "-z", "0405"},
       "name,north,east,desc\nA,593014.006,1953993.675,CP\n",
       "A 34:20:15.00000N 118:29:59.99999W 0405 -0:17:06.02 0.99994801 CP\n",
       0},
      {{"inverse", "-z", "0405", "--geojson"},
       "NAME,NORTHING,EASTING\nA,593014.006,1953993.675\n",
       "{\"type\":\"FeatureCollection\",\"features\":[\n"
       "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[-118.499999998,"
       "34.337500000]},\"properties\":{\"id\":\"A\",\"zone\":\"0405\",\"zone_label\":"
       "\"CA 5 (0405)\",\"northing\":593014.006,\"easting\":1953993.675,\"convergence\":"
       "-0.285005947,\"scale\":0.99994801,\"units\":\"m\"}}\n"
       "]}\n",
       0},
      // A first line that names no coordinate pair of the command is no header.
      {{"inverse", "-z", "0405"},
       "id,lat,lon\n",
       "ERROR: northing or easting is not a number\n",
       1},
  });
}

// The factors need the ellipsoid height h; a surveyor has the orthometric
// height H and the geoid height N. Each line with H and N gives what its h =
// H + N gives as an ellipsoid height.
TEST(PointForms, OrthometricHeightsGiveTheFactorsOfTheirEllipsoidHeight) {
  Scratch scratch;
  const auto ellipsoid = run_cli({"forward", "-z", "0405"}, "34.3375 -118.5 100\n").out;
  ASSERT_EQ(ellipsoid,
            "593014.006 1953993.675 0405 -0:17:06.02 0.99994801 0.99998430 0.99993232\n");
  struct Case {
    std::vector<std::string> args;
    const char* in;
    std::string out;
    int status;
  };
  const Case cases[]{
      {{"--orthometric"}, "34.3375 -118.5 132.5 -32.5\n", ellipsoid, 0},
      {{"--orthometric"}, "34 20 15 N 118 30 00 W 132.5,-32.5\n", ellipsoid, 0},
      {{"--orthometric", "--id"},
       "P1 34.3375 -118.5 132.5 -32.5 BM\n",
       "P1 " + ellipsoid.substr(0, ellipsoid.size() - 1) + " BM\n",
       0},
      {{}, "id,lat,lon,H,N\n,34.3375,-118.5,132.5,-32.5\n", ellipsoid, 0},
      {{}, "lat,lon,Elevation,GEOID\n34.3375,-118.5,132.5,-32.5\n", ellipsoid, 0},
      // Without its N, H would be taken for h without a word.
      {{"--orthometric"},
       "34.3375 -118.5 132.5\n",
       "ERROR: the geoid height N is missing after the orthometric height '132.5'\n",
       1},
      {{"--orthometric"},
       "34.3375 -118.5 132.5 +-3\n",
       "ERROR: the geoid height has two signs: '+-3'\n",
       1},
      {{},
       "lat,lon,H,N\n34.3375,-118.5,132.5,\n",
       "ERROR: the orthometric height H and the geoid height N go together\n",
       1},
      // Without --orthometric a fourth number is still no part of a point.
      {{}, "34.3375 -118.5 132.5 -32.5\n", "ERROR: expected latitude and longitude\n", 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"forward", "-z", "0405"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = run_cli(args, c.in);
    EXPECT_EQ(r.out, c.out) << c.in;
    EXPECT_EQ(r.status, c.status) << c.in << r.err;
  }
}

TEST(PointForms, GeoJsonLoadsInGdal) {
  if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed: GeoJSON not read back";
  }
  Scratch scratch;
  const auto r = run_cli({"forward", "-z", "0405,0406", "--geojson", "--id"},
                         "P1 34.3375 -118.5 100 Fence, \"north\"\nP2 34:20:15N 118:30W\n");
  ASSERT_EQ(r.status, 0) << r.err;
  testing::write_file("points.geojson", r.out);
  ASSERT_EQ(std::system("ogrinfo -ro -al points.geojson >ogr.out 2>ogr.err"), 0)
      << testing::read_file("ogr.err");
  const std::string ogr = testing::read_file("ogr.out");
  for (const char* want : {
           "Feature Count: 2",
           "id (String) = P1",
           "description (String) = Fence, \"north\"",
           "zone_label (String) = CA 5 (0405)",
           "northing (Real) = 593014.006",
           "easting_2 (Real) = 1792953.746",
           "height (Real) = 100",
           "id (String) = P2",
           "POINT (-118.5 34.3375)",
       }) {
    EXPECT_NE(ogr.find(want), std::string::npos) << want << "\n" << ogr;
  }
}

}  // namespace
}  // namespace korvan
