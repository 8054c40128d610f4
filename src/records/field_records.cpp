#include "records/field_records.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "io/channels.h"
#include "layout/compiled_line.h"
#include "layout/compiled_read.h"
#include "layout/text_columns.h"
#include "projections/angles.h"
#include "projections/to_int32.h"

namespace korvan {

namespace {

// Columns 45-69 of an *80* record: latitude, hemisphere, longitude, direction.
constexpr std::size_t kPositionColumn = 45;
constexpr std::size_t kPositionLength = 25;
// The serial number stands in columns 11-13, the name in 15-44, the
// elevation in 70-75.
constexpr std::size_t kSerialColumn = 11;
constexpr std::size_t kSerialLength = 3;
constexpr std::size_t kNameColumn = 15;
constexpr std::size_t kElevationColumn = 70;
constexpr std::size_t kElevationLength = 6;

// The fields of the station records, as pieces of layouts that the reads
// join. Each piece opens with a tab to its first column, so it reads the same
// columns whatever piece stands before it, on a line with commas too.
constexpr char kSerialField[] = "T11,I3";
constexpr char kNameField[] = "T15,A30";
// *80*: latitude, hemisphere, longitude, direction; elevation and its code.
constexpr char kPositionFields[] = "T45,I2,I2,F7.5,A1,I3,I2,F7.5,T69,A1";
constexpr char kElevationFields[] = "T70,F6.2,A1";
// *81*: easting, northing, zone code; elevation as text, its code, trailing code.
constexpr char kGridFields[] = "T45,F10.3,T55,F11.3,T66,I4";
constexpr char kElevationTextFields[] = "T70,A4,A2,A1,T79,A1";

// A station record's one read of every field, in column order: by the typed
// read of its layout, or by the layout made at run time from the same text.
constexpr auto kGeodeticStation =
    layout_of(kSerialField, kNameField, kPositionFields, kElevationFields);
constexpr auto kGridStation =
    layout_of(kSerialField, kNameField, kGridFields, kElevationTextFields);

// Seconds are stored in units of 0.00001". The addend that rounds them is
// 0.499999 rounded to single precision, not one half: seconds a hair above
// half a unit are still cut.
constexpr double kSecondUnits = 100000.0;
constexpr double kRoundingAddend = 0.4999989867210388;

int second_units(double seconds) {
  return to_int32(seconds * kSecondUnits + kRoundingAddend);
}

// A record text of exactly 80 columns: shorter texts are filled with blanks.
// A text of 80 bytes or more and no more than 80 columns is taken as it
// stands: a record whose bytes that were not UTF-8 were written over may read
// as UTF-8 of fewer columns, and it keeps the columns it was read with.
std::string full_record(std::string_view record) {
  if (record.size() >= kRecordLength && column_count(record) <= kRecordLength) {
    return std::string(record);
  }
  std::string text(record.substr(0, column_offset(record, kRecordLength)));
  text.append(kRecordLength - std::min(kRecordLength, column_count(text)), ' ');
  return text;
}

// Columns first .. first + count - 1 (from 1) of a record, as bytes.
std::string_view columns(std::string_view record, std::size_t first, std::size_t count) {
  if (record.size() == kRecordLength || !has_high_byte(record)) {  // one byte per column
    return record.substr(std::min(first - 1, record.size()), count);
  }
  const std::size_t begin = column_offset(record, first - 1);
  return record.substr(begin, column_offset(record, first - 1 + count) - begin);
}

// True when the position's columns hold an asterisk, the mark of a field too
// narrow for its value. Every converted record is searched: its 25 columns
// are two overlapping blocks of 16, compared with '*' at once.
bool has_asterisk(const std::array<char, kPositionLength>& text) {
#if defined(__SSE2__)
  static_assert(kPositionLength >= 16 && kPositionLength <= 32, "two blocks of 16 cover it");
  const __m128i star = _mm_set1_epi8('*');
  const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data()));
  const __m128i tail =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + kPositionLength - 16));
  const __m128i found = _mm_or_si128(_mm_cmpeq_epi8(head, star), _mm_cmpeq_epi8(tail, star));
  return _mm_movemask_epi8(found) != 0;
#else
  return std::find(text.begin(), text.end(), '*') != text.end();
#endif
}

// True when `p` is a position: each part within its range, and the latitude
// north. A record whose column 56 says south ("S", or a small s)
// names a position no zone converts: taken as north, it would be converted
// thousands of kilometres from where it lies.
bool position_in_range(const LatLon& p, char hemisphere) {
  return hemisphere != 'S' && hemisphere != 's' &&
         dms_in_range(p.latdeg, kMostLatitudeDegrees, p.latmin, p.latsec) &&
         dms_in_range(p.londeg, kMostLongitudeDegrees, p.lonmin, p.lonsec);
}

}  // namespace

std::string station_label(std::string_view record) {
  auto trimmed = [](std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::string_view();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
  };
  const std::string full = full_record(record);
  std::string label(trimmed(columns(full, kSerialColumn, kSerialLength)));
  const std::string_view name = trimmed(columns(full, kNameColumn, kNameLength));
  if (!label.empty() && !name.empty()) label += ' ';
  return label.append(name);
}

bool has_code_by_columns(std::string_view record, std::string_view code) {
  return columns(record, kCodeColumn, kCodeLength) == code;
}

void blank_columns(std::string& record, std::size_t first, std::size_t count) {
  if (column_count(record) < kRecordLength) record = full_record(record);
  const std::string_view part = columns(record, first, count);
  const auto begin = static_cast<std::size_t>(part.data() - record.data());
  record.replace(begin, part.size(), count, ' ');
}

namespace {

// A line is long when its columns past the record's `end` (a byte offset)
// were not all blank: they are not read, and the run says so.
bool is_long(std::string_view line, std::size_t end, bool rest_blank) {
  return line.size() > end &&
         (line.find_first_not_of(' ', end) != std::string_view::npos || !rest_blank);
}

}  // namespace

// (A80) of a line read into an 80-character text: the line's first 80
// columns, blanks after its end. Done as the copy it is, since every record
// of a batch run comes this way.
bool take_record(std::string_view line, bool rest_blank, std::string& record) {
  // Columns are bytes unless the line is UTF-8 beyond ASCII.
  const bool wide = has_high_byte(line) && is_wide(line);
  const std::size_t end =
      wide ? column_offset(line, kRecordLength) : std::min(line.size(), kRecordLength);
  if (end == kRecordLength && !wide) {  // the common record: 80 bytes, copied as one block
    record.resize(kRecordLength);
    std::memcpy(record.data(), line.data(), kRecordLength);
    return is_long(line, end, rest_blank);
  }
  record.assign(line.substr(0, end));
  const std::size_t columns = wide ? column_count(record) : record.size();
  if (columns < kRecordLength) record.append(kRecordLength - columns, ' ');
  return is_long(line, end, rest_blank);
}

std::string_view record_made(std::string_view line, std::string& room) {
  take_record(line, true, room);
  return room;
}

bool take_line_with_code(std::string_view line, bool rest_blank, std::string_view code,
                         std::string& record, bool& has) {
  constexpr std::size_t kCodeEnd = kCodeColumn - 1 + kCodeLength;
  if (has_high_byte(line.substr(
          0, kCodeEnd))) {  // columns may not be bytes: the record as read_record makes it
    const bool long_line = take_record(line, rest_blank, record);
    has = has_code(record, code);
    return long_line;
  }
  // Columns 1-10 are one byte each: the code is tested where the line lies,
  // and only a record that has it is copied.
  has = line.size() >= kCodeEnd && line.substr(kCodeColumn - 1, kCodeLength) == code;
  if (has) return take_record(line, rest_blank, record);
  // A line of 80 bytes or fewer has no column past 80, whatever its bytes.
  if (line.size() <= kRecordLength) return false;
  const bool wide = has_high_byte(line) && is_wide(line);
  return is_long(line, wide ? column_offset(line, kRecordLength) : kRecordLength, rest_blank);
}

bool line_has_code(std::string_view line, std::string_view code, std::string& room) {
  constexpr std::size_t kCodeEnd = kCodeColumn - 1 + kCodeLength;
  if (!has_high_byte(line.substr(0, kCodeEnd))) {
    return line.size() >= kCodeEnd && line.substr(kCodeColumn - 1, kCodeLength) == code;
  }
  take_record(line, true, room);
  return has_code(room, code);
}

bool read_record(int unit, std::string& record) {
  std::string_view line;
  if (!read_line(unit, line)) return false;
  if (take_record(line, rest_of_line_blank(unit), record)) ++long_records.count;
  return true;
}

bool read_record_with_code(int unit, std::string_view code, std::string& record, bool& has) {
  std::string_view line;
  if (!read_line(unit, line)) return false;
  if (take_record_with_code(line, rest_of_line_blank(unit), code, record, has))
    ++long_records.count;
  return true;
}

void write_record_by_columns(int unit, std::string_view record) {
  write_text_line(unit, full_record(record));
}

ReadStatus read_position(std::string_view record, LatLon& p, char& direction) {
  static const Layout kPosition(layout_of(kPositionFields).view());
  char hemisphere = ' ';
  const ReadStatus read = read_text(
      record, kPosition,
      {&p.latdeg, &p.latmin, &p.latsec, &hemisphere, &p.londeg, &p.lonmin, &p.lonsec, &direction});
  // A position no angle has (latitude 99 99 99.99999) is as faulty as one
  // that cannot be read.
  if (read == ReadStatus::ok && !position_in_range(p, hemisphere)) return ReadStatus::error;
  return read;
}

ReadStatus read_grid(std::string_view record, PlaneCoordinates& grid, int& zone) {
  static const Layout kGrid(layout_of(kGridFields).view());
  return read_text(record, kGrid, {&grid.east, &grid.north, &zone});
}

namespace {

// A station's marks set and its name given its 30 columns before a read
// into it. A text target takes as many columns as it holds characters, and
// a station is read into record after record: a name left by the last
// record, whose field was not UTF-8 but held a valid UTF-8 pair, would
// otherwise count a column less and lose the next name's first.
void begin_read(StationFields& s) {
  s.serial_ok = true;
  s.elevation_ok = true;
  s.name.assign(kNameLength, ' ');  // keeps its room from station to station
}

// The elevation text's 4 and 2 columns, for the same reason.
constexpr std::size_t kMetresLength = 4;
constexpr std::size_t kHundredthsLength = 2;

void blank_elevation_text(GridStation& s) {
  s.metres.assign(kMetresLength, ' ');
  s.hundredths.assign(kHundredthsLength, ' ');
}

// A text of N bytes, for a typed read of Aw into all of them: a read into
// a text of a length known at compile time writes each of its bytes (the
// field's characters, blanks after them), so what the text held before, or
// whether its bytes were its columns, is of no matter.
template <std::size_t N>
std::span<char, N> text_read_over(std::string& text) {
  if (text.size() != N) text.resize(N);
  return std::span<char, N>(text.data(), N);
}

void blank_fields(StationFields& s) {
  begin_read(s);
  s.serial = 0;
  s.code = ' ';
}

ReadStatus read_fields(std::string_view text, GeodeticStation& s) {
  static const Layout kFields(layout_of(kSerialField, kNameField, kElevationFields).view());
  return read_text(text, kFields, {&s.serial, &s.name, &s.elevation, &s.code});
}

ReadStatus read_fields(std::string_view text, GridStation& s) {
  static const Layout kFields(layout_of(kSerialField, kNameField, kElevationTextFields).view());
  return read_text(text, kFields,
                   {&s.serial, &s.name, &s.metres, &s.hundredths, &s.code, &s.trailing});
}

}  // namespace

// The read stops at the first field it cannot read; such a field is then
// blanked so that the fields after it are still read.
void read_station_fields(std::string_view record, GeodeticStation& station) {
  static const Layout kSerial(layout_of(kSerialField).view());
  blank_fields(station);
  station.elevation = 0;
  if (read_fields(record, station) == ReadStatus::ok) return;
  std::string text(record);
  int serial = 0;
  if (read_text(text, kSerial, {&serial}) != ReadStatus::ok) {
    station.serial_ok = false;
    blank_columns(text, kSerialColumn, kSerialLength);
  }
  if (read_fields(text, station) != ReadStatus::ok) {
    station.elevation_ok = false;
    blank_columns(text, kElevationColumn, kElevationLength);
    read_fields(text, station);
  }
  if (!station.serial_ok) station.serial = 0;
}

// Only the serial number can fail to read; it is then blanked so that the
// other fields are still read.
void read_station_fields(std::string_view record, GridStation& station) {
  blank_fields(station);
  blank_elevation_text(station);
  station.trailing = ' ';
  if (read_fields(record, station) == ReadStatus::ok) return;
  std::string text(record);
  blank_columns(text, kSerialColumn, kSerialLength);
  read_fields(text, station);
  station.serial = 0;
  station.serial_ok = false;
}

namespace {

// The layouts of a station record's one read of every field.
const Layout& geodetic_station_layout() {
  static const Layout layout(kGeodeticStation.view());
  return layout;
}

const Layout& grid_station_layout() {
  static const Layout layout(kGridStation.view());
  return layout;
}

// A station record that the typed read does not take, read by its layout as
// any read; a record with a field that cannot be read is read again piece
// by piece, as the rare record it is: the position alone says whether it can
// be converted, and the other fields are read with each faulty one blanked.
// Out of line, so that the usual read sets up none of it.
[[gnu::noinline]] ReadStatus read_by_layout(std::string_view record, GeodeticStation& s) {
  begin_read(s);
  LatLon& p = s.position;
  if (read_text(record, geodetic_station_layout(),
                {&s.serial, &s.name, &p.latdeg, &p.latmin, &p.latsec, &s.hemisphere, &p.londeg,
                 &p.lonmin, &p.lonsec, &s.direction, &s.elevation, &s.code}) == ReadStatus::ok) {
    return position_in_range(p, s.hemisphere) ? ReadStatus::ok : ReadStatus::error;
  }
  if (read_position(record, p, s.direction) == ReadStatus::error) return ReadStatus::error;
  read_station_fields(record, s);
  return ReadStatus::ok;
}

[[gnu::noinline]] ReadStatus read_by_layout(std::string_view record, GridStation& s) {
  begin_read(s);
  blank_elevation_text(s);
  if (read_text(record, grid_station_layout(),
                {&s.serial, &s.name, &s.grid.east, &s.grid.north, &s.zone, &s.metres, &s.hundredths,
                 &s.code, &s.trailing}) == ReadStatus::ok) {
    return ReadStatus::ok;
  }
  if (read_grid(record, s.grid, s.zone) == ReadStatus::error) return ReadStatus::error;
  read_station_fields(record, s);
  return ReadStatus::ok;
}

}  // namespace

// A record of ASCII, the usual one, is read by the typed read of every field
// in column order; any other, or one it does not take, by its layout.
ReadStatus read_geodetic_station(const RecordText& record, GeodeticStation& s) {
  s.serial_ok = true;
  s.elevation_ok = true;
  LatLon& p = s.position;
  if (record.ascii &&
      CompiledRead<kGeodeticStation>::read(
          *record.ascii, s.serial, text_read_over<kNameLength>(s.name), p.latdeg, p.latmin,
          p.latsec, s.hemisphere, p.londeg, p.lonmin, p.lonsec, s.direction, s.elevation, s.code)) {
    return position_in_range(p, s.hemisphere) ? ReadStatus::ok : ReadStatus::error;
  }
  return read_by_layout(record.text, s);
}

// As read_geodetic_station, for the grid.
ReadStatus read_grid_station(const RecordText& record, GridStation& s) {
  s.serial_ok = true;
  s.elevation_ok = true;
  if (record.ascii && CompiledRead<kGridStation>::read(
                          *record.ascii, s.serial, text_read_over<kNameLength>(s.name), s.grid.east,
                          s.grid.north, s.zone, text_read_over<kMetresLength>(s.metres),
                          text_read_over<kHundredthsLength>(s.hundredths), s.code, s.trailing)) {
    return ReadStatus::ok;
  }
  return read_by_layout(record.text, s);
}

bool convert_record(std::string& record, int latd, int latm, double lats, int latsign, int lond,
                    int lonm, double lons, int lonsign) {
  // Columns 45-69: latitude DDMMSSsssss and hemisphere, longitude DDDMMSSsssss
  // and direction, written as one range so that 1-6, 11-44 and 70-80 pass through.
  std::array<char, kPositionLength> position;  // on the stack: every converted record makes one
  write_text<"(I2.2,I2.2,I7.7,A1,I3.3,I2.2,I7.7,A1)">(
      position, latd, latm, second_units(lats), std::string_view(latsign > 0 ? "N" : "S"), lond,
      lonm, second_units(lons), std::string_view(lonsign > 0 ? "W" : "E"));
  if (has_asterisk(position)) return false;
  const std::string_view text(position.data(), position.size());
  // A record of 80 bytes is its 80 columns already, whatever its bytes, and
  // is written by bytes in place: the usual record.
  if (record.size() == kRecordLength) {
    std::copy(text.begin(), text.end(), record.begin() + (kPositionColumn - 1));
    std::copy_n("*80*", kCodeLength, record.begin() + (kCodeColumn - 1));
    return true;
  }
  record = full_record(record);
  // Both ranges are found before either is written, and each is written by
  // its place as found: writing over bytes that were not UTF-8 may leave a
  // text that is, whose columns would then differ (a record converted again,
  // in a further zone, would have its fields one place off).
  const std::string_view code = columns(record, kCodeColumn, kCodeLength);
  const std::string_view place = columns(record, kPositionColumn, kPositionLength);
  const auto code_at = static_cast<std::size_t>(code.data() - record.data());
  const std::size_t code_size = code.size();
  const auto place_at = static_cast<std::size_t>(place.data() - record.data());
  const std::size_t place_size = place.size();
  record.replace(place_at, place_size, text);
  record.replace(code_at, code_size, "*80*");  // left of the position: its place stands
  return true;
}

}  // namespace korvan
