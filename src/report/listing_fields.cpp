/*
 * Writes the page header lines to the listing channel and, on the screen, the message for a
 * station with an unreadable field. page_header runs the header, calling listing_kind_lines and
 * unit_line between its own writes. They read the shared report block, so its kind, title and unit
 * must be set before a page starts.
 */
#include "report/listing_fields.h"

#include "io/channels.h"
#include "layout/compiled_line.h"
#include "layout/layout.h"
#include "records/geoid.h"
#include "report/report.h"

namespace korvan {

// Both flags false is tested first, or the serial branch would take that case and leave the
// elevation unmentioned; both true writes nothing.
void unreadable_line(bool serial_ok, bool elevation_ok, std::string_view record) {
  static const Layout kSerial("(' SERIAL NUMBER CANNOT BE READ, NO GEOID HEIGHT: ',A)");
  static const Layout kElevation("(' ELEVATION CANNOT BE READ, NOT LISTED: ',A)");
  static const Layout kBoth("(' SERIAL NUMBER AND ELEVATION CANNOT BE READ: ',A)");
  if (!serial_ok && !elevation_ok) {
    write(kScreen, kBoth, {record});
  } else if (!serial_ok) {
    write(kScreen, kSerial, {record});
  } else if (!elevation_ok) {
    write(kScreen, kElevation, {record});
  }
}

UnitWords unit_words(GridUnit unit) {
  switch (unit) {
    case GridUnit::us_survey_foot:
      return {"U.S. SURVEY FEET", "US FT", "U.S. survey feet"};
    case GridUnit::international_foot:
      return {"INTERNATIONAL FEET", "INT FT", "international feet"};
    case GridUnit::metre:
      break;
  }
  // Metres leave the switch to come here, as would a value outside the enumeration.
  return {"", "METER", "meters"};
}

void unit_line() {
  static const Layout kGiven("(T43,'NORTHING AND EASTING GIVEN IN ',A)");
  // The blank line keeps the header the same length in metres, where the given words are empty.
  if (report.unit == GridUnit::metre) return write_text_line(kListing, "");
  write(kListing, kGiven, {unit_words(report.unit).given});
}

void page_header(const Layout& title, const Layout& caption, const Layout& units) {
  listing_kind_lines();
  write(kListing, title);
  unit_line();
  write(kListing, caption);
  const std::string_view unit = unit_words(report.unit).column;
  write(kListing, units, {unit, unit});
  write_text_line(kListing, "");
  write_text_line(kListing, "");
}

void listing_kind_lines() {
  static const Layout kPreliminary(
      "('1',/,T50,'PRELIMINARY COORDINATE LISTING ',/,T59,'FOR ',A8,/,/)");
  static const Layout kFinal("('1',/,T54,'FINAL COORDINATE LISTING ',/,T60,'FOR ',A8,/,/)");
  static const Layout kPlain("('1',/,/,/,/,/)");
  if (report.iprint == 1) {
    write(kListing, kPreliminary, {std::string_view(report.title)});
  } else if (report.iprint == 2) {
    write(kListing, kFinal, {std::string_view(report.title)});
  } else {
    write(kListing, kPlain);
  }
}

}  // namespace korvan
