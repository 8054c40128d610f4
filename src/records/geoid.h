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
  static constexpr std::size_t kSerials = 1099;
  std::array<GeoidText, kSerials> gdval{};
  // Each height's listing column, made once as its record is added: a
  // height is listed for every station of its serial number.
  std::array<GeoidColumn, kSerials> gdcol{};
  std::array<bool, kSerials> held{};
  int records = 0;  // the *84* records added since the table was emptied
};
inline GeodsBlock geods;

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

// The geoid-height text of the last entry with serial number `serial`, or
// five blanks when there is none.
std::string find_geoid(int serial);

// The listing column of that entry, or six blanks when there is none.
std::string_view find_geoid_column(int serial);

}  // namespace korvan
