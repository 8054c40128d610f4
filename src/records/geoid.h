// The geoid-height table: the *84* records of the last batch input file.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace korvan {

// A geoid-height text: columns 72-76 of an *84* record.
using GeoidText = std::array<char, 5>;

// A geoid height as the listings show it, six columns.
using GeoidColumn = std::array<char, 6>;

// The geoid heights of the *84* records of the file, one entry for each
// serial number a three-column field can hold (-99 to 999): the last record
// of a serial number is the one a look-up finds, as a scan of every record in
// file order would end on it, so the records before it need no room. The
// table takes the same memory whatever the file's size, and no height a
// station can be listed with is ever dropped. Emptied and filled by the batch
// runs; read by formgp and formpc.
struct GeodsBlock {
  static constexpr int kLowestSerial = -99;
  static constexpr std::size_t kSerials = 1099;
  // The slot of `serial` in the table, or -1 for a number no field holds.
  static constexpr int slot_of(int serial) {
    const int slot = serial - kLowestSerial;
    return slot >= 0 && slot < static_cast<int>(kSerials) ? slot : -1;
  }
  std::array<GeoidText, kSerials> gdval{};
  // Each height's listing column, made once as its record is added: a
  // height is listed for every station of its serial number.
  std::array<GeoidColumn, kSerials> gdcol{};
  std::array<bool, kSerials> held{};
  int records = 0;  // the *84* records added since the table was emptied
};
inline GeodsBlock geods;

// The geoid column of a five-column height text: the height (F5.1) with two
// decimals, the first column holding "-" for a height of zero or below; six
// blanks when the text holds no number.
GeoidColumn geoid_column(std::string_view height);

// The number of *84* records added since the table was emptied.
int donum();

void empty_geoid_table();

// What an *84* record holds: its serial number and geoid-height text, or,
// when the serial number cannot be read, the record itself for the message.
struct GeoidEntry {
  std::optional<int> serial;
  GeoidText height{};
  GeoidColumn column{};    // the height as the listing shows it
  std::string unreadable;  // the record, when there is no serial number
};

// Reads an *84* record; it touches no shared block, so any thread may.
GeoidEntry read_geoid(std::string_view record);

// Adds an entry read by read_geoid to the table. One without a serial number
// is left out, with a message on the screen.
void add_geoid(const GeoidEntry& entry);

// Adds the *84* record's serial number and geoid-height text, as the two above.
void add_geoid(std::string_view record);

// The slot holding a height for `serial`, or -1 for none. Every serial number
// in the table came from a three-column field, so one outside that range has
// none.
inline int held_geoid_slot(int serial) {
  const int slot = GeodsBlock::slot_of(serial);
  return slot >= 0 && geods.held[static_cast<std::size_t>(slot)] ? slot : -1;
}

// The geoid-height text of the last entry with serial number `serial`, or
// five blanks when there is none.
std::string find_geoid(int serial);

// Six blanks: the geoid column of a station without a readable height.
inline constexpr std::string_view kNoGeoidHeight = "      ";

// The listing column of that entry, or six blanks when there is none. Inline,
// as every station listed asks.
inline std::string_view find_geoid_column(int serial) {
  const int slot = held_geoid_slot(serial);
  if (slot < 0) return kNoGeoidHeight;
  const GeoidColumn& column = geods.gdcol[static_cast<std::size_t>(slot)];
  return std::string_view(column.data(), column.size());
}

}  // namespace korvan
