#include "records/geoid.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "io/channels.h"
#include "io/deferred.h"
#include "layout/compiled_line.h"
#include "layout/compiled_read.h"
#include "layout/layout.h"

namespace korvan {

namespace {

constexpr std::size_t kGeoidTextLength = 5;

// Serial number and height in one read: the height, a text, always reads,
// so a read that fails failed on the serial number.
constexpr LayoutText kGeoidFields("(T11,I3,T72,A5)");

const Layout& geoid_fields() {
  static const Layout kFields(kGeoidFields.view());
  return kFields;
}

}  // namespace

int donum() {
  return geods.records;
}

void empty_geoid_table() {
  not_while_keeping_effects("emptying the geoid table");
  geods.held.fill(false);
  geods.records = 0;
}

// A record of ASCII, the usual one, is read by the typed read; any other, or
// one it does not take, by the layout.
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

GeoidEntry read_geoid(std::string_view record) {
  GeoidEntry entry;
  int serial = 0;
  const std::optional<AsciiText> ascii = AsciiText::of(record);
  if (!ascii || !CompiledRead<kGeoidFields>::read(
                    *ascii, serial, std::span<char, kGeoidTextLength>(entry.height))) {
    std::string height(kGeoidTextLength, ' ');
    if (read_text(record, geoid_fields(), {&serial, &height}) != ReadStatus::ok) {
      entry.unreadable = record;
      return entry;
    }
    // Five bytes: a field of UTF-8 characters beyond ASCII holds more, and is
    // no height anyway.
    std::copy_n(height.begin(), std::min(height.size(), entry.height.size()), entry.height.begin());
  }
  entry.serial = serial;
  entry.column = geoid_column(std::string_view(entry.height.data(), entry.height.size()));
  return entry;
}

void add_geoid(const GeoidEntry& entry) {
  not_while_keeping_effects("adding to the geoid table");
  static const Layout kUnreadable("(' SERIAL NUMBER CANNOT BE READ, RECORD IGNORED: ',A)");
  if (!entry.serial) {
    write(kScreen, kUnreadable, {entry.unreadable});
    return;
  }
  ++geods.records;
  if (const int slot = GeodsBlock::slot_of(*entry.serial); slot >= 0) {
    const auto at = static_cast<std::size_t>(slot);
    geods.gdval[at] = entry.height;
    geods.gdcol[at] = entry.column;
    geods.held[at] = true;
  }
}

void add_geoid(std::string_view record) {
  add_geoid(read_geoid(record));
}

std::string find_geoid(int serial) {
  const int slot = held_geoid_slot(serial);
  if (slot < 0) return std::string(kGeoidTextLength, ' ');
  const GeoidText& text = geods.gdval[static_cast<std::size_t>(slot)];
  return std::string(text.begin(), text.end());
}

}  // namespace korvan
