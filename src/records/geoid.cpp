#include "records/geoid.h"

#include <algorithm>
#include <span>

#include "io/channels.h"
#include "layout/compiled_read.h"
#include "io/deferred.h"
#include "layout/layout.h"
#include "report/listing_fields.h"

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
