// *80*, *81* and *84* records: codes, position and grid fields, the
// converted record, whole-record reading and writing.
#include "records/field_records.h"

#include <gtest/gtest.h>

#include <sstream>

#include "io/channels.h"
#include "records/columns.h"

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
      {"453015.1234", "N", "09605  12345", "E", 45, 30, 15.1234, 96, 5, 0.12345, 'E'},
      {"4530  12345", " ", "096050750000", "e", 45, 30, 0.12345, 96, 5, 7.5, 'e'},
      {"           ", " ", "            ", " ", 0, 0, 0.0, 0, 0, 0.0, ' '},
  };
  for (const Case& c : cases) {
    const std::string r =
        record({{7, "*80*"}, {45, c.lat}, {56, c.hemi}, {57, c.lon}, {69, c.dir}});
    LatLon latlon;
    char direction = '?';
    ASSERT_EQ(read_position(r, latlon, direction), ReadStatus::ok) << r;
    EXPECT_EQ(latlon.latdeg, c.latdeg) << r;
    EXPECT_EQ(latlon.latmin, c.latmin) << r;
    EXPECT_DOUBLE_EQ(latlon.latsec, c.latsec) << r;
    EXPECT_EQ(latlon.londeg, c.londeg) << r;
    EXPECT_EQ(latlon.lonmin, c.lonmin) << r;
    EXPECT_DOUBLE_EQ(latlon.lonsec, c.lonsec) << r;
    EXPECT_EQ(direction, c.direction) << r;
  }
}

TEST(PositionRecord, UnreadableOrSouthernPositionIsAnError) {
  static constexpr std::string_view cases[]{
      "45301512X45N096050750000W",  // a letter in the seconds
      // A south latitude was read as north and converted half a world away.
      "45301512345S096050750000W",
      "45301512345s096050750000W",
  };
  for (const std::string_view position : cases) {
    const std::string r = record({{7, "*80*"}, {45, position}});
    LatLon latlon;
    char direction = ' ';
    EXPECT_EQ(read_position(r, latlon, direction), ReadStatus::error) << position;
    GeodeticStation station;
    EXPECT_EQ(read_geodetic_station(r, station), ReadStatus::error) << position;
  }
}

TEST(GridRecord, EastingFirstThenNorthingThenZone) {
  const std::string r =
      record({{7, "*81*"}, {45, "0600000000"}, {55, "01234567890"}, {66, "0404"}});
  PlaneCoordinates xy;
  int zone = 0;
  ASSERT_EQ(read_grid(r, xy, zone), ReadStatus::ok);
  EXPECT_DOUBLE_EQ(xy.east, 600000.0);
  EXPECT_DOUBLE_EQ(xy.north, 1234567.890);
  EXPECT_EQ(zone, 404);

  const std::string bad =
      record({{7, "*81*"}, {45, "06000O0000"}, {55, "01234567890"}, {66, "0404"}});
  EXPECT_EQ(read_grid(bad, xy, zone), ReadStatus::error);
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

// An 80-column record whose fields may hold UTF-8 beyond ASCII: each text
// takes as many columns as it has characters, so the fields after it keep
// their columns (and the record has more bytes than columns).
std::string record_of_columns(std::initializer_list<std::pair<int, std::string_view>> fields) {
  std::string r(kRecordLength, ' ');
  for (auto field = std::rbegin(fields); field != std::rend(fields); ++field) {
    const auto [column, text] = *field;
    std::size_t characters = 0;
    for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    r.replace(static_cast<std::size_t>(column - 1), characters, text);
  }
  return r;
}

// The fields both kinds of station record have, read two ways.
void expect_same_fields(const StationFields& once, const StationFields& by_fields,
                        const std::string& r) {
  EXPECT_EQ(once.serial_ok, by_fields.serial_ok) << r;
  EXPECT_EQ(once.elevation_ok, by_fields.elevation_ok) << r;
  EXPECT_EQ(once.serial, by_fields.serial) << r;
  EXPECT_EQ(once.name, by_fields.name) << r;
  EXPECT_EQ(once.code, by_fields.code) << r;
}

// A station record read once, every field in one read, against the same
// record read field group by field group (the position, then the serial
// number, name and elevation with each faulty one blanked): the fields, the
// marks of the faulty ones and the verdict on the position agree. A comma
// sends a read through the general walk, where a field that it shortens
// moves the columns of the fields after it; each group opens with its own
// tab, so the groups read the same columns either way.
TEST(StationRecord, ReadOnceAsFieldByField) {
  struct Case {
    std::string_view serial, name, position, elevation;
    ReadStatus status;
    bool serial_ok, elevation_ok;
  };
  static constexpr Case cases[]{
      {" 42", "TEHACHAPI SOUTH BASE", "35300000000N118450000000W", "123456B", ReadStatus::ok, true,
       true},
      {" X2", "SERIAL FAULTY", "35300000000N118450000000E", "123456L", ReadStatus::ok, false, true},
      {" 42", "ELEVATION FAULTY", "35300000000N118450000000W", "12X456R", ReadStatus::ok, true,
       false},
      {"X42", "BOTH FAULTY", "35300000000N118450000000W", "12X456M", ReadStatus::ok, false, false},
      // A faulty position is found whatever else is faulty: the run ends there.
      {"X42", "POSITION AND SERIAL", "353000X0000N118450000000W", "123456B", ReadStatus::error,
       false, true},
      {" 42", "POSITION OUT OF RANGE", "35990000000N118450000000W", "12X456B", ReadStatus::error,
       true, false},
      {"1,2", "COMMA IN SERIAL", "35300000000N118450000000W", "123456B", ReadStatus::ok, true,
       true},
      {" 42", "SMITH, JOHN", "35300000000N118450000000W", "1,3456B", ReadStatus::ok, true, true},
      {" 42", "GÖTEBORG ÅÄÖ", "35300000000N118450000000W", "123456B", ReadStatus::ok, true, true},
      {" 42", "", "", "", ReadStatus::ok, true, true},
  };
  for (const Case& c : cases) {
    const std::string r = record_of_columns(
        {{7, "*80*"}, {11, c.serial}, {15, c.name}, {45, c.position}, {70, c.elevation}});
    GeodeticStation once;
    ASSERT_EQ(read_geodetic_station(r, once), c.status) << r;
    const LatLon& read_once = once.position;
    // The record as the second pass hands it on, known to be ASCII when it is.
    std::string room;
    GeodeticStation viewed;
    ASSERT_EQ(read_geodetic_station(record_view(r, room), viewed), c.status) << r;
    EXPECT_EQ(viewed.position.latsec, read_once.latsec) << r;
    EXPECT_EQ(viewed.position.lonsec, read_once.lonsec) << r;
    if (c.status == ReadStatus::ok) expect_same_fields(viewed, once, r);
    LatLon latlon;
    char direction = ' ';
    ASSERT_EQ(read_position(r, latlon, direction), c.status) << r;
    if (c.status == ReadStatus::error) continue;  // nothing more is read
    GeodeticStation by_fields;
    read_station_fields(r, by_fields);
    EXPECT_EQ(once.serial_ok, c.serial_ok) << r;
    EXPECT_EQ(once.elevation_ok, c.elevation_ok) << r;
    expect_same_fields(once, by_fields, r);
    EXPECT_EQ(once.elevation, by_fields.elevation) << r;
    EXPECT_EQ(once.direction, direction) << r;
    EXPECT_EQ(read_once.latdeg, latlon.latdeg) << r;
    EXPECT_EQ(read_once.latmin, latlon.latmin) << r;
    EXPECT_EQ(read_once.latsec, latlon.latsec) << r;
    EXPECT_EQ(read_once.londeg, latlon.londeg) << r;
    EXPECT_EQ(read_once.lonmin, latlon.lonmin) << r;
    EXPECT_EQ(read_once.lonsec, latlon.lonsec) << r;
  }
}

// The first station's values, so that a field the read leaves out shows.
TEST(StationRecord, ReadOnceValues) {
  GeodeticStation s;
  ASSERT_EQ(read_geodetic_station(record_of_columns({{7, "*80*"},
                                                     {11, " 42"},
                                                     {15, "GÖTEBORG ÅÄÖ"},
                                                     {45, "35301512345N118450750000E"},
                                                     {70, "123456B"}}),
                                  s),
            ReadStatus::ok);
  EXPECT_EQ(s.serial, 42);
  EXPECT_EQ(s.name, "GÖTEBORG ÅÄÖ                  ");
  EXPECT_EQ(s.elevation, 1234.56);
  EXPECT_EQ(s.code, 'B');
  EXPECT_EQ(s.direction, 'E');
  EXPECT_EQ(s.position.latsec, 15.12345);
  EXPECT_EQ(s.position.lonmin, 45);
  // The next station's faulty serial number is zero, not the last one's.
  ASSERT_EQ(read_geodetic_station(
                record({{7, "*80*"}, {11, "X42"}, {45, "35301512345N118450750000W"}}), s),
            ReadStatus::ok);
  EXPECT_EQ(s.serial, 0);
  EXPECT_FALSE(s.serial_ok);
  EXPECT_EQ(s.name, std::string(30, ' '));
  EXPECT_EQ(s.code, ' ');
}

// A station is read into the same object record after record. A text
// field of a line that is not UTF-8 as a whole (a Latin-1 byte elsewhere)
// may still hold a valid UTF-8 pair; the next station's text fields still
// take all their columns, whatever the last station left in them.
TEST(StationRecord, TextsOfTheLastStationChangeNoColumnOfTheNext) {
  const std::string latin1_name = record({{7, "*80*"},
                                          {11, " 41"},
                                          {15,
                                           "ST\xdd\xbe"
                                           "ATION"},
                                          {45, "35300000000N118450000000W"},
                                          {70, "123456B"},
                                          {79, "\xff"}});
  const std::string plain = record({{7, "*80*"},
                                    {11, " 42"},
                                    {15, "CA FOUR"},
                                    {45, "35300000000N118450000000W"},
                                    {70, "123456B"}});
  GeodeticStation s;
  ASSERT_EQ(read_geodetic_station(latin1_name, s), ReadStatus::ok);
  ASSERT_EQ(read_geodetic_station(plain, s), ReadStatus::ok);
  EXPECT_EQ(s.name, "CA FOUR" + std::string(23, ' '));

  const std::string latin1_grid = record({{7, "*81*"},
                                          {11, " 41"},
                                          {15, "N\xc3\xa9"},
                                          {45, "0600000000001234567890404"},
                                          {70,
                                           "\xc3\xa9"
                                           "45B"},
                                          {79, "\xff"}});
  const std::string plain_grid = record({{7, "*81*"},
                                         {11, " 42"},
                                         {15, "CA FOUR"},
                                         {45, "0600000000001234567890404"},
                                         {70, "012345B"}});
  GridStation g;
  ASSERT_EQ(read_grid_station(latin1_grid, g), ReadStatus::ok);
  ASSERT_EQ(read_grid_station(plain_grid, g), ReadStatus::ok);
  EXPECT_EQ(g.name, "CA FOUR" + std::string(23, ' '));
  EXPECT_EQ(g.metres, "0123");
  EXPECT_EQ(g.hundredths, "45");
}

// As above for an *81* record: the grid, then the serial number, name and
// elevation text; only the grid and the serial number can be faulty.
TEST(StationRecord, GridReadOnceAsFieldByField) {
  struct Case {
    std::string_view serial, name, grid, elevation;
    ReadStatus status;
    bool serial_ok;
  };
  static constexpr Case cases[]{
      {" 17", "MAZOURKA", "0600000000001234567890404", "012345B  4", ReadStatus::ok, true},
      {" X7", "SERIAL FAULTY", "0600000000001234567890404", "0123 5R  ", ReadStatus::ok, false},
      {"X17", "GRID AND SERIAL", "0600000000001234X67890404", "012345B", ReadStatus::error, false},
      {" 17", "ZONE FAULTY", "060000000000123456789040X", "012345B", ReadStatus::error, true},
      {" 17", "SMITH, JOHN", "0600000000001234567890404", "1,2345B", ReadStatus::ok, true},
      {"1,7", "ÅÄÖ", "0600000000001234567890404", "ÅÄÖ345L  4", ReadStatus::ok, true},
  };
  for (const Case& c : cases) {
    const std::string r = record_of_columns(
        {{7, "*81*"}, {11, c.serial}, {15, c.name}, {45, c.grid}, {70, c.elevation}});
    GridStation once;
    ASSERT_EQ(read_grid_station(r, once), c.status) << r;
    const PlaneCoordinates& read_once = once.grid;
    std::string room;
    GridStation viewed;
    ASSERT_EQ(read_grid_station(record_view(r, room), viewed), c.status) << r;
    EXPECT_EQ(viewed.grid.east, read_once.east) << r;
    EXPECT_EQ(viewed.grid.north, read_once.north) << r;
    if (c.status == ReadStatus::ok) {
      expect_same_fields(viewed, once, r);
      EXPECT_EQ(viewed.zone, once.zone) << r;
      EXPECT_EQ(viewed.metres, once.metres) << r;
    }
    PlaneCoordinates xy;
    int zone = 0;
    ASSERT_EQ(read_grid(r, xy, zone), c.status) << r;
    if (c.status == ReadStatus::error) continue;
    GridStation by_fields;
    read_station_fields(r, by_fields);
    EXPECT_EQ(once.serial_ok, c.serial_ok) << r;
    expect_same_fields(once, by_fields, r);
    EXPECT_EQ(once.metres, by_fields.metres) << r;
    EXPECT_EQ(once.hundredths, by_fields.hundredths) << r;
    EXPECT_EQ(once.trailing, by_fields.trailing) << r;
    EXPECT_EQ(once.zone, zone) << r;
    EXPECT_EQ(read_once.east, xy.east) << r;
    EXPECT_EQ(read_once.north, xy.north) << r;
  }
  GridStation s;
  ASSERT_EQ(
      read_grid_station(
          record_of_columns(
              {{7, "*81*"}, {11, " 17"}, {45, "0600000000001234567890404"}, {70, "ÅÄÖ345L  4"}}),
          s),
      ReadStatus::ok);
  EXPECT_EQ(s.zone, 404);
  EXPECT_EQ(s.metres, "ÅÄÖ3");  // the record's characters, as they stand
  EXPECT_EQ(s.hundredths, "45");
  EXPECT_EQ(s.trailing, '4');
}

// A record of 80 ASCII bytes, as the second pass hands it on, is read by a
// typed read of its fields; the same record as a plain text by its layout.
// Both read every field alike, for numeric fields in each form the rules
// take (blanks anywhere, a sign, a typed point, an exponent, all blank) and
// for one that sends the typed read to the layout (a comma). Each is read
// into the stations of the last, the first after a record whose texts hold a
// valid UTF-8 pair amid Latin-1 bytes, which leaves them fewer columns than bytes.
TEST(StationRecord, TypedReadAsReadByLayout) {
  static constexpr std::array<std::string_view, 4> kSeconds{"1512345", "15.1234", "1 2 3 4",
                                                            "       "};
  static constexpr std::string_view geodetic[][4]{
      // serial, latitude, longitude, elevation and code
      {" 42", "3530{}N", "11845{}E", "123456B"}, {"  7", " 5 3{}N", "  7 5{}W", "  12.5L"},
      {"+12", "0000{}S", "000 0{}W", " -1.25M"}, {" -3", "3530{}N", "11845{}E", "-.50  R"},
      {"007", "3530{}N", "11845{}E", "1.2E2 B"}, {"   ", "3530{}N", "11845{}E", "      B"},
      {" 42", "3530{}N", "11845{}E", "1,3456B"},
  };
  GeodeticStation typed, by_layout;
  const std::string latin1 = record({{7, "*80*"},
                                     {11, " 41"},
                                     {15,
                                      "ST\xdd\xbe"
                                      "ATION"},
                                     {45, "35300000000N118450000000W"},
                                     {70, "123456B"},
                                     {79, "\xff"}});
  ASSERT_EQ(read_geodetic_station(latin1, typed), ReadStatus::ok);
  ASSERT_EQ(read_geodetic_station(latin1, by_layout), ReadStatus::ok);
  for (const auto& row : geodetic) {
    for (const std::string_view seconds : kSeconds) {
      auto with_seconds = [&](std::string_view text) {
        std::string t(text);
        if (const std::size_t at = t.find("{}"); at != std::string::npos) t.replace(at, 2, seconds);
        return t;
      };
      const std::string lat = with_seconds(row[1]), lon = with_seconds(row[2]);
      const std::string r =
          record({{7, "*80*"}, {11, row[0]}, {15, "A NAME"}, {45, lat}, {57, lon}, {70, row[3]}});
      std::string room;
      const RecordText view = record_view(r, room);
      ASSERT_TRUE(view.ascii) << r;
      typed.position = {};
      by_layout.position = {};
      const ReadStatus typed_status = read_geodetic_station(view, typed);
      const LatLon& typed_position = typed.position;
      const LatLon& latlon = by_layout.position;
      ASSERT_EQ(read_geodetic_station(std::string_view(r), by_layout), typed_status) << r;
      expect_same_fields(typed, by_layout, r);
      EXPECT_EQ(typed.elevation, by_layout.elevation) << r;
      EXPECT_EQ(typed.direction, by_layout.direction) << r;
      EXPECT_EQ(typed_position.latdeg, latlon.latdeg) << r;
      EXPECT_EQ(typed_position.latmin, latlon.latmin) << r;
      EXPECT_EQ(typed_position.latsec, latlon.latsec) << r;
      EXPECT_EQ(typed_position.londeg, latlon.londeg) << r;
      EXPECT_EQ(typed_position.lonmin, latlon.lonmin) << r;
      EXPECT_EQ(typed_position.lonsec, latlon.lonsec) << r;
    }
  }
  static constexpr std::string_view grid[][5]{
      // serial, easting, northing, zone, elevation text and codes
      {" 17", "0600000000", "01234567890", "0404", "012345B  4"},
      {"  1", "  600000.5", " 1234567.89", " 404", "  12 5L  "},
      {"+17", "-6000000  ", "    1.2E+03", "404 ", "    5 M  x"},
      {"   ", "          ", "           ", "    ", "          "},
      {" 17", "600,000.25", "01234567890", "0404", "012345B  4"},
  };
  GridStation typed_grid_station, grid_by_layout;
  const std::string latin1_grid = record({{7, "*81*"},
                                          {11, " 41"},
                                          {15, "N\xc3\xa9"},
                                          {45, "0600000000001234567890404"},
                                          {70,
                                           "\xc3\xa9"
                                           "45B"},
                                          {79, "\xff"}});
  ASSERT_EQ(read_grid_station(latin1_grid, typed_grid_station), ReadStatus::ok);
  ASSERT_EQ(read_grid_station(latin1_grid, grid_by_layout), ReadStatus::ok);
  for (const auto& row : grid) {
    const std::string r = record({{7, "*81*"},
                                  {11, row[0]},
                                  {15, "A NAME"},
                                  {45, row[1]},
                                  {55, row[2]},
                                  {66, row[3]},
                                  {70, row[4]}});
    std::string room;
    const RecordText view = record_view(r, room);
    ASSERT_TRUE(view.ascii) << r;
    typed_grid_station.grid = {};
    grid_by_layout.grid = {};
    const ReadStatus typed_status = read_grid_station(view, typed_grid_station);
    const PlaneCoordinates& typed_grid = typed_grid_station.grid;
    const PlaneCoordinates& xy = grid_by_layout.grid;
    ASSERT_EQ(read_grid_station(std::string_view(r), grid_by_layout), typed_status) << r;
    expect_same_fields(typed_grid_station, grid_by_layout, r);
    EXPECT_EQ(typed_grid_station.zone, grid_by_layout.zone) << r;
    EXPECT_EQ(typed_grid_station.metres, grid_by_layout.metres) << r;
    EXPECT_EQ(typed_grid_station.hundredths, grid_by_layout.hundredths) << r;
    EXPECT_EQ(typed_grid_station.trailing, grid_by_layout.trailing) << r;
    EXPECT_EQ(typed_grid.east, xy.east) << r;
    EXPECT_EQ(typed_grid.north, xy.north) << r;
  }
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

// A value too wide for its field would write asterisks: the record is then
// left as it was, wherever in the position the field stands.
TEST(ConvertedRecord, FieldTooNarrowLeavesTheRecord) {
  struct Case {
    int latd;
    double lats;
    int lond;
    double lons;
  };
  static constexpr Case cases[]{
      {100, 15.0, 96, 7.5},   // the first column: I2.2 of the latitude degrees
      {45, 100.0, 96, 7.5},   // columns 5-11: the latitude seconds
      {45, 15.0, 1000, 7.5},  // columns 13-15: I3.3 of the longitude degrees
      {45, 15.0, 96, 100.0},  // columns 18-24: the longitude seconds
      {45, 15.0, -96, 7.5},   // a sign has no room in I3.3
  };
  for (const auto& [latd, lats, lond, lons] : cases) {
    std::string r = grid_record();
    const std::string before = r;
    EXPECT_FALSE(convert_record(r, latd, 30, lats, 1, lond, 5, lons, 1)) << latd << ' ' << lond;
    EXPECT_EQ(r, before) << latd << ' ' << lats << ' ' << lond << ' ' << lons;
  }
  std::string r = grid_record();
  EXPECT_TRUE(convert_record(r, 99, 59, 59.99999, 1, 999, 59, 59.99999, 1));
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
  // Bytes beyond ASCII go out as they stand: Latin-1 in 80 bytes, and UTF-8
  // of 80 columns in more bytes than that.
  const std::string latin1 = record({{7, "*80*  1 J\xD6RG"}});
  const std::string utf8 = "      *80*  1 ÅÄÖ" + std::string(63, ' ');
  ASSERT_EQ(latin1.size(), 80u);
  ASSERT_GT(utf8.size(), 80u);
  write_record(kRecords, latin1);
  write_record(kRecords, utf8);
  EXPECT_EQ(out.str(), record({{7, "*80* SHORT"}}) + "\n" + long_line.substr(0, 80) + "\n" +
                           latin1 + "\n" + utf8 + "\n");
  bind(kInput, nullptr, nullptr);
  bind(kRecords, nullptr, nullptr);
}

// A record left in its line is the record take_record makes; only an ASCII
// line of 80 bytes or more is left there.
TEST(WholeRecords, ViewOfALineIsTheRecordTakeRecordMakes) {
  const std::string ascii = std::string(79, 'a') + "bc";
  const std::string utf8 = "      *80*  1 \u00C5\u00C4\u00D6" + std::string(70, 'x');
  const std::pair<std::string, bool> cases[]{
      {ascii.substr(0, 80), true},
      {ascii, true},
      {"      *80* SHORT", false},
      {"", false},
      {utf8, false},                                          // 80 columns are more bytes
      {ascii.substr(0, 70) + "\u00C5" + "bcdefghij", false},  // a wide character before 80
      {ascii.substr(0, 80) + "\u00C5\u00C4", true},           // wide only past column 80
      {record({{7, "*80*  1 J\xD6RG"}}), false},              // Latin-1
  };
  for (const auto& [line, in_place] : cases) {
    std::string made;
    take_record(line, true, made);
    std::string room;
    const RecordText view = record_view(line, room);
    EXPECT_EQ(view.text, made) << line;
    EXPECT_EQ(view.text.data() == line.data(), in_place) << line;
    // Only a record left in its line is known to be ASCII, as the same text.
    EXPECT_EQ(view.ascii.has_value(), in_place) << line;
    if (view.ascii) {
      EXPECT_EQ(view.ascii->text().data(), view.text.data()) << line;
    }
  }
}

// A record made only when it has the code is the record take_record makes,
// and a line is long alike, whether the code is there or not.
TEST(WholeRecords, RecordWithCodeAsTakeRecordTellsIt) {
  const std::string station = record({{7, "*80*  1 A"}});
  const std::string geoid = record({{7, "*84*  1"}, {70, "-248"}});
  const std::pair<std::string, bool> cases[]{
      {station, true},
      {geoid, true},
      {"      *84* SHORT", true},
      {"      *80* SHORT", true},
      {"  *84", true},
      {"", true},
      {station + "   ", true},  // blanks past 80: not long
      {station + "  x", true},  // long
      {geoid + "  x", true},    // long, with the code
      {station, false},         // what read_line cut off held more than blanks
      {station + "   ", false},
      {"  \u00C5   *84*  1", true},  // a wide character before the code
      {"      *84*  \u00C5" + std::string(75, ' ') + "x", true},  // wide, long by columns
      {"      *80*  \u00C5" + std::string(70, ' ') + "x", true},
  };
  for (const auto& [line, rest_blank] : cases) {
    std::string made;
    const bool long_line = take_record(line, rest_blank, made);
    std::string record;
    bool has = false;
    EXPECT_EQ(take_record_with_code(line, rest_blank, "*84*", record, has), long_line) << line;
    EXPECT_EQ(has, has_code(made, "*84*")) << line;
    if (has) {
      EXPECT_EQ(record, made) << line;
    }
  }
}

}  // namespace
}  // namespace korvan
