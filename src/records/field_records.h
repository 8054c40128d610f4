// Field records: 80-column *80*, *81* and *84* records.
#pragma once

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "io/channels.h"
#include "layout/layout.h"
#include "layout/text_columns.h"
#include "projections/angles.h"

namespace korvan {

inline constexpr std::size_t kRecordLength = 80;

// The record code stands in columns 7-10.
inline constexpr std::size_t kCodeColumn = 7;
inline constexpr std::size_t kCodeLength = 4;

// The station name, columns 15-44 of a field record: 30 columns, which are
// more bytes than that for a name beyond ASCII in UTF-8.
inline constexpr std::size_t kNameLength = 30;
using StationName = std::string;

inline StationName blank_name() {
  return StationName(kNameLength, ' ');
}

// Blanks `count` columns of a record from column `first` (counted from 1); a
// record shorter than 80 columns is first filled to 80 with blanks.
void blank_columns(std::string& record, std::size_t first, std::size_t count);

// has_code of a record whose columns may not be its bytes.
bool has_code_by_columns(std::string_view record, std::string_view code);

// True when columns 7-10 hold `code` ("*80*", "*81*", "*84*") exactly. Every
// record of a batch run is tested, most of them more than once: a record of
// 80 bytes, one a column, is tested where it stands.
inline bool has_code(std::string_view record, std::string_view code) {
  if (record.size() != kRecordLength) return has_code_by_columns(record, code);
  return record.substr(kCodeColumn - 1, kCodeLength) == code;
}

// Records read whose columns past 80 were not all blank. Counted by
// read_record; the batch runs keep the count of their first pass, which
// reads the whole file (the second may stop at a faulty record, and reads
// ahead of it on several threads), and report it.
struct LongRecordsBlock {
  int count = 0;
  int in_file = 0;  // of the batch input file, from the first pass
};
inline LongRecordsBlock long_records;

// (A80) of a line of a file into `record`: a short line padded with blanks,
// a longer one cut after column 80. True when the line is long: the columns
// cut off held more than blanks (`rest_blank` false: what read_line cut off a
// line longer than kKeptLine bytes held more than blanks). A record of UTF-8
// text beyond ASCII has 80 characters and more bytes.
bool take_record(std::string_view line, bool rest_blank, std::string& record);

// The record take_record makes of `line`, in `room`; what the columns past
// 80 hold is not told.
std::string_view record_made(std::string_view line, std::string& room);

// A record of a second pass: its text, and the same text as ASCII when its
// bytes were found to be so, which the station readers then do not test again.
struct RecordText {
  std::string_view text;
  std::optional<AsciiText> ascii;
  operator std::string_view() const { return text; }
};

// The record take_record makes of `line`, left where it lies when the line's
// first 80 columns are 80 bytes of ASCII, the usual record; any other record
// is made in `room`. What the columns past 80 hold is not told. Inline, as
// every record of a second pass comes this way.
inline RecordText record_view(std::string_view line, std::string& room) {
  // Its first 80 bytes ASCII, a line's first 80 columns are those bytes,
  // whatever stands after them.
  if (line.size() >= kRecordLength) {
    if (const std::optional<AsciiText> ascii = AsciiText::of(line.substr(0, kRecordLength))) {
      return {ascii->text(), ascii};
    }
  }
  return {record_made(line, room), std::nullopt};
}

// take_record_with_code of any line, the few that the inline test below does not settle.
bool take_line_with_code(std::string_view line, bool rest_blank, std::string_view code,
                         std::string& record, bool& has);

// As take_record, but the record is made only when columns 7-10 hold `code`;
// `has` says whether they do. Inline for the usual line of a first pass, of
// 80 bytes at most with ASCII codes, which has no column past 80: only a
// record with `code` is made.
inline bool take_record_with_code(std::string_view line, bool rest_blank, std::string_view code,
                                  std::string& record, bool& has) {
  constexpr std::size_t kCodeEnd = kCodeColumn - 1 + kCodeLength;
  if (line.size() >= kCodeEnd && line.size() <= kRecordLength &&
      !has_high_byte(line.substr(0, kCodeEnd))) {
    has = line.substr(kCodeColumn - 1, kCodeLength) == code;
    return has && take_record(line, rest_blank, record);
  }
  return take_line_with_code(line, rest_blank, code, record, has);
}

// Whether the record take_record makes of `line` has `code` in columns 7-10:
// tested where the line lies when those columns are bytes, else on the
// record made in `room`.
bool line_has_code(std::string_view line, std::string_view code, std::string& room);

// Reads the next record of `unit` with (A80): a short line is padded with
// blanks, a longer one cut after column 80 (and counted in long_records when
// the columns cut off held more than blanks). False at the end of the file.
// A record of UTF-8 text beyond ASCII has 80 characters and more bytes.
bool read_record(int unit, std::string& record);

// Reads the next record of `unit` as read_record does, counting it as long
// alike, but makes the record in `record` only when columns 7-10 hold `code`;
// `has` says whether they do. False at the end of the file.
bool read_record_with_code(int unit, std::string_view code, std::string& record, bool& has);

// write_record of a record of other than 80 bytes: its first 80 columns,
// blanks after its end.
void write_record_by_columns(int unit, std::string_view record);

// Writes all 80 columns of a record with (A80): 80 columns, whatever the
// bytes, written as they stand, as (A80) would count the columns again by the
// bytes as they are now. A record of 80 bytes is its 80 columns already (no
// column takes less than a byte), and is made in the file's buffer as a
// compiled line is, by a copy of a size known here: inline, as every
// converted station writes one.
inline void write_record(int unit, std::string_view record) {
  if (record.size() != kRecordLength) return write_record_by_columns(unit, record);
  if (char* at = line_room(unit, kRecordLength + 1)) {
    std::memcpy(at, record.data(), kRecordLength);
    at[kRecordLength] = '\n';
    return keep_line(unit, kRecordLength + 1);
  }
  write_text_line(unit, record);
}

// "n name" of a record, its serial number and station name without the blanks
// around them, for the messages that name a station.
std::string station_label(std::string_view record);

// A geodetic position as a record or the keyboard gives it: degrees,
// minutes and seconds of the latitude, north, and of the longitude, west
// unless its direction says east.
struct LatLon {
  int latdeg = 0;
  int latmin = 0;
  double latsec = 0;
  int londeg = 0;
  int lonmin = 0;
  double lonsec = 0;
};

// The degrees of the latitude, and of the longitude's magnitude (sum_of_parts).
inline double latitude_degrees(const LatLon& p) {
  return sum_of_parts(p.latdeg, p.latmin, p.latsec);
}
inline double longitude_degrees(const LatLon& p) {
  return sum_of_parts(p.londeg, p.lonmin, p.lonsec);
}

// Plane coordinates, metres.
struct PlaneCoordinates {
  double north = 0;
  double east = 0;
};

// *80* position into `position` and the direction in column 69; error when a
// field cannot be read, the position is out of range or column 56 says south.
ReadStatus read_position(std::string_view record, LatLon& position, char& direction);

// *81* easting and northing into `grid` and the zone code; error when a field
// cannot be read.
ReadStatus read_grid(std::string_view record, PlaneCoordinates& grid, int& zone);

// The fields of a station record that its listing line shows: serial number
// (columns 11-13), name (15-44) and elevation code (76). A serial number or
// elevation that cannot be read is zero and marked absent.
struct StationFields {
  int serial = 0;
  StationName name = blank_name();
  char code = ' ';
  bool serial_ok = true;
  bool elevation_ok = true;
};

// An *80* station: its position (columns 45-55 and 57-68), its elevation
// (columns 70-75, F6.2), the hemisphere of its latitude (column 56, which
// must not say south) and the direction of its longitude (column 69, 'E' for
// east).
struct GeodeticStation : StationFields {
  LatLon position;
  double elevation = 0;
  char hemisphere = ' ';
  char direction = ' ';
};

// An *81* station: its grid (easting in columns 45-54, northing in 55-65),
// its elevation as the record's text, whole metres (columns 70-73) and
// hundredths (74-75), copied as it stands; the first column of the trailing
// code (79), and the zone code (66-69).
struct GridStation : StationFields {
  PlaneCoordinates grid;
  std::string metres = std::string(4, ' ');
  std::string hundredths = std::string(2, ' ');
  char trailing = ' ';
  int zone = 0;
};

// An *80* record read once: the position, as read_position, and the other
// fields into `station`. Error when the position cannot be read or
// is out of range; a faulty serial number or elevation is marked absent and
// the other fields are still read.
ReadStatus read_geodetic_station(const RecordText& record, GeodeticStation& station);
inline ReadStatus read_geodetic_station(std::string_view record, GeodeticStation& station) {
  return read_geodetic_station(RecordText{record, std::nullopt}, station);
}

// The fields of an *80* record but its position, for a station whose
// position is given apart from the record.
void read_station_fields(std::string_view record, GeodeticStation& station);

// An *81* record read once: the grid, as read_grid, and the other fields
// into `station`. Error when the grid cannot be read; a faulty serial
// number is marked absent and the other fields are still read.
ReadStatus read_grid_station(const RecordText& record, GridStation& station);
inline ReadStatus read_grid_station(std::string_view record, GridStation& station) {
  return read_grid_station(RecordText{record, std::nullopt}, station);
}

// The fields of an *81* record but its grid and zone.
void read_station_fields(std::string_view record, GridStation& station);

// Turns a record into the converted *80* record of a position given as
// degrees, minutes, seconds and sign flag of latitude and longitude (west
// positive); columns 1-6, 11-44 and 70-80 are kept. A position whose fields
// would be asterisks, which no program reads back, leaves the record as it
// was: false.
bool convert_record(std::string& record, int latd, int latm, double lats, int latsign, int lond,
                    int lonm, double lons, int lonsign);

}  // namespace korvan
