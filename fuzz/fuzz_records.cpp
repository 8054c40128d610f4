// The record operations on random 80-column records.
//
// Input: the first line is the record (cut or filled to 80 columns), the
// second a zone answer read as (I4,1X,I4,1X,I4), every further line a
// candidate *84* record for the geoid-height table. The record goes through
// every operation that a batch run applies to it: record code, the *80*
// position and the *81* grid reads, both drivers with the listing, the screen
// and the record file, and the result formatting with whatever the grid
// fields hold as raw numbers. Checked: a geoid look-up of each serial number
// in the table, its neighbour and the ends of the range gives what a scan of
// the whole table gives; listing and screen
// lines are ended
// and at most 133 columns; each converted record is 80 columns, *80*, its
// position columns digits or asterisks with N/S and W/E, and columns 1-6,
// 11-44 and 70-80 those of the record it came from.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "layout/layout.h"
#include "projections/constants.h"
#include "records/field_records.h"
#include "records/geoid.h"
#include "report/drivers.h"
#include "report/formgp.h"
#include "report/formpc.h"
#include "report/report.h"
#include "zones/zone_table.h"

namespace korvan::fuzzing {
namespace {

constexpr std::size_t kListingColumns = 133;

// The first column (counted from 0) and width of the position fields of a converted record:
// latitude degrees, minutes and seconds, then longitude degrees, minutes and seconds.
constexpr std::pair<std::size_t, std::size_t> kPositionFields[] = {{44, 2}, {46, 2}, {48, 7},
                                                                   {56, 3}, {59, 2}, {61, 7}};

bool digits(std::string_view columns) {
  return !columns.empty() && columns.find_first_not_of("0123456789") == std::string_view::npos;
}

// Every converted record against the record it was made from, column by
// column: a converted record never holds asterisks, which nothing reads back.
// Its columns are counted as the original's were (bytes that were not UTF-8
// may be written over so that the rest is).
void check_converted(std::string_view written, const std::string& original) {
  require(written.empty() || written.back() == '\n', "record file lines are ended");
  const bool by_characters = column_count_of(original) != original.size();
  const auto cols = [&](std::string_view text, std::size_t first, std::size_t count) {
    return by_characters ? line_columns(text, first, count)
                         : text.substr(std::min(first, text.size()), count);
  };
  for (const std::string_view line : split_lines(written)) {
    const std::size_t columns = by_characters ? column_count_of(line) : line.size();
    require(columns == kRecordLength, "a converted record has 80 columns", line);
    require(cols(line, 6, 4) == "*80*", "a converted record is *80*", line);
    require(cols(line, 0, 6) == cols(original, 0, 6), "columns 1-6 kept", line);
    require(cols(line, 10, 34) == cols(original, 10, 34), "columns 11-44 kept", line);
    require(cols(line, 69, 11) == cols(original, 69, 11), "columns 70-80 kept", line);
    for (const auto& [first, length] : kPositionFields) {
      require(digits(cols(line, first, length)), "position fields are digits", line);
    }
    // A south latitude, which the forward run cannot read back, is never written.
    require(cols(line, 55, 1) == "N", "column 56 is N", line);
    require(cols(line, 44, 2) <= "90", "the latitude is at most 90 degrees", line);
    require(cols(line, 68, 1) == "W" || cols(line, 68, 1) == "E", "column 69 is W or E", line);
  }
}

// The look-up by its definition: a scan of every *84* record in file order,
// the last one of the serial number counting; five blanks for none.
std::string scanned_geoid(const std::vector<GeoidEntry>& entries, int serial) {
  std::string height(5, ' ');
  for (const GeoidEntry& entry : entries) {
    if (entry.serial == serial) height.assign(entry.height.begin(), entry.height.end());
  }
  return height;
}

struct Outputs {
  std::ostringstream screen;
  std::ostringstream listing;
  std::ostringstream records;
};

void bind_outputs(Outputs& o) {
  bind(kScreen, nullptr, &o.screen);
  bind(kListing, nullptr, &o.listing);
  bind(kRecords, nullptr, &o.records);
}

}  // namespace
}  // namespace korvan::fuzzing

// The ellipsoid, the zone table and its set-ups, made once as the program
// makes them: no input changes them.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  korvan::setconst();
  korvan::tblspc();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvan;
  using namespace korvan::fuzzing;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto lines = split_lines(input);
  const std::string record = as_record(lines.empty() ? std::string_view{} : lines[0]);

  reset_blocks();
  Outputs out;
  bind_outputs(out);

  static const Layout zones_field("(I4,1X,I4,1X,I4)");
  ZoneCodes icode{404, 0, 0};
  if (lines.size() > 1 &&
      read_text(lines[1], zones_field, {&icode[0], &icode[1], &icode[2]}) != ReadStatus::ok) {
    icode = ZoneCodes{404, 5001, 2702};
  }
  std::vector<GeoidEntry> entries;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const std::string height_record = as_record(lines[i]);  // as read with (A80)
    if (!has_code(height_record, "*84*")) continue;
    entries.push_back(read_geoid(height_record));
    add_geoid(entries.back());
  }
  std::vector<int> serials{-100, -99, -1, 0, 1, 998, 999, 1000, static_cast<int>(size) - 100};
  for (const GeoidEntry& entry : entries) {
    if (entry.serial) serials.insert(serials.end(), {*entry.serial, *entry.serial + 1});
  }
  for (const int serial : serials) {
    require(find_geoid(serial) == scanned_geoid(entries, serial),
            "a geoid look-up finds the last entry of its serial",
            find_geoid(serial) + "] want [" + scanned_geoid(entries, serial));
  }
  // Start near the end of a page now and then, so page headers come in between.
  files_block.to_write("setting the page count").lines = size % 53;
  report_block.to_write("setting the listing kind").iprint = static_cast<int>(size % 4);
  report_block.to_write("setting the listing kind").title = record.substr(0, 8);

  LatLon latlon;
  char direction = ' ';
  if (read_position(record, latlon, direction) == ReadStatus::ok) {
    const int east = direction == 'E' ? 1 : 0;
    drgppc(record, latlon, icode, 1, east);
    drgppc(record, latlon, icode, 0, east);
  }
  PlaneCoordinates xy;
  int zone = 0;
  const ReadStatus grid = read_grid(record, xy, zone);
  if (grid == ReadStatus::ok) {
    std::string converted = record;
    drpcgp(converted, xy, ZoneCodes{zone, icode[1], icode[2]}, 1, 1);
    converted = record;
    drpcgp(converted, xy, ZoneCodes{zone, icode[1], icode[2]}, 1, 0);
  }
  // The formatting alone on whatever the grid fields hold, far outside any zone.
  formgp(record, latlon, xy.north, xy.east, xy.north - xy.east, xy.east / 1e6, "CA 4", 1, 1);
  formgp(record, latlon, xy.north, xy.east, xy.east, xy.north, "CA 4", 1, 2);
  formgp(record, latlon, xy.north, xy.east, -xy.north, xy.east, "CA 4", 0, 1);
  std::string converted = record;
  formpc(converted, xy, xy.north / 1e6, xy.east / 1e6, 1, 1, 1, "CA 4", xy.east, xy.north);
  converted = record;
  formpc(converted, xy, xy.east, xy.north, 1, 2, 0, "CA 4", -xy.north, xy.east);

  require_lines(out.listing.str(), kListingColumns, "listing lines are ended and fit 133 columns");
  require_lines(out.screen.str(), kListingColumns, "screen lines are ended and fit 133 columns");
  check_converted(out.records.str(), record);
  reset_blocks();
  return 0;
}
