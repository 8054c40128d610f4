// Forward results on the screen and the listing: columns, elevation and
// geoid texts, page breaks, page headers and the explanation page.
#include "report/formgp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>

#include "layout/layout.h"
#include "records/columns.h"
#include "records/field_records.h"
#include "records/geoid.h"
#include "report/drivers.h"
#include "report/report.h"

namespace korvan {
namespace {

using testing::at;
using testing::line_kinds;
using testing::lines;
using testing::page_header;
using testing::record;
using testing::same_line;
using testing::same_lines;

std::string text_of(const std::array<char, 20>& buff) {
  std::string text;
  for (char c : buff) {
    text += c;
    if (c == '$') break;
  }
  return text;
}

// The text that chgdec builds, up to and including its end mark.
TEST(Chgdec, RoundsHalfAwayFromZeroRightAligned) {
  struct Case {
    int w, d;
    double x;
    std::string_view want;
  };
  static constexpr Case cases[]{
      {7, 2, 123.55, " 123.55$"},    {6, 1, 123.55, " 123.6$"}, {5, 0, 123.55, " 124.$"},
      {6, 1, -12.35, " -12.4$"},     {6, 1, 12.25, "  12.3$"},  {5, 0, 0.5, "   1.$"},
      {5, 0, -0.5, "  -1.$"},        {7, 2, 0.0, "   0.00$"},   {7, 2, 9999.99, "9999.99$"},
      {7, 2, -0.004, "  -0.00$"},  // a sign with zero digits, as the digits are cut after rounding
      {7, 2, -1234.5, "-1234.50$"},                         // needs 8 columns: the text grows
      {5, 0, -999.5, "-1000.$"},     {2, 0, 5.0, "  5.$"},  // widths of 3 or less become 4
      {7, 2, 1e12, "************$"},  // past (F20.10): asterisks, as wide as the digits
  };
  for (const Case& c : cases) {
    std::array<char, 20> buff{};
    chgdec(c.w, c.d, c.x, buff);
    EXPECT_EQ(text_of(buff), c.want) << c.w << "," << c.d << " " << c.x;
  }
}

// chgdec by the other route: the sum written by (F20.10) into 20 columns,
// then cut by columns, the point of the text in column 10.
std::array<char, 20> chgdec_through_f20(int w, int d, double x) {
  static const Layout kFixed("(F20.10)");
  d = std::abs(std::clamp(d, -99, 99));
  int width = std::clamp(w, 4, 15);
  const int d2 = std::min(d, width - 1);
  double power = 1.0;
  for (int i = 0; i < d + 1; ++i) power *= 10.0;
  const double r = 5.0 * (1.0 / power);
  std::string ib(20, ' ');
  write_text(ib, kFixed, {x < 0 ? -(std::fabs(x) + r) : std::fabs(x) + r});
  std::array<char, 20> buff{};
  std::fill_n(buff.begin(), 16, ' ');
  const auto at = [&buff](int j, char c) {
    if (j >= 1 && j <= 20) buff[static_cast<std::size_t>(j - 1)] = c;
  };
  const int first = static_cast<int>(std::min<std::size_t>(ib.find_first_not_of(' '), 10)) + 1;
  width = std::max(width, 11 - first + d2);
  const int offset = std::max(10 - (width - d2), 0);
  int point = 0;
  for (int j = 1; j <= width + 1; ++j) {
    at(j, ib[static_cast<std::size_t>(std::min(offset + j, 20) - 1)]);
    if (ib[static_cast<std::size_t>(std::min(offset + j, 20) - 1)] == '.') point = j;
  }
  if (point == 0) {
    for (int j = 1; j <= width; ++j) at(j, '*');
    at(width + 1, '$');
  } else {
    at(d + point + 1, '$');
  }
  return buff;
}

// Every width and decimal count over values of every kind: ties at the cut,
// values whose tenth decimal carries, the largest that fit, and past them.
TEST(Chgdec, SameTextAsThroughTheFixedPointLayout) {
  std::vector<double> values{
      0.0,      -0.0,    0.5,       -0.5,      0.005,         2.675,       1e-11,       -4.9e-11,
      9999.995, -1234.5, 450359.99, 450360.01, 99999999.9999, 999999999.4, 999999999.6, -99999999.5,
      1e12,     -1e300,  NAN,       INFINITY,  -INFINITY,     5e-324};
  std::mt19937_64 random(14);
  for (int i = 0; i < 400; ++i) {
    values.push_back(std::ldexp(std::uniform_real_distribution<double>(-1, 1)(random),
                                static_cast<int>(random() % 70) - 35));
    values.push_back(static_cast<double>(static_cast<int>(random() % 2000001) - 1000000) / 100.0);
  }
  for (const double x : values) {
    for (int w = 0; w <= 17; ++w) {
      for (const int d : {-3, 0, 1, 2, 3, 5, 9, 10, 11, 14, 15, 99, 120}) {
        std::array<char, 20> buff{};
        chgdec(w, d, x, buff);
        ASSERT_EQ(std::string(buff.begin(), buff.end()),
                  [&] {
                    const auto want = chgdec_through_f20(w, d, x);
                    return std::string(want.begin(), want.end());
                  }())
            << w << "," << d << " " << x;
      }
    }
  }
}

// The elevation's usual widths and decimals, and others of the usual digit
// cut, densely near the values where a digit changes: ties at the cut
// (123.455, 9.995, -0.005), just below them (.xx49999999), values whose sum
// ties at its tenth decimal, and a few units in the last place around each.
TEST(Chgdec, SameTextNearEveryDigitChange) {
  struct Shape {
    int w, d;
  };
  // Every decimal count of the usual route, 0 to 9, among them.
  static constexpr Shape shapes[]{{7, 2},  {6, 1}, {5, 0},  {8, 3},  {4, 3}, {12, 9},
                                  {15, 5}, {9, 4}, {11, 6}, {13, 7}, {14, 8}};
  std::vector<double> centres{9.995,  -0.005, 99.995, 0.045,        2.675,     1.005,
                              -9.995, 0.0049, 0.0051, 1234.565,     -999.995,  450359.995,
                              0.0,    -0.0,   1e-10,  -5.000001e-3, 99999.995, 9999.9949999999};
  std::mt19937_64 random(1405);
  for (int i = 0; i < 3000; ++i) {
    // n + 1/2 units of the d-th decimal for d = 0 to 9, whole parts up to 10^5.
    const int d = static_cast<int>(random() % 10);
    const double unit = std::pow(10.0, -d);
    const double n =
        static_cast<double>(static_cast<std::int64_t>(random() % 200000001) - 100000000);
    const double tie = (n + 0.5) * unit;
    if (!(std::fabs(tie) < 1e5)) continue;
    centres.push_back(tie);
    centres.push_back(tie - 1e-8 * unit);                 // .xx49999999
    centres.push_back(tie - 5.5e-10 - 5.0 * 0.1 * unit);  // the sum near a tie at 10^-10
  }
  for (const double centre : centres) {
    double x = centre;
    for (int step = 0; step < 3; ++step) x = std::nextafter(x, -INFINITY);
    for (int step = 0; step < 7; ++step, x = std::nextafter(x, INFINITY)) {
      for (const Shape& shape : shapes) {
        std::array<char, 20> buff{};
        chgdec(shape.w, shape.d, x, buff);
        const auto want = chgdec_through_f20(shape.w, shape.d, x);
        ASSERT_EQ(std::string(buff.begin(), buff.end()), std::string(want.begin(), want.end()))
            << shape.w << "," << shape.d << " " << std::hexfloat << x;
      }
    }
  }
}

class Formgp : public testing::ChannelsTest {
 protected:
  LatLon latlon;  // the station's position, 0 0 0 unless a test sets it
  // One first-zone line of a station with the given record, the listing line returned.
  std::string first_zone(const std::string& r) {
    listing.str("");
    formgp(r, latlon, 1000.0, 2000.0, 0.0, 1.0, "CA 4", 1, 1);
    const auto all = listing_lines();
    return all.empty() ? std::string() : all.back();
  }
  static std::string station(std::string_view elevation, std::string_view code,
                             std::string_view serial = "  1") {
    return record(
        {{7, "*80*"}, {11, serial}, {15, "BM X"}, {70, elevation}, {76, code}, {79, "80"}});
  }
};

TEST_F(Formgp, ElevationColumnByCode) {
  struct Case {
    std::string_view columns, code, want;
  };
  static constexpr Case cases[]{
      {"012355", "B", " 123.55"}, {"012355", "L", " 123.55"}, {"012355", "R", " 123.6 "},
      {"012355", "T", " 123.6 "}, {"012355", "E", " 123.6 "}, {"012355", "P", " 124.  "},
      {"012355", "V", " 124.  "}, {"012355", "M", " 124 SC"}, {"012355", "X", "       "},
      {"012355", " ", "       "}, {"-12.35", "R", " -12.4 "}, {"000000", "B", "   0.00"},
      {"123.45", "B", " 123.45"},  // a written point is honoured
      {"  1235", "P", "  12.  "}, {"  1250", "P", "  13.  "}, {"-00050", "P", "  -1.  "},
  };
  for (const Case& c : cases) {
    const std::string line = first_zone(station(c.columns, c.code));
    ASSERT_EQ(line.size(), 132u) << c.columns << c.code;
    EXPECT_EQ(line.substr(118, 7), c.want) << "[" << c.columns << "] code " << c.code;
  }
}

TEST_F(Formgp, GeoidColumnBySerialNumber) {
  add_geoid(record({{7, "*84*"}, {11, " 17"}, {72, " -285"}}));
  add_geoid(record({{7, "*84*"}, {11, " 17"}, {72, " -290"}}));
  add_geoid(record({{7, "*84*"}, {11, "   "}, {72, "  053"}}));
  EXPECT_EQ(first_zone(station("012355", "B", " 17")).substr(126), "-29.00");
  EXPECT_EQ(first_zone(station("012355", "B", "   ")).substr(126), "  5.30");
  EXPECT_EQ(first_zone(station("012355", "B", " 18")).substr(126), "      ");
  // Serial numbers read by I3 go down to -99: negative ones join their
  // heights as any other, none of them that of serial number 0.
  add_geoid(record({{7, "*84*"}, {11, "-99"}, {72, " -101"}}));
  add_geoid(record({{7, "*84*"}, {11, " -1"}, {72, "  010"}}));
  EXPECT_EQ(first_zone(station("012355", "B", "-99")).substr(126), "-10.10");
  EXPECT_EQ(first_zone(station("012355", "B", " -1")).substr(126), "  1.00");
  EXPECT_EQ(first_zone(station("012355", "B", " -2")).substr(126), "      ");
}

// A serial number or elevation that cannot be read: the station is still
// listed, that field is left out, and one screen line shows the record.
TEST_F(Formgp, UnreadableStationFieldsAreLeftOut) {
  add_geoid(record({{7, "*84*"}, {11, "   "}, {72, "  053"}}));
  add_geoid(record({{7, "*84*"}, {11, "  1"}, {72, "  061"}}));
  struct Case {
    std::string r;
    std::string_view elevation, geoid, message;
  };
  const Case cases[]{
      {station("012355", "B", " X1"), " 123.55", "      ",
       " SERIAL NUMBER CANNOT BE READ, NO GEOID HEIGHT: "},
      {station("01A355", "B", "  1"), "       ", "  6.10",
       " ELEVATION CANNOT BE READ, NOT LISTED: "},
      {station("01A355", "B", " X1"), "       ", "      ",
       " SERIAL NUMBER AND ELEVATION CANNOT BE READ: "},
      {station("01A355", " ", "  1"), "       ", "  6.10",
       ""},  // an elevation not listed is not looked at
      // M lists whole metres and "SC": a slip that left M out of the listed
      // codes passed the unreadable elevation in silence.
      {station("01A355", "M", "  1"), "       ", "  6.10",
       " ELEVATION CANNOT BE READ, NOT LISTED: "},
  };
  for (const Case& c : cases) {
    screen.str("");
    const std::string line = first_zone(c.r);
    EXPECT_EQ(line.substr(1, 4), "BM X") << c.r;
    EXPECT_EQ(line.substr(118, 7), c.elevation) << c.r;
    EXPECT_EQ(line.substr(126, 6), c.geoid) << c.r;
    EXPECT_EQ(screen.str(), c.message.empty() ? "" : std::string(c.message) + c.r + "\n") << c.r;
  }
}

TEST_F(Formgp, ConvergenceSignAndParts) {
  formgp(std::string(80, ' '), latlon, 1.0, 2.0, -0.000001, 1.0, "CA 4", 0, 1);
  formgp(std::string(80, ' '), latlon, 1.0, 2.0, 0.0, 1.0, "CA 4", 0, 1);
  const auto shown = testing::lines_of(screen.str());
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[1].substr(32, 11), "-0  0  0.21");
  EXPECT_EQ(shown[3].substr(32, 11), " 0  0  0.00");
}

// A station at 35 30 N, 118 45 W in the zones 0404, 0405 and 0406: one
// first-zone line and two continuation lines, one station on the counter.
// Northings, eastings, convergences and scale factors from PROJ.
TEST_F(Formgp, FirstZoneAndContinuationLines) {
  latlon = {35, 30, 0.0, 118, 45, 0.0};
  add_geoid(record({{7, "*84*"}, {11, " 42"}, {72, " -321"}}));
  const std::string r = record({{1, "CA4456"},
                                {7, "*80*"},
                                {11, " 42"},
                                {15, "TEHACHAPI SOUTH BASE"},
                                {45, "35300000000N118450000000W"},
                                {70, "123456B"},
                                {79, "80"}});
  drgppc(r, latlon, {404, 405, 406}, 1, 0);
  const std::string want = lines({
      at({{2, "TEHACHAPI SOUTH BASE"},
          {34, "35 30  0.00000 118 45  0.00000"},
          {67, " 518523.887 2022685.318 CA 4  0  8 56.93 1.00013206 1234.56 -32.10"}}),
      at({{67, " 722112.865 1931953.082 CA 5 -0 25 39.03 1.00000744"}}),
      at({{67, " 872501.952 1773045.859 CA 6 -1 22 25.66 1.00067193"}}),
  });
  EXPECT_TRUE(same_lines(want, listing.str()));
  EXPECT_EQ(files.lines, 1);
  EXPECT_EQ(screen.str(), "");
}

// Without a listing file every zone shows its caption and result on the
// screen, each counted, and nothing goes to the listing.
TEST_F(Formgp, ScreenBlocksOnly) {
  latlon = {35, 30, 0.0, 118, 45, 0.0};
  drgppc(record({{7, "*80*"}, {11, " 42"}, {70, "123456B"}}), latlon, {404, 405, 406}, 0, 0);
  const std::string caption = "   NORTH(Y)     EAST(X)   ZONE   CONVERGENCE  SCALE";
  EXPECT_TRUE(
      same_lines(lines({caption, "  518523.887 2022685.318  CA 4   0  8 56.93   1.00013206",
                        caption, "  722112.865 1931953.082  CA 5  -0 25 39.03   1.00000744",
                        caption, "  872501.952 1773045.859  CA 6  -1 22 25.66   1.00067193"}),
                 screen.str()));
  EXPECT_EQ(listing.str(), "");
  EXPECT_EQ(files.lines, 3);
}

// The forward page header for a listing kind, project number PRJ-0042.
std::string forward_header(int iprint) {
  return page_header(iprint, "PRJ-0042", {{58, "GP TO PC PROGRAM"}, {120, "VERSION 1.0"}},
                     {{34, "LATITUDE"}, {50, "LONGITUDE"}, {68, "NORTHING(Y)"}, {80, "EASTING(X)"}},
                     {{34, "(NORTH)"}, {50, "(WEST)"}, {68, "METER"}, {80, "METER"}});
}

// The listing's line kinds, the first-zone lines those of the station "BM X".
std::string kinds(const std::vector<std::string>& all) {
  return line_kinds(all, 2, "BM X", 66);
}

// Fifty stations to a page; the further zones of the fiftieth already go to
// the next page, which then holds fifty more first-zone lines.
TEST_F(Formgp, FiftyStationsToAPage) {
  const std::string r = station("012355", "B");
  report_block.to_write("setting the listing kind").iprint = 1;
  report_block.to_write("setting the listing kind").title = "PRJ-0042";
  hdgp();
  for (int n = 1; n <= 101; ++n) {
    formgp(r, latlon, 1.0, 2.0, 0.0, 1.0, "CA 4", 1, 1);
    if (n == 50) {
      formgp(r, latlon, 1.0, 2.0, 0.0, 1.0, "CA 5", 1, 2);
      formgp(r, latlon, 1.0, 2.0, 0.0, 1.0, "CA 6", 1, 3);
    }
  }
  EXPECT_EQ(kinds(listing_lines()),
            "H" + std::string(50, 'F') + "HCC" + std::string(50, 'F') + "HF");
  EXPECT_EQ(files.lines, 1);
  // Each new page opens with the forward header of the listing's kind.
  const std::string header = forward_header(1);
  const std::string text = listing.str();
  const std::size_t page2 = text.find("\n1\n") + 1;
  EXPECT_TRUE(same_lines(header, text.substr(page2, header.size())));
}

// Screen blocks count too, so a listing opened after them goes on from their count.
TEST_F(Formgp, ScreenBlocksCountTowardsThePage) {
  for (int n = 0; n < 50; ++n)
    formgp(std::string(80, ' '), latlon, 1.0, 2.0, 0.0, 1.0, "CA 4", 0, 1);
  formgp(station("012355", "B"), latlon, 1.0, 2.0, 0.0, 1.0, "CA 4", 1, 1);
  EXPECT_EQ(kinds(listing_lines()), "HF");
}

TEST_F(Formgp, PageHeaderByListingKind) {
  for (int iprint : {0, 1, 2, 3}) {
    listing.str("");
    report_block.to_write("setting the listing kind").iprint = iprint;
    report_block.to_write("setting the listing kind").title = "PRJ-0042";
    hdgp();
    EXPECT_TRUE(same_lines(forward_header(iprint), listing.str())) << "iprint " << iprint;
  }
}

TEST_F(Formgp, ExplanationPage) {
  claim();
  std::vector<std::string> want{
      "1", "", "", "", "", "", "", "", "", "", at({{56, "EXPLANATION OF DATA"}}), "", ""};
  for (std::string_view text :
       {"Elevations are referenced to NGVD 1929. They are considered",
        "accurate to the nearest listed decimal. However if the",
        "observations were obtained from GPS, then a combination",
        "of the elevation accuracy and the geoid height accuracy",
        "will mean that the elevations are accurate to 1 meter.", "",
        "Geoid heights were obtained using RAPPS 180 X 180 model",
        "and are considered accurate to the nearest meter in the an",
        "absolute sense and relatively to the nearest decimeter.", "",
        "Note that State Plane Coordinate System values for the",
        "Northing (Y) and Easting (X) are given in meters in the", "NAD 83 system."}) {
    want.push_back(text.empty() ? "" : at({{35, text}}));
  }
  ASSERT_EQ(want.size(), 26u);
  std::string text;
  for (const auto& line : want) text += line + "\n";
  EXPECT_TRUE(same_lines(text, listing.str()));
}

// A few *80* and *84* records converted as a batch forward run converts them
// (zones 0405, 9999, 0404; preliminary listing for PRJ-0042): the listing and
// the screen byte for byte. Expected files from tools/record_fixtures.py.
TEST_F(Formgp, ForwardListingFixture) {
  start_fixture_run("forward_input.txt", 1, "PRJ-0042", hdgp);
  std::string r;
  while (read_record(kInput, r)) {
    if (!has_code(r, "*80*")) continue;
    char direction = ' ';
    ASSERT_EQ(read_position(r, latlon, direction), ReadStatus::ok) << r;
    drgppc(r, latlon, {405, 9999, 404}, 1, direction == 'E' ? 1 : 0);
  }
  EXPECT_TRUE(same_lines(testing::read_data("records/data/forward_listing.txt"), listing.str()));
  EXPECT_EQ(testing::read_data("records/data/forward_screen.txt"), screen.str());
}

}  // namespace
}  // namespace korvan
