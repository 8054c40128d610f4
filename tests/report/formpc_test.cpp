// Inverse results on the screen, the listing and the record file.
#include "report/formpc.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "records/columns.h"
#include "records/field_records.h"
#include "records/geoid.h"
#include "report/drivers.h"
#include "report/formgp.h"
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

class Formpc : public testing::ChannelsTest {
 protected:
  PlaneCoordinates xy;  // the station's grid, 0 0 unless a test sets it
  // The first-zone listing line of a station with the given record.
  std::string first_zone(std::string r) {
    listing.str("");
    formpc(r, xy, 0.6, 2.0, 0, 1, 1, "CA 4", 0.0, 1.0);
    const auto all = listing_lines();
    return all.empty() ? std::string() : all.back();
  }
  static std::string station(std::string_view elevation, std::string_view code,
                             std::string_view trailing = "80", std::string_view serial = "  1") {
    return record(
        {{7, "*81*"}, {11, serial}, {15, "BM Y"}, {70, elevation}, {76, code}, {79, trailing}});
  }
};

// The elevation is copied from the record around a point, by the code:
// nothing is rounded, and leading zeros or blanks stay.
TEST_F(Formpc, ElevationColumnByCode) {
  struct Case {
    std::string_view columns, code, trailing, want;
  };
  static constexpr Case cases[]{
      {"012345", "B", "80", "0123.45"}, {"012345", "L", "80", "0123.45"},
      {"012345", "R", "80", "0123.4 "}, {"012345", "T", "80", "0123.4 "},
      {"012345", "E", "80", "0123.  "}, {"012345", "P", "80", "0123.  "},
      {"012345", "V", "80", "0123.  "}, {"012345", "M", "80", "0123 SC"},
      {"012345", " ", "80", "0123 SC"}, {"012345", "X", "80", "0123 SC"},
      {"012345", "B", "4 ", "       "},  // a "4" trailing code leaves the elevation out
      {"    45", "B", "80", "       "},  // so do blank metres
      {"123.45", "B", "80", "123..45"},  // a written point is copied as it stands
      {"  1245", "R", "80", "  12.4 "}, {"-01245", "B", "80", "-012.45"},
      {"000000", "B", "80", "0000.00"},
  };
  for (const Case& c : cases) {
    const std::string line = first_zone(station(c.columns, c.code, c.trailing));
    ASSERT_EQ(line.size(), 132u);
    EXPECT_EQ(line.substr(118, 7), c.want)
        << "[" << c.columns << "] code " << c.code << " trailing " << c.trailing;
  }
}

// Metres with a character beyond ASCII keep their columns: a UTF-8 letter
// takes one column, and a byte that is no UTF-8 (Latin-1) one column too.
TEST_F(Formpc, ElevationColumnOfMetresBeyondAscii) {
  struct Case {
    std::string_view letter, code, want;
  };
  static constexpr Case cases[]{
      {"\u00c9", "B", "\u00c9123.45"},
      {"\u00c9", "R", "\u00c9123.4 "},
      {"\u00c9", "V", "\u00c9123.  "},
      {"\u00c9", "M", "\u00c9123 SC"},
      {"\xc9", "B",
       "\xc9"
       "123.45"},
      {"\xc9", "M",
       "\xc9"
       "123 SC"},
  };
  for (const Case& c : cases) {
    std::string r = station("Q12345", c.code);
    r.replace(69, 1, c.letter);
    const std::string line = first_zone(r);
    EXPECT_EQ(line.substr(118, c.want.size()), c.want) << "code " << c.code;
    // a blank column, then the geoid column, blank without a height
    EXPECT_EQ(line.substr(118 + c.want.size()), "       ") << "code " << c.code;
  }
}

TEST_F(Formpc, GeoidColumnAndUnreadableSerialNumber) {
  add_geoid(record({{7, "*84*"}, {11, "  1"}, {72, " -285"}}));
  add_geoid(record({{7, "*84*"}, {11, "   "}, {72, "-1052"}}));
  EXPECT_EQ(first_zone(station("012345", "B", "80", "  1")).substr(126), "-28.50");
  EXPECT_EQ(first_zone(station("012345", "B", "80", "   ")).substr(126), "-05.20");
  EXPECT_EQ(screen.str(), "");
  const std::string bad = station("012345", "B", "80", "1.0");
  const std::string line = first_zone(bad);
  EXPECT_EQ(line.substr(0, 4), "BM Y");
  EXPECT_EQ(line.substr(118), "0123.45       ");
  EXPECT_EQ(screen.str(), " SERIAL NUMBER CANNOT BE READ, NO GEOID HEIGHT: " + bad + "\n");
}

// Zone 0101 at the grid point of the worked example 33 N, 86 W (rounded to
// the millimetre), on the screen; the position as PROJ inverts that point.
TEST_F(Formpc, ScreenBlock) {
  xy = {277207.560, 184425.078};
  std::string r = record({{15, "STATION NAME ONLY"}});
  drpcgp(r, xy, {101, 0, 0}, 0, 0);
  EXPECT_TRUE(
      same_lines(lines({at({{1, "0  LATITUDE"},
                            {20, "LONGITUDE"},
                            {37, "ZONE"},
                            {45, "CONVERGENCE    SCALE FACTOR"}}),
                        at({{4, "NORTH"}, {20, "WEST"}}), "",
                        " 33 00  0.00001   086 00  0.00001   AL E    -0  5 26.78      0.99996299"}),
                 screen.str()));
  EXPECT_EQ(listing.str(), "");
  EXPECT_EQ(records.str(), "");
  EXPECT_EQ(files.lines, 1);
}

// Guam: the driver hands a west longitude of about 215 degrees, which the
// listing shows; the converted record holds it as an east longitude.
// Expected values from PROJ.
TEST_F(Formpc, GuamListingAndConvertedRecord) {
  xy = {223456.789, 112345.678};
  const std::string given = record({{1, "GU0011"},
                                    {7, "*81*"},
                                    {11, " 11"},
                                    {15, "1 AGANA TIE"},
                                    {45, "0112345678002234567895400"},
                                    {70, "012345B"},
                                    {79, "80"}});
  std::string r = given;
  drpcgp(r, xy, {5400, 9999, 5400}, 1, 1);
  const std::string result = "13 42 43.17055 215 08  9.11367 GU    0  1 37.40 1.00000188";
  EXPECT_TRUE(same_lines(lines({at({{1, "1 AGANA TIE"},
                                    {33, "  223456.789  112345.678"},
                                    {60, result},
                                    {119, "0123.45"},
                                    {127, "      "}}),
                                at({{60, result}})}),
                         listing.str()));
  std::string converted = given;
  converted.replace(6, 4, "*80*");
  converted.replace(44, 25, "13424317055N144515088633E");
  EXPECT_TRUE(same_line(converted, r));
  EXPECT_EQ(records.str(), converted + "\n" + converted + "\n");
  EXPECT_EQ(screen.str(), "0IMPROPER STATE ZONE CODE-9999\n");
  EXPECT_EQ(files.lines, 2);
}

// One grid point in three zones: three converted records, each with its own
// zone's position (the seconds never carried: 59.99999... shows as 60.00000).
TEST_F(Formpc, ThreeZonesThreeConvertedRecords) {
  xy = {518523.887, 2022685.318};
  std::string r =
      record({{1, "CA0000"}, {7, "*81*"}, {15, "TRIPLE"}, {45, "20226853180051852388704040"}});
  drpcgp(r, xy, {404, 405, 406}, 1, 0);
  const auto written = testing::lines_of(records.str());
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[0].substr(44, 25), "35296000000N118445999999W");
  EXPECT_EQ(written[1].substr(44, 25), "33400026298N117451952156W");
  EXPECT_EQ(written[2].substr(44, 25), "32200043415N116003267127W");
  for (const auto& line : written) EXPECT_EQ(line.substr(0, 44), r.substr(0, 44));
  EXPECT_EQ(listing.str(), "");
  const auto shown = testing::lines_of(screen.str());
  ASSERT_EQ(shown.size(), 12u);
  EXPECT_EQ(shown[3], " 35 30  0.00000   118 44 59.99999   CA 4     0  8 56.93      1.00013206");
  EXPECT_EQ(shown[7], " 33 40  0.26298   117 45 19.52156   CA 5     0  8 21.88      1.00009962");
  EXPECT_EQ(shown[11], " 32 20  0.43415   116 00 32.67127   CA 6     0  7 56.61      1.00010531");
}

// The inverse page header for a listing kind, project number 1995-113.
std::string inverse_header(int iprint) {
  return page_header(
      iprint, "1995-113", {{58, "PC TO GP PROGRAM"}, {120, "VERSION 2.0"}},
      {{34, "NORTHING (Y)"}, {48, "EASTING(X)"}, {61, "LATITUDE"}, {78, "LONGITUDE"}},
      {{34, "METER"}, {48, "METER"}, {61, "(NORTH)"}, {78, "(WEST)"}});
}

// The listing's line kinds, the first-zone lines those of the station "BM Y".
std::string kinds(const std::vector<std::string>& all) {
  return line_kinds(all, 1, "BM Y", 59);
}

// 48 lines to a page, first-zone and continuation lines alike.
TEST_F(Formpc, FortyEightLinesToAPage) {
  std::string r = station("012345", "B");
  report_block.to_write("setting the listing kind").iprint = 2;
  report_block.to_write("setting the listing kind").title = "1995-113";
  hdpc();
  for (int n = 1; n <= 47; ++n) formpc(r, xy, 0.6, 2.0, 0, 1, 1, "CA 4", 0.0, 1.0);
  for (int position = 1; position <= 3; ++position)
    formpc(r, xy, 0.6, 2.0, 0, position, 1, "CA 4", 0.0, 1.0);
  for (int n = 1; n <= 47; ++n) formpc(r, xy, 0.6, 2.0, 0, 1, 1, "CA 4", 0.0, 1.0);
  formpc(r, xy, 0.6, 2.0, 0, 1, 1, "CA 4", 0.0, 1.0);
  EXPECT_EQ(kinds(listing_lines()),
            "H" + std::string(48, 'F') + "HCC" + std::string(46, 'F') + "HFF");
  // Each new page opens with the inverse header of the listing's kind.
  const std::string header = inverse_header(2);
  const std::string text = listing.str();
  const std::size_t page2 = text.find("\n1\n") + 1;
  EXPECT_TRUE(same_lines(header, text.substr(page2, header.size())));
}

TEST_F(Formpc, PageHeaderByListingKind) {
  for (int iprint : {0, 1, 2, 3}) {
    listing.str("");
    report_block.to_write("setting the listing kind").iprint = iprint;
    report_block.to_write("setting the listing kind").title = "1995-113";
    hdpc();
    EXPECT_TRUE(same_lines(inverse_header(iprint), listing.str())) << "iprint " << iprint;
  }
}

// A few *81* and *84* records converted as a batch inverse run converts them
// (each *81* in its own zone; final listing for FINAL-77): the listing, the
// converted records and the screen byte for byte. Expected files from
// tools/record_fixtures.py.
TEST_F(Formpc, InverseListingFixture) {
  start_fixture_run("inverse_input.txt", 2, "FINAL-77", hdpc);
  std::string r;
  while (read_record(kInput, r)) {
    if (!has_code(r, "*81*")) continue;
    int zone = 0;
    ASSERT_EQ(read_grid(r, xy, zone), ReadStatus::ok) << r;
    drpcgp(r, xy, {zone, 0, 0}, 1, 1);
  }
  EXPECT_TRUE(same_lines(testing::read_data("records/data/inverse_listing.txt"), listing.str()));
  EXPECT_TRUE(same_lines(testing::read_data("records/data/inverse_records.txt"), records.str()));
  EXPECT_EQ(testing::read_data("records/data/inverse_screen.txt"), screen.str());
}

}  // namespace
}  // namespace korvan
