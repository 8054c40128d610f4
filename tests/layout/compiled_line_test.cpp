// A compiled line writes the bytes that write() makes with the same layout
// text parsed at run time: through the fast path (a file opened by name) for
// numbers and ASCII texts, and through the fall-back for texts with bytes of
// 0x80 or more, for every listing line of both programs.
#include "layout/compiled_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "io/compiled_write.h"
#include "io/deferred.h"
#include "support/scratch.h"

namespace korvan {
namespace {

// The values of a listing line: a name, two angles as degrees, minutes and
// seconds, two coordinates, the zone, the convergence and the scale, and the
// texts at the end of the line.
struct Row {
  std::string_view name;
  int latd, latm;
  double lats;
  int lond, lonm;
  double lons;
  double north, east;
  std::string_view zone, sign;
  int cd, cm;
  double cs, k;
  std::string_view elevation, geoid, metres, hundredths;
};

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

const Row kRows[] = {
    // the usual station
    {"STATION ONE", 38, 12, 36.12345, 77, 4, 5.5, 123456.789, 654321.987, "4501", " ", 1, 2, 3.45,
     0.99991234, "  12.34", " -31.2", "  12", "34"},
    // too wide: asterisks in the I2, I3.3, F11.3, F5.2 and F10.8 fields
    {"WIDE", 123, -5, 123.456789, 1234, 60, -99.5, 123456789.0, -12345678.9, "0101", "-", 10, 100,
     -999.99, 12.0, "*******", "******", "9999", "99"},
    // "-.50": one column short with a zero whole part, and ties of the
    // decimals rounded to even from the binary value
    {"HALF", 0, 0, -0.5, 0, 0, 0.000005, -0.5, -0.0005, "0202", "-", 0, 0, -0.5, -0.5, "", "", "",
     ""},
    // negative zero counts as zero; Iw.m of zero and of negative values
    {"ZERO", -0, 0, -0.0, -1, -7, -0.0, -0.0, 0.0, "", "", -0, -9, -0.0, -0.0, "       ", "      ",
     "    ", "  "},
    // NaN and the infinities are spelled out or asterisks
    {"NOT A NUMBER", 1, 1, nan, 2, 2, inf, -inf, nan, "0303", " ", 1, 1, inf, nan, "", "", "", ""},
    // a name longer than its field, texts shorter than theirs
    {"A NAME OF MORE THAN THIRTY CHARACTERS IN ALL", 45, 59, 59.999999, 179, 59, 59.999996,
     9999999.9995, 0.0004999, "1", "", 9, 59, 59.995, 0.999999995, "1", "2", "3", "4"},
    // UTF-8 beyond ASCII: written by characters, by the fall-back
    {"\u00c9TANG DU NORD \u00c9", 1, 2, 3.0, 4, 5, 6.0, 7.0, 8.0, "\u00c94", "\u2212", 1, 2, 3.0,
     1.0, "\u00b012.3", "\u00e9", "\u00e91", "\u00e9"},
    // bytes of 0x80 or more that are not UTF-8 (a Latin-1 name): one byte a column
    {"\xc9TANG \xe9", 1, 2, 3.0, 4, 5, 6.0, 7.0, 8.0, "0404", " ", 1, 2, 3.0, 1.0, "\xb0", "\xe9",
     "\xe9", "\xe9"},
};

constexpr LayoutText kInverseFirst =
    "(A30,T33,F12.3,T46,F11.3,T60,I2.2,1X,I2.2,1X,F8.5,T75,I3.3,1X,I2.2,1X,F8.5,T91,A4,T96,A1,"
    "I1,1X,I2,1X,F5.2,T108,F10.8,T127,A6";

// The line written both ways: compiled on the listing channel, and by the
// runtime layout of the same text into `want`.
template <LayoutText kText, class... Values>
void write_both(std::string& want, const Values&... values) {
  write_line<kText>(kListing, values...);
  render(Layout(kText.view()), std::vector<Value>{Value(values)...}, want);
}

// The first line where two texts of lines differ, with its number.
std::string first_difference(const std::string& got, const std::string& want) {
  std::istringstream a(got), b(want);
  std::string x, y;
  for (int n = 1;; ++n) {
    const bool more_a = static_cast<bool>(std::getline(a, x));
    const bool more_b = static_cast<bool>(std::getline(b, y));
    if (!more_a && !more_b) return "none";
    if (x != y || more_a != more_b) {
      return "line " + std::to_string(n) + "\n got: \"" + x + "\"\nwant: \"" + y + "\"";
    }
  }
}

TEST(CompiledLine, WritesTheBytesOfTheRuntimeLayout) {
  const testing::Scratch scratch;
  ASSERT_TRUE(open(kListing, "OUT.LIS", OpenStatus::new_));
  std::string want;
  for (const Row& r : kRows) {
    // the forward program's first-zone and continuation lines
    write_both<
        "(1X,A30,T34,I2,1X,I2,1X,F8.5,T49,I3.3,1X,I2.2,1X,F8.5,T67,F11.3,T79,F11.3,T91,A4,"
        "T96,A1,I1,1X,I2,1X,F5.2,T108,F10.8,T119,A7,T127,A6)">(
        want, r.name, r.latd, r.latm, r.lats, r.lond, r.lonm, r.lons, r.north, r.east, r.zone,
        r.sign, r.cd, r.cm, r.cs, r.k, r.elevation, r.geoid);
    write_both<"(T67,F11.3,T79,F11.3,T91,A4,T96,A1,I1,1X,I2,1X,F5.2,T108,F10.8)">(
        want, r.north, r.east, r.zone, r.sign, r.cd, r.cm, r.cs, r.k);
    // the inverse program's first-zone line in each of its forms, the texts
    // a form does not show left over, and its continuation line
    const auto inverse_first = [&]<LayoutText kText>() {
      write_both<kText>(want, r.name, r.north, r.east, r.latd, r.latm, r.lats, r.lond, r.lonm,
                        r.lons, r.zone, r.sign, r.cd, r.cm, r.cs, r.k, r.geoid, r.metres,
                        r.hundredths);
    };
    inverse_first.operator()<kInverseFirst + ")">();
    inverse_first.operator()<kInverseFirst + ",T119,A4,'.',A2)">();
    inverse_first.operator()<kInverseFirst + ",T119,A4,'.',A1,' ')">();
    inverse_first.operator()<kInverseFirst + ",T119,A4,'.  ')">();
    inverse_first.operator()<kInverseFirst + ",T119,A4,' SC')">();
    write_both<
        "(T60,I2.2,1X,I2.2,1X,F8.5,T75,I3.3,1X,I2.2,1X,F8.5,T91,A4,T96,A1,I1,1X,I2,1X,"
        "F5.2,T108,F10.8)">(want, r.latd, r.latm, r.lats, r.lond, r.lonm, r.lons, r.zone, r.sign,
                            r.cd, r.cm, r.cs, r.k);
  }
  ASSERT_TRUE(close(kListing));
  const std::string got = testing::read_file("OUT.LIS");
  EXPECT_EQ(first_difference(got, want), "none");
  // The table reaches the rules it is meant to: asterisks, "-.50", NaN and the characters.
  for (const std::string_view seen : {"***********", "-.50000000", "NaN", "\u00c9TANG"}) {
    EXPECT_NE(got.find(seen), std::string::npos) << seen;
  }
}

// The in-memory write of a record's position: the bytes of the runtime
// layout, in a text as long as the layout's, a longer one (blanks after) and
// a shorter one (cut, by the runtime layout).
TEST(CompiledLine, WritesTheTextOfTheRuntimeLayout) {
  struct Position {
    int latd, latm, lats;
    std::string_view ns;
    int lond, lonm, lons;
    std::string_view ew;
  };
  const Position cases[] = {
      {38, 12, 3612345, "N", 77, 4, 550000, "W"},
      {0, 0, 0, "S", 0, 0, 0, "E"},
      {-5, 60, 12345678, "N", 1234, -1, -123456, "W"},  // asterisks
      {1, 2, 3, "\xc9", 4, 5, 6, "\u00e9"},             // bytes beyond ASCII, one a column
  };
  static const Layout kRuntime("(I2.2,I2.2,I7.7,A1,I3.3,I2.2,I7.7,A1)");
  constexpr std::size_t kBufferBytes[] = {25, 30, 20};  // the 25 columns, more room, too little
  for (const Position& p : cases) {
    for (const std::size_t size : kBufferBytes) {
      std::string got(size, 'x');
      std::string want(size, 'x');
      write_text<"(I2.2,I2.2,I7.7,A1,I3.3,I2.2,I7.7,A1)">(
          std::span<char>(got), p.latd, p.latm, p.lats, p.ns, p.lond, p.lonm, p.lons, p.ew);
      write_text(std::span<char>(want), kRuntime,
                 {p.latd, p.latm, p.lats, p.ns, p.lond, p.lonm, p.lons, p.ew});
      EXPECT_EQ(got, want) << p.latd << " in " << size << " bytes";
    }
  }
}

// A line on a channel that is no file opened by name (a bound stream) goes
// by write(), and is the same line.
TEST(CompiledLine, WritesTheSameLineOnABoundStream) {
  std::ostringstream screen;
  bind(kScreen, nullptr, &screen);
  write_line<"(1X,F11.3,1X,F11.3,2X,A4,2X,A1,I1,1X,I2,1X,F5.2,3X,F10.8)">(
      kScreen, -0.0005, 123456.7891, std::string_view("0404"), std::string_view("-"), 1, 2, 3.456,
      0.99991234);
  bind(kScreen, nullptr, nullptr);
  EXPECT_EQ(screen.str(), "      -0.001  123456.789  0404  -1  2  3.46   0.99991234\n");
}

// On a thread that defers its writes, a line to a file opened by name is
// kept with the thread's effects, as write() keeps it, not made in the file;
// a line with a text beyond ASCII, made again by characters, leaves no byte
// of the first try behind.
TEST(CompiledLine, IsKeptOnAThreadThatDefersItsWrites) {
  const testing::Scratch scratch;
  ASSERT_TRUE(open(kListing, "OUT.LIS", OpenStatus::new_));
  DeferredEffects later;
  {
    const KeepingEffects keeping(later);
    write_line<"(1X,A4,T8,I3.3)">(kListing, std::string_view("NAME"), 7);
    write_line<"(1X,A4,T8,I3.3)">(kListing, std::string_view("JOS\xc3\x89"), 8);
    write_line<"(1X,A4,T8,I3.3)">(kListing, std::string_view("ANNA"), 9);
  }
  ASSERT_TRUE(close(kListing));
  EXPECT_EQ(std::string_view(later.text[kListing]), " NAME  007\n JOS\xc3\x89  008\n ANNA  009\n");
  ASSERT_EQ(later.effects.size(), std::size_t{1});
  EXPECT_EQ(later.effects[0].unit, kListing);
  EXPECT_EQ(testing::read_file("OUT.LIS"), "");
}

}  // namespace
}  // namespace korvan
