// Columns that the forward and the inverse listing lines share.
#pragma once

#include <string>
#include <string_view>

#include "io/channels.h"
#include "io/compiled_write.h"
#include "layout/compiled_line.h"
#include "records/geoid.h"
#include "zones/grid_units.h"

namespace korvan {

// The six-column geoid-height text of a station: the geoid column of the
// height of its serial number, six blanks when it has none. The column was
// made as the height was added to the table.
inline std::string_view geoid_text(int serial) {
  return find_geoid_column(serial);
}

// The first lines of a page header by the listing kind: "1", then the
// preliminary or final listing line with the project number, or empty lines.
void listing_kind_lines();

// The words of a listing that name the unit of its northings and eastings:
// the header line that says it (none in metres), the word over their columns
// and the explanation page's.
struct UnitWords {
  std::string_view given;
  std::string_view column;
  std::string_view explained;
};
UnitWords unit_words(GridUnit unit);

// A listing line of kText: compiled in metres, the usual listing; in feet
// (kInFeet) by its layout parsed at run time, so that the forms in feet add
// no compiled lines to the program.
template <bool kInFeet, LayoutText kText, class... Values>
void write_listing_line(const Values&... values) {
  if constexpr (kInFeet) {
    write_parsed_line<kText>(kListing, values...);
  } else {
    write_line<kText>(kListing, values...);
  }
}

// The page header's line below the datum: in feet, the line that says so
// (NORTHING AND EASTING GIVEN IN U.S. SURVEY FEET); blank in metres.
void unit_line();

// A page header of either listing: the listing kind's lines, the `title`,
// the unit line, the `caption`, then its line `units`, whose two text fields
// take the unit's word over the northing and easting columns, and two empty
// lines. The lines of literals alone are written from their prepared text.
void page_header(const Layout& title, const Layout& caption, const Layout& units);

// The screen line of report_unreadable, for a station with a field left out.
void unreadable_line(bool serial_ok, bool elevation_ok, std::string_view record);

// Tells on the screen, in one line that shows the record, that the station's
// serial number or elevation (or both) cannot be read and is left out. Asked
// for every station listed: the test alone stands here.
inline void report_unreadable(bool serial_ok, bool elevation_ok, std::string_view record) {
  if (!serial_ok || !elevation_ok) unreadable_line(serial_ok, elevation_ok, record);
}

}  // namespace korvan
