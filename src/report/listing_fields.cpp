#include "report/listing_fields.h"

#include <cmath>

#include "io/channels.h"
#include "layout/compiled_line.h"
#include "layout/compiled_read.h"
#include "records/geoid.h"
#include "layout/layout.h"
#include "report/report.h"

namespace korvan {

namespace {

// The height of a geoid-height text, (F5.1): by the typed read for five
// columns of ASCII, the usual text, else by the layout. False for a height
// that is no number.
constexpr LayoutText kHeightText("(F5.1)");

bool read_height(std::string_view height, double& g) {
  static const Layout kHeight(kHeightText.view());
  const std::optional<AsciiText> ascii = AsciiText::of(height);
  if (ascii && CompiledRead<kHeightText>::read(*ascii, g)) return true;
  return read_text(height, kHeight, {&g}) == ReadStatus::ok;
}

}  // namespace

GeoidColumn geoid_column(std::string_view height) {
  GeoidColumn column;
  column.fill(' ');
  if (height.find_first_not_of(' ') == std::string_view::npos) return column;
  double g = 0;
  // A height that is no number leaves the column blank.
  if (!read_height(height, g)) return column;
  // The sign takes the first column, so a height of 100 m or more loses its
  // first digit; zero is marked "-" like a negative height.
  write_text<"(F6.2)">(column, std::fabs(g));
  column[0] = g <= 0 ? '-' : ' ';
  return column;
}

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
