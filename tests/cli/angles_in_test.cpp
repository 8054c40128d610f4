// The angle forms people write, read into degrees, signs and hemisphere
// kinds; and whole forward lines read into a position.
#include "cli/angles_in.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>

namespace korvan::cli {
namespace {

double signed_degrees(const WrittenAngle& a) {
  return a.sign * a.degrees;
}

TEST(AngleForms, EachFormReadsToItsValue) {
  struct Case {
    const char* token;
    double degrees;  // signed
    char kind;
  };
  static const Case cases[]{
      {"34.3375", 34.3375, 0},
      {"-118.5", -118.5, 0},
      {"+118.5", 118.5, 0},
      {"34:20:15.5", 34 + (20 + 15.5 / 60) / 60, 0},
      {"-34:20", -(34 + 20 / 60.0), 0},
      {"34\u00b020'15.5\"", 34 + (20 + 15.5 / 60) / 60, 0},
      {"34d20'15.5\"", 34 + (20 + 15.5 / 60) / 60, 0},
      {"34D20'15.5''", 34 + (20 + 15.5 / 60) / 60, 0},
      {"34\u00b020\u203215.5\u2033", 34 + (20 + 15.5 / 60) / 60, 0},
      {"34\u00b020'15.5", 34 + (20 + 15.5 / 60) / 60, 0},  // the last mark left out
      {"118\u00b030'", 118.5, 0},
      {"34.3375N", 34.3375, 'N'},
      {"N34.3375", 34.3375, 'N'},
      {"34:20:15.5s", -(34 + (20 + 15.5 / 60) / 60), 'N'},
      {"118.5W", -118.5, 'E'},
      {"w118:30", -118.5, 'E'},
      {"144d45'E", 144.75, 'E'},
      {"0:59:59.99999", (59 + 59.99999 / 60) / 60, 0},
  };
  for (const auto& c : cases) {
    const auto read = read_angle(c.token);
    ASSERT_TRUE(std::holds_alternative<WrittenAngle>(read)) << c.token;
    const WrittenAngle& a = std::get<WrittenAngle>(read);
    EXPECT_NEAR(signed_degrees(a), c.degrees, 1e-13) << c.token;
    EXPECT_EQ(a.kind, c.kind) << c.token;
  }
}

TEST(AngleForms, MalformedTokensAreRefusedWithTheirReason) {
  static const std::pair<const char*, const char*> cases[]{
      {"34:60:00", "minutes or seconds of 60 or more"},
      {"34:20:60", "minutes or seconds of 60 or more"},
      {"34d20'75\"", "minutes or seconds of 60 or more"},
      {"-34.5N", "both a sign and a hemisphere letter"},
      {"34.5:20", "only the last part of an angle may have decimals"},
      {"34\"20'", "angle parts out of order"},
      {"34:20:15:10", "not an angle"},
      {"3e1", "not an angle"},
      {"nan", "not an angle"},
      // from_chars reads these as numbers: they were taken for angles.
      {"inf", "not an angle"},
      {"34:20:inf", "not an angle"},
      {"N", "not an angle"},
      {"34:-20", "not an angle"},
  };
  for (const auto& [token, reason] : cases) {
    const auto read = read_angle(token);
    ASSERT_TRUE(std::holds_alternative<Unreadable>(read)) << token;
    EXPECT_NE(std::get<Unreadable>(read).reason.find(reason), std::string::npos)
        << token << ": " << std::get<Unreadable>(read).reason;
  }
  // A token of a megabyte was quoted whole, making a message of a megabyte.
  const auto long_token = read_angle(std::string(1000000, '3') + "x");
  ASSERT_TRUE(std::holds_alternative<Unreadable>(long_token));
  EXPECT_EQ(std::get<Unreadable>(long_token).reason,
            "not an angle: '" + std::string(40, '3') + "...' (1000001 characters)");
  // Control characters were written to the terminal as they came, escapes too.
  const auto escape = read_angle(std::string("3\x1b[2J\0", 6));
  ASSERT_TRUE(std::holds_alternative<Unreadable>(escape));
  EXPECT_EQ(std::get<Unreadable>(escape).reason, "not an angle: '3\\x1b[2J\\x00'");
}

TEST(ForwardLines, LatitudeAndLongitudeInEveryLayout) {
  struct Case {
    const char* line;
    double lat, lon;
    double height;  // NaN: none
  };
  const double none = std::nan("");
  const Case cases[]{
      {"34.3375 -118.5", 34.3375, -118.5, none},
      {"34.3375,-118.5", 34.3375, -118.5, none},
      {"118.5W 34.3375N", 34.3375, -118.5, none},  // both lettered: either order
      {"W118.5 34.3375", 34.3375, -118.5, none},   // a longitude letter on the first
      {"34:20:15 -118:30:00 123.4", 34 + (20 + 15 / 60.0) / 60, -118.5, 123.4},
      {"34 20 15.5 118 30 0", 34 + (20 + 15.5 / 60) / 60, 118.5, none},
      {"34 20 15.5 N 118 30 0 W", 34 + (20 + 15.5 / 60) / 60, -118.5, none},
      {"34 20 15.5N 118 30 0W -12.5", 34 + (20 + 15.5 / 60) / 60, -118.5, -12.5},
      {"-34 20 15.5 118 30 0", -(34 + (20 + 15.5 / 60) / 60), 118.5, none},
      // Letters before the degrees were refused as "not an angle".
      {"N34 20 15.5 W118 30 0", 34 + (20 + 15.5 / 60) / 60, -118.5, none},
      {"w118 30 0 s34 20 15.5 7", -(34 + (20 + 15.5 / 60) / 60), -118.5, 7},
      {"\t34.5N\t118.5W\r", 34.5, -118.5, none},
  };
  for (const auto& c : cases) {
    const auto read = read_position(c.line);
    ASSERT_TRUE(std::holds_alternative<Position>(read)) << c.line;
    const Position& p = std::get<Position>(read);
    EXPECT_NEAR(signed_degrees(p.lat), c.lat, 1e-13) << c.line;
    EXPECT_NEAR(signed_degrees(p.lon), c.lon, 1e-13) << c.line;
    EXPECT_EQ(p.height.has_value(), !std::isnan(c.height)) << c.line;
    if (p.height) {
      EXPECT_EQ(*p.height, c.height) << c.line;
    }
  }
}

TEST(ForwardLines, LinesThatHoldNoPositionAreRefused) {
  static const std::pair<const char*, const char*> cases[]{
      {"34.5", "expected latitude and longitude"},
      {"34.5 -118.5 10 20", "expected latitude and longitude"},
      {"34.5N 35.5S", "two latitudes"},
      {"118W 117W", "two longitudes"},
      {"90.0001 0", "latitude beyond 90 degrees"},
      {"-90.5 0", "latitude beyond 90 degrees"},
      {"45 180.5", "longitude beyond 180 degrees"},
      {"34.5 -118.5 tall", "the height is not a number"},
      // An infinite height once gave an elevation factor of 0, and "nan" a
      // result said to be not finite.
      {"34.5 -118.5 inf", "the height is not a number"},
      {"34.5 -118.5 nan", "the height is not a number"},
      {"34.5 -118.5 1000000", "the height is beyond 100 km"},
      {"34.5 -118.5 -7000000", "the height is beyond 100 km"},
      {"34 20.5 15 118 30 0", "only the seconds of D M S may have decimals"},
      {"34 20 15 118 61 0", "minutes or seconds of 60 or more"},
      {"N34 20 15N 118 30 0", "two hemisphere letters"},
      {"N-34 20 15 118 30 0", "both a sign and a hemisphere letter"},
  };
  for (const auto& [line, reason] : cases) {
    const auto read = read_position(line);
    ASSERT_TRUE(std::holds_alternative<Unreadable>(read)) << line;
    EXPECT_NE(std::get<Unreadable>(read).reason.find(reason), std::string::npos)
        << line << ": " << std::get<Unreadable>(read).reason;
  }
}

// The plain reading takes a line only where the general one gives the same
// position to the bit, and leaves it where the general one refuses it or
// reads another form; its count of numbers is read_number's.
TEST(ForwardLines, ThePlainReadingGivesTheGeneralReadingsPositionOrNone) {
  struct Case {
    const char* line;
    bool plain;
  };
  static const Case cases[]{
      {"34.3375 -118.5", true},
      {"  34.3375\t-118.5  12.5  ", true},
      {"-0 -0", true},
      {"+34.5 +118", true},
      {".5 5.", true},
      {"90 180 -100000", true},
      {"034.50 -0118.5000", true},
      {"34 -118 100000.01", false},
      {"90.0000001 0", false},
      {"0 180.5", false},
      {"+-34 -118", false},
      {"34.5 -118,5", false},
      {"34.5,-118.5", false},
      {"34.5 -118.5 1 2", false},
      {"1e1 -118", false},
      {"inf -118", false},
      {"34.5 nan", false},
      {"34.5", false},
      {"34.5N 118.5W", false},
      {"34:20 -118:30", true},
      {". -118", false},
      {"34.5 -118.5 Iron pin", false},
  };
  for (const Case& c : cases) {
    Position plain;
    ASSERT_EQ(read_plain_position(c.line, plain), c.plain) << c.line;
    if (!c.plain) continue;
    const auto general = read_position(c.line);
    ASSERT_TRUE(std::holds_alternative<Position>(general)) << c.line;
    const Position& p = std::get<Position>(general);
    EXPECT_EQ(std::signbit(signed_degrees(plain.lat)), std::signbit(signed_degrees(p.lat)));
    EXPECT_EQ(signed_degrees(plain.lat), signed_degrees(p.lat)) << c.line;
    EXPECT_EQ(signed_degrees(plain.lon), signed_degrees(p.lon)) << c.line;
    EXPECT_EQ(plain.height, p.height) << c.line;
  }
  // Two fields of their own read as the line of the two.
  for (const auto& [lat, lon, plain] :
       std::initializer_list<std::tuple<const char*, const char*, bool>>{
           {"34:20:15.5", "-118:30", true},
           {"-0", "180", true},
           {"90.5", "0", false},
           {"34 20", "-118", false},
           {"", "-118", false},
           {"34N", "118W", false}}) {
    Position pair;
    ASSERT_EQ(read_plain_position(lat, lon, pair), plain) << lat << ' ' << lon;
    if (!plain) continue;
    Position line;
    ASSERT_TRUE(read_plain_position(std::string(lat) + ' ' + lon, line));
    EXPECT_EQ(signed_degrees(pair.lat), signed_degrees(line.lat));
    EXPECT_EQ(signed_degrees(pair.lon), signed_degrees(line.lon));
  }
  std::array<double, 2> two{};
  EXPECT_EQ(read_plain_numbers("1800000.5 -2000000", two), 2u);
  EXPECT_EQ(two[0], *read_number("1800000.5"));
  EXPECT_EQ(read_plain_numbers("1 2 3", two), 0u);
  EXPECT_EQ(read_plain_numbers("   ", two), 0u);
}

// Numbers of every length and point place, read by the plain reading of a
// line, by read_number and by std::from_chars, give the same doubles.
TEST(ForwardLines, PlainNumbersOfEveryLengthReadAsReadNumberReadsThem) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> length(1, 24);
  std::uniform_int_distribution<int> digit(0, 9);
  for (int i = 0; i < 20000; ++i) {
    std::array<std::string, 3> tokens;
    std::string line;
    for (std::string& token : tokens) {
      const int n = length(random);
      const int point = std::uniform_int_distribution<int>(-1, n)(random);
      if (digit(random) < 3) token += digit(random) < 5 ? '-' : '+';
      for (int d = 0; d < n; ++d) {
        if (d == point) token += '.';
        token += static_cast<char>('0' + digit(random));
      }
      line += token + (digit(random) < 5 ? " " : "\t");
    }
    std::array<double, 3> values{};
    ASSERT_EQ(read_plain_numbers(line, values), 3u) << line;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
      const std::string& token = tokens[t];
      const std::size_t sign = token[0] == '-' || token[0] == '+' ? 1 : 0;
      double magnitude = 0;
      std::from_chars(token.data() + sign, token.data() + token.size(), magnitude);
      const double want = token[0] == '-' ? -magnitude : magnitude;
      const auto one = read_number(token);
      ASSERT_TRUE(one) << token;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(values[t]), std::bit_cast<std::uint64_t>(want))
          << token;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(*one), std::bit_cast<std::uint64_t>(want)) << token;
    }
  }
}

// Digits are read eight bytes at a time: a number stops at the first byte
// that is no digit, whatever byte it is and wherever it falls in the word
// (the bytes 0xFA to 0xFF carry out of their byte when tested).
TEST(ForwardLines, ANumberEndsAtAnyByteThatIsNoDigit) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    if ((c >= '0' && c <= '9') || c == '.' || c == ' ' || c == '\t') continue;
    for (std::size_t at = 0; at <= 9; ++at) {
      std::string token = std::string("1234567890").substr(0, at) + c + "123456789";
      if (at == 0) token = "5" + token;
      EXPECT_FALSE(read_number(token)) << b << " at " << at;
      std::array<double, 2> two{};
      EXPECT_EQ(read_plain_numbers(token + " 1", two), 0u) << b << " at " << at;
    }
  }
}

}  // namespace
}  // namespace korvan::cli
