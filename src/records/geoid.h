// The geoid-height table: the *84* records of the last batch input file.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvan {

// A geoid-height text: columns 72-76 of an *84* record.
using GeoidText = std::array<char, 5>;

// A geoid height as the listings show it, six columns.
using GeoidColumn = std::array<char, 6>;

// Serial numbers (as reals) and five-character geoid-height texts, in file
// order, every *84* record of the file: the table has no fixed capacity, so
// no geoid height is ever dropped. Emptied and filled by the batch runs; read
// by formgp and formpc, through last_entry.
struct GeodsBlock {
  std::vector<double> gdnum;
  std::vector<GeoidText> gdval;
  // Each height's listing column, made once as its record is added: a
  // height is listed for every station of its serial number.
  std::vector<GeoidColumn> gdcol;
  // For each serial number a three-column field can hold (-99 to 999), the
  // entry that a scan of the whole table would end on, plus one (0: none);
  // it makes a look-up one step instead of a pass over every entry.
  std::array<int, 1099> last_entry{};
};
inline GeodsBlock geods;

// The number of entries in use.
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
