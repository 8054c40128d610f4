// The geoid-height table of *84* records and the geoid column of the listings.
#include "records/geoid.h"

#include <gtest/gtest.h>

#include <string>

#include "records/columns.h"
#include "report/listing_fields.h"

namespace korvan {
namespace {

using testing::record;

// An *84* record with the serial number columns 11-13 and the height columns 72-76.
std::string geoid_record(std::string_view serial, std::string_view height) {
  return record({{1, "GD0001"}, {7, "*84*"}, {11, serial}, {20, "NOT READ"}, {72, height}});
}

class GeoidTable : public testing::ChannelsTest {};

TEST_F(GeoidTable, LastRecordOfASerialNumberCounts) {
  add_geoid(geoid_record(" 17", " -285"));
  add_geoid(geoid_record(" 18", "  053"));
  add_geoid(geoid_record("017", " -290"));
  EXPECT_EQ(donum(), 3);
  EXPECT_EQ(find_geoid(17), " -290");
  EXPECT_EQ(find_geoid(18), "  053");
  EXPECT_EQ(find_geoid(19), "     ");
  EXPECT_EQ(geoid_text(17), "-29.00");
  EXPECT_EQ(geoid_text(18), "  5.30");
  EXPECT_EQ(geoid_text(19), "      ");
}

TEST_F(GeoidTable, BlankHeightIsNoHeight) {
  add_geoid(geoid_record(" 20", "     "));
  EXPECT_EQ(find_geoid(20), find_geoid(21));
  EXPECT_EQ(geoid_text(20), "      ");
}

// A height field of UTF-8 characters beyond ASCII holds more bytes than its
// five columns: it once ran past the table's five-byte entry.
TEST_F(GeoidTable, HeightFieldOfUtf8CharactersIsNoHeight) {
  std::string r = geoid_record(" 30", "");
  r.replace(71, 5, "\u00C9\u00C9\u00C9\u00C9\u00C9");  // 80 columns, 85 bytes
  add_geoid(r);
  EXPECT_EQ(donum(), 1);
  EXPECT_EQ(find_geoid(30).size(), 5u);
  EXPECT_EQ(geoid_text(30), "      ");
}

// A record that ends before the height's columns is read by its layout: the
// missing columns are blanks, so it holds no height.
TEST_F(GeoidTable, RecordEndingBeforeTheHeightHasNoHeight) {
  add_geoid(std::string_view("GD0001*84* 31").substr(0, 13));
  add_geoid(geoid_record(" 32", " -285").substr(0, 74));
  EXPECT_EQ(donum(), 2);
  EXPECT_EQ(find_geoid(31), "     ");
  EXPECT_EQ(find_geoid(32), " -2  ");
  EXPECT_EQ(geoid_text(32), "- 0.20");
}

TEST_F(GeoidTable, BlankSerialNumberJoinsSerialNumberZero) {
  add_geoid(geoid_record("   ", "  053"));
  EXPECT_EQ(find_geoid(0), "  053");
  add_geoid(geoid_record("  0", "  061"));
  EXPECT_EQ(find_geoid(0), "  061");
}

// A comma ends the serial number's field early; the height still stands in
// columns 72-76.
TEST_F(GeoidTable, CommaInSerialNumberLeavesHeightInPlace) {
  add_geoid(geoid_record("1,7", " -285"));
  EXPECT_EQ(donum(), 1);
  EXPECT_EQ(find_geoid(1), " -285");
  EXPECT_EQ(geoid_text(1), "-28.50");
}

TEST_F(GeoidTable, UnreadableSerialNumberIsLeftOutAndShown) {
  const std::string bad = geoid_record(" 1A", " -285");
  add_geoid(bad);
  EXPECT_EQ(donum(), 0);
  EXPECT_EQ(screen.str(), " SERIAL NUMBER CANNOT BE READ, RECORD IGNORED: " + bad + "\n");
}

// No fixed capacity: however long the file, the last *84* record of every
// serial number is found, and every record is counted.
TEST_F(GeoidTable, KeepsTheLastRecordOfEverySerialNumber) {
  for (int serial = 0; serial < 1500; ++serial) {
    const std::string digits = std::to_string(serial % 1000);
    add_geoid(geoid_record(std::string(3 - digits.size(), ' ') + digits,
                           serial < 1000 ? "  001" : "  002"));
  }
  EXPECT_EQ(donum(), 1500);
  EXPECT_EQ(find_geoid(499), "  002");
  EXPECT_EQ(find_geoid(999), "  001");
  empty_geoid_table();
  EXPECT_EQ(donum(), 0);
  EXPECT_EQ(find_geoid(499), "     ");
}

// A record of ASCII is read by a typed read, any other by the layout: both
// must give the same entry. A name of UTF-8 characters beyond ASCII, which no
// field reads, sends the same fields through the layout.
TEST(GeoidRecord, TypedReadAgreesWithTheLayout) {
  static constexpr std::string_view serials[]{" 17", "017", "  0", "   ", "-12", " -5",
                                              "1,7", " 1A", "+12", "1 2", "999", "-99"};
  static constexpr std::string_view heights[]{" -285", "  053", "     ", "12X.5", " 12. ",
                                              "-1052", "  1 5", "+28.5", "1e1  ", " 1,2 "};
  for (const std::string_view serial : serials) {
    for (const std::string_view height : heights) {
      const std::string ascii = geoid_record(serial, height);
      // 80 columns, 81 bytes: column 20 holds two.
      const std::string wide = ascii.substr(0, 19) + "\u00C9" + ascii.substr(20);
      const GeoidEntry typed = read_geoid(ascii);
      const GeoidEntry by_layout = read_geoid(wide);
      SCOPED_TRACE(::testing::Message() << "[" << serial << "][" << height << "]");
      ASSERT_EQ(typed.serial, by_layout.serial);
      EXPECT_EQ(typed.unreadable.empty(), by_layout.unreadable.empty());
      if (!typed.serial) continue;
      EXPECT_EQ(typed.height, by_layout.height);
      EXPECT_EQ(typed.column, by_layout.column);
    }
  }
}

// The geoid column: (F5.1) read, two decimals, the first column replaced by
// the sign, "-" for zero too.
TEST_F(GeoidTable, ListingColumn) {
  static constexpr std::pair<std::string_view, std::string_view> cases[]{
      {" -285", "-28.50"},
      {"-28.5", "-28.50"},
      {"  053", "  5.30"},
      {"  000", "- 0.00"},
      {"-1052", "-05.20"},  // a magnitude of 100 or more loses its first digit
                            // to the sign
      {" 1052", " 05.20"},
      {"   -5", "- 0.50"},
      {"    5", "  0.50"},
      {"  1 5", "  1.50"},
      {"12X.5", "      "},  // no number: a blank column
      {" 12.", " 12.00"},
  };
  for (const auto& [height, want] : cases) {
    empty_geoid_table();
    add_geoid(geoid_record(" 42", height));
    EXPECT_EQ(geoid_text(42), want) << "[" << height << "]";
  }
}

}  // namespace
}  // namespace korvan
