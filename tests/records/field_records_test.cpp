// *80*, *81* and *84* records: codes, position and grid fields, the
// converted record, whole-record reading and writing.
#include "records/field_records.h"

#include <gtest/gtest.h>

#include <sstream>

#include "records/channels.h"
#include "records/columns.h"
#include "zones/drivers.h"

namespace korvan {
namespace {

using testing::at;
using testing::record;
using testing::same_line;

TEST(RecordCode, ComparesColumnsSevenToTenExactly) {
  static constexpr std::pair<std::string_view, bool> cases[]{
      {"      *80*", true},  {"ABCDEF*80* 12 NAME", true},
      {"      *80 ", false}, {"      *8O*", false},
      {"     *80* ", false}, {"      *81*", false},
      {"      *80", false},  {"", false},
  };
  for (const auto& [text, want] : cases)
    EXPECT_EQ(has_code(text, "*80*"), want) << "[" << text << "]";
  EXPECT_TRUE(has_code("      *84*", "*84*"));
}

// The position of an *80* record: columns 45-68, seconds with five implied
// decimals unless a point is written, the hemisphere column never read.
TEST(PositionRecord, ReadsFixedColumns) {
  struct Case {
    std::string_view lat;   // columns 45-55
    std::string_view hemi;  // column 56
    std::string_view lon;   // columns 57-68
    std::string_view dir;   // column 69
    int latdeg, latmin;
    double latsec;
    int londeg, lonmin;
    double lonsec;
    char direction;
  };
  static constexpr Case cases[]{
      {"45301512345", "N", "096050750000", "W", 45, 30, 15.12345, 96, 5, 7.5, 'W'},
      {"453015.1234", "S", "09605  12345", "E", 45, 30, 15.1234, 96, 5, 0.12345, 'E'},
      {"4530  12345", " ", "096050750000", "e", 45, 30, 0.12345, 96, 5, 7.5, 'e'},
      {"           ", " ", "            ", " ", 0, 0, 0.0, 0, 0, 0.0, ' '},
  };
  for (const Case& c : cases) {
    const std::string r =
        record({{7, "*80*"}, {45, c.lat}, {56, c.hemi}, {57, c.lon}, {69, c.dir}});
    latlon = LatLonBlock{};
    char direction = '?';
    ASSERT_EQ(read_position(r, direction), ReadStatus::ok) << r;
    EXPECT_EQ(latlon.latdeg, c.latdeg) << r;
    EXPECT_EQ(latlon.latmin, c.latmin) << r;
    EXPECT_DOUBLE_EQ(latlon.latsec, c.latsec) << r;
    EXPECT_EQ(latlon.londeg, c.londeg) << r;
    EXPECT_EQ(latlon.lonmin, c.lonmin) << r;
    EXPECT_DOUBLE_EQ(latlon.lonsec, c.lonsec) << r;
    EXPECT_EQ(direction, c.direction) << r;
  }
}

TEST(PositionRecord, LetterInSecondsIsAnError) {
  const std::string r = record({{7, "*80*"}, {45, "45301512X45N096050750000W"}});
  char direction = ' ';
  EXPECT_EQ(read_position(r, direction), ReadStatus::error);
}

TEST(GridRecord, EastingFirstThenNorthingThenZone) {
  const std::string r =
      record({{7, "*81*"}, {45, "0600000000"}, {55, "01234567890"}, {66, "0404"}});
  int zone = 0;
  ASSERT_EQ(read_grid(r, zone), ReadStatus::ok);
  EXPECT_DOUBLE_EQ(xy.east, 600000.0);
  EXPECT_DOUBLE_EQ(xy.north, 1234567.890);
  EXPECT_EQ(zone, 404);

  const std::string bad =
      record({{7, "*81*"}, {45, "06000O0000"}, {55, "01234567890"}, {66, "0404"}});
  EXPECT_EQ(read_grid(bad, zone), ReadStatus::error);
}

// An *81* record with every column outside 45-69 filled, to show they pass through.
std::string grid_record() {
  return record({{1, "AB1234"},
                 {7, "*81*"},
                 {11, "017"},
                 {14, "#"},
                 {15, "TOWER RESET 1934"},
                 {45, "06000000000123456789004049"},
                 {70, "012345B"},
                 {77, "zz"},
                 {79, "80"}});
}

TEST(ConvertedRecord, WritesPositionAndKeepsOtherColumns) {
  std::string r = grid_record();
  const std::string before = r;
  convert_record(r, 45, 30, 15.123456, 1, 96, 5, 7.5, 1);
  std::string want = before;
  want.replace(6, 4, "*80*");
  want.replace(44, 25, "45301512346N096050750000W");
  EXPECT_TRUE(same_line(want, r));
}

TEST(ConvertedRecord, SouthAndEastFromSignFlags) {
  std::string r = grid_record();
  convert_record(r, 13, 42, 43.17055, -1, 144, 51, 50.88633, -1);
  EXPECT_EQ(r.substr(44, 25), "13424317055S144515088633E");
}

// The rounding addend is 0.4999989867..., so seconds a hair above half a unit
// of 0.00001" are still cut, and seconds are never carried into the minutes.
TEST(ConvertedRecord, SecondsInUnitsOfTenMicroseconds) {
  static constexpr std::pair<double, std::string_view> cases[]{
      {59.9999951, "6000000"},    // shows as 60.00000 seconds: no carry
      {59.9999999, "6000000"},    //
      {59.999995, "5999999"},     // 5999999.5 + 0.4999990 stays below the next unit
      {15.123456, "1512346"},     // nearest unit
      {15.1234549, "1512345"},    //
      {0.0000050000, "0000000"},  // exactly half a unit: the addend is below a half, so cut
      {0.0000050001, "0000001"},  // 0.50001 + 0.4999990 passes the next unit
      {0.0000050000001, "0000000"}, {0.0, "0000000"},
  };
  for (const auto& [seconds, want] : cases) {
    std::string r = grid_record();
    convert_record(r, 45, 30, seconds, 1, 96, 5, seconds, 1);
    EXPECT_EQ(r.substr(48, 7), want) << seconds;
    EXPECT_EQ(r.substr(61, 7), want) << seconds;
  }
}

// A byte that is not UTF-8 in the code columns, before a UTF-8 name: once
// the first conversion writes *80* over it the record reads as UTF-8, and a
// conversion in a further zone once wrote its position one byte to the right.
TEST(ConvertedRecord, ConvertedAgainKeepsItsBytePlaces) {
  std::string r = grid_record();
  r.replace(6, 4, "*8\xcf*");
  r.replace(14, 2, "\xd8\xb7");  // one character of two bytes, still 80 bytes in all
  const std::string before = r;
  convert_record(r, 45, 30, 15.123456, 1, 96, 5, 7.5, 1);
  convert_record(r, 13, 42, 43.17055, -1, 144, 51, 50.88633, -1);
  std::string want = before;
  want.replace(6, 4, "*80*");
  want.replace(44, 25, "13424317055S144515088633E");
  EXPECT_EQ(r, want);
}

TEST(ConvertedRecord, ShortTextBecomesAFullRecord) {
  std::string r = "      *81*";
  convert_record(r, 1, 2, 3.0, 1, 4, 5, 6.0, 1);
  EXPECT_EQ(r, record({{7, "*80*"}, {45, "01020300000N004050600000W"}}));
}

TEST(WholeRecords, ReadPadsAndCutsWriteKeepsEightyColumns) {
  const std::string long_line = std::string(79, 'a') + "bc";
  std::istringstream in("      *84* 17\n" + long_line + "\n\n");
  std::ostringstream out;
  bind(kInput, &in, nullptr);
  bind(kRecords, nullptr, &out);
  std::string r;
  ASSERT_TRUE(read_record(kInput, r));
  EXPECT_EQ(r, record({{7, "*84* 17"}}));
  ASSERT_TRUE(read_record(kInput, r));
  EXPECT_EQ(r, long_line.substr(0, 80));
  ASSERT_TRUE(read_record(kInput, r));
  EXPECT_EQ(r, std::string(80, ' '));
  EXPECT_FALSE(read_record(kInput, r));

  write_record(kRecords, "      *80* SHORT");
  write_record(kRecords, long_line);
  EXPECT_EQ(out.str(), record({{7, "*80* SHORT"}}) + "\n" + long_line.substr(0, 80) + "\n");
  bind(kInput, nullptr, nullptr);
  bind(kRecords, nullptr, nullptr);
}

}  // namespace
}  // namespace korvan
