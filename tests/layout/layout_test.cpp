#include "layout/layout.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvan {
namespace {

std::string rendered(const char* layout, std::initializer_list<Value> values) {
  std::string out;
  render(Layout(layout), std::span<const Value>(values.begin(), values.size()), out);
  return out;
}

struct WriteCase {
  const char* layout;
  std::vector<Value> values;
  const char* want;  // every line with its '\n'
};

TEST(LayoutWrite, EditsEveryDescriptor) {
  const double inf = std::numeric_limits<double>::infinity();
  const WriteCase cases[] = {
      // Iw: right-aligned, "-" before the digits, asterisks when too narrow
      {"(I4)", {12}, "  12\n"},
      {"(I4)", {-12}, " -12\n"},
      {"(I1)", {0}, "0\n"},
      {"(I2)", {123}, "**\n"},
      {"(I3)", {-100}, "***\n"},
      {"(I11)", {std::numeric_limits<int>::min()}, "-2147483648\n"},
      // Iw.m: leading zeros up to m digits
      {"(I2.2,I3.3,I7.7)", {5, 96, 550000}, "050960550000\n"},
      {"(I2.2)", {-5}, "**\n"},
      {"(I3.2)", {-5}, "-05\n"},
      {"(I3.0)", {0}, "   \n"},
      // more digits than one group of eight, and zeros above the sixteen lowest
      {"(I20.17)", {1234567}, "   00000000001234567\n"},
      {"(I25.22)", {-2147483647}, "  -0000000000002147483647\n"},
      {"(F18.2,F12.9)", {12345678901234.56, -0.000000009}, " 12345678901234.56-0.000000009\n"},
      // Fw.d: rounding, sign of a zero text dropped, leading zero dropped when one short
      {"(F10.8)", {0.9999}, "0.99990000\n"},
      {"(F5.2)", {-0.001}, " 0.00\n"},
      {"(F4.2)", {-0.5}, "-.50\n"},
      {"(F4.3)", {0.5}, ".500\n"},
      {"(F1.0)", {0.4}, ".\n"},  // no decimals and a whole part of 0: the point alone
      {"(F2.0)", {-0.4}, "0.\n"},
      {"(F11.3)", {12345678.123}, "***********\n"},
      {"(F12.3)", {-1234567.1234}, "-1234567.123\n"},
      {"(F11.3)", {-1234567.1234}, "***********\n"},
      {"(F5.0)", {123.55}, " 124.\n"},
      {"(F6.2)", {-0.0}, "  0.00\n"},
      {"(F8.5)", {15.12345}, "15.12345\n"},
      {"(F3.1)", {-0.04}, "0.0\n"},
      // non-finite values are spelled out where they fit
      {"(F10.3)", {std::nan("")}, "       NaN\n"},
      {"(F10.3)", {inf}, "  Infinity\n"},
      {"(F10.3)", {-inf}, " -Infinity\n"},
      {"(F5.2)", {-inf}, " -Inf\n"},
      {"(F2.1)", {inf}, "**\n"},
      // Aw and A
      {"(A4)", {std::string_view("AB")}, "  AB\n"},
      {"(A2)", {std::string_view("ABCD")}, "AB\n"},
      {"(A)", {std::string_view("AL E")}, "AL E\n"},
      // texts copied by overlapping words: every length at a word's bounds
      {"(A3,A4,A7,A8,A9,A16,A17)",
       {std::string_view("ABCD"), std::string_view("ABCD"), std::string_view("ABCDEFGHI"),
        std::string_view("ABCDEFGHI"), std::string_view("ABCDEFGHI"),
        std::string_view("ABCDEFGHIJKLMNOPQ"), std::string_view("ABCDEFGHIJKLMNOPQ")},
       "ABCABCDABCDEFGABCDEFGHABCDEFGHIABCDEFGHIJKLMNOPABCDEFGHIJKLMNOPQ\n"},
      {"(A2,A5,A9,A10,A17,A18)",
       {std::string_view("A"), std::string_view("ABC"), std::string_view("ABCDEFG"),
        std::string_view("ABCDEFGH"), std::string_view("ABCDEFGHIJKLMNOP"),
        std::string_view("ABCDEFGHIJKLMNOPQ")},
       " A  ABC  ABCDEFG  ABCDEFGH ABCDEFGHIJKLMNOP ABCDEFGHIJKLMNOPQ\n"},
      {"(A24,A31,A32,A33)",
       {std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
        std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"),
        std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456"),
        std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456")},
       "ABCDEFGHIJKLMNOPQRSTUVWXABCDEFGHIJKLMNOPQRSTUVWXYZ01234ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456\n"},
      // moves, literals, nH, lines
      {"(T5,'X',T2,'YZ')", {}, " YZ X\n"},
      // a later text or field replaces what stands in its columns; an empty
      // text still carries the line out to its column
      {"(I5,T2,'AB')", {123}, " AB23\n"},
      {"(I4,T3,I2)", {1234, 5}, "12 5\n"},
      {"(I5,T3,'',T3,I2)", {12345, 9}, "12 95\n"},
      {"(I2,T8,'')", {5}, " 5     \n"},
      {"(T10)", {}, "\n"},
      {"('AB',5X)", {}, "AB\n"},
      {"('A',3X,'B')", {}, "A   B\n"},
      {"(1H1,/,/,T3,'C')", {}, "1\n\n  C\n"},
      {"('0END OF PROGRAM KORVAN')", {}, "0END OF PROGRAM KORVAN\n"},
      {"(' TYPE NUMBER ',/)", {}, " TYPE NUMBER \n\n"},
      {"(/)", {}, "\n\n"},
      {"('IT''S')", {}, "IT'S\n"},
      // a layout without data edits writes its lines whatever the values
      {"('ABC',/,T3,'X',T1,'Y')", {5, std::string_view("\u00C9")}, "ABC\nY X\n"},
      // the write ends at the first data descriptor without a value
      {"('A',I2,'B',I2,'C')", {7}, "A 7B\n"},
  };
  for (const auto& c : cases) {
    std::string out;
    render(Layout(c.layout), c.values, out);
    EXPECT_EQ(out, c.want) << c.layout;
  }
}

// Each digit count has its own straight code: every count of Iw.m, from one
// digit to more than a 64-bit value holds, and values on each side of a
// power of ten, whose digits are counted, against the C library's %.*d.
TEST(LayoutWrite, EveryDigitCountOfAnInteger) {
  for (int m = 1; m <= 24; ++m) {
    for (const int value : {7, 9, 10, -40961, 99999999, 100000000, 2147483647}) {
      const std::string layout = "(I" + std::to_string(m + 12) + "." + std::to_string(m) + ")";
      char want[64];
      std::snprintf(want, sizeof want, "%*.*d\n", m + 12, m, value);
      std::string got;
      const Value v[] = {value};
      render(Layout(layout), v, got);
      EXPECT_EQ(got, want) << layout << " " << value;
    }
  }
}

// The fixed-point digits must be those of the correctly rounded conversion
// for every magnitude and decimal count, ties and near-ties included.
TEST(LayoutWrite, FixedPointDigitsAreCorrectlyRounded) {
  std::mt19937_64 random(1983);
  std::uniform_real_distribution<double> exponent(-12.0, 16.0);
  std::uniform_int_distribution<int> decimals(0, 10);
  std::vector<double> values{0.125, 2.5, 0.5, 1.5, 0.005, 0.015, 1e15, 4503599627370495.5};
  for (int i = 0; i < 200000; ++i) values.push_back(std::pow(10.0, exponent(random)));
  for (int i = 0; i < 20000; ++i)
    values.push_back(std::ldexp(double(random() % 100000), -(i % 20)));
  for (const double value : values) {
    const int d = decimals(random);
    std::array<char, 700> want{};
    const auto end =
        std::to_chars(want.data(), want.data() + want.size(), value, std::chars_format::fixed, d)
            .ptr;
    std::string expected(want.data(), end);
    if (d == 0) expected += '.';
    const std::string layout = "(F60." + std::to_string(d) + ")";
    std::string got;
    const Value v[] = {value};
    render(Layout(layout), v, got);
    const auto first = got.find_first_not_of(' ');
    ASSERT_EQ(got.substr(first, got.size() - first - 1), expected) << value << " " << layout;
  }
}

// Fw.d in a field of every width: the correctly rounded text (to_chars, a
// point always, "-" unless every digit is zero) right-aligned where it fits,
// one column short without its zero whole part ("-.50"), else w asterisks.
// The usual field is written in place by a short path beside the text
// fixed_text makes; this holds the two to one rule at every width, over ties
// at the last decimal, values that round to zero, negative ones, and
// magnitudes past the short path.
TEST(LayoutWrite, FixedPointFieldsOfEveryWidth) {
  // Ties and near ties; zero and values that round to it; a digit more;
  // past the short path.
  std::vector<double> values{0.5,    -0.5, 0.125, -0.125,  0.005,   -0.005,  2.675,  9.995,
                             -9.995, 0.0,  -0.0,  0.04,    -0.04,   -3.0e-7, 5e-324, 0.96,
                             -0.96,  99.5, -99.5, 123.456, -1234.5, 1e15,    -1e15,  1e20};
  values.push_back(450359.9999999999);
  values.push_back(4503599627370495.5);
  std::mt19937_64 random(22);
  for (int i = 0; i < 300; ++i) {
    values.push_back(std::ldexp(std::uniform_real_distribution<double>(-1, 1)(random),
                                static_cast<int>(random() % 60) - 20));
    // n + 1/2 units of a decimal from the 1st to the 4th: ties at the cut.
    values.push_back((static_cast<double>(static_cast<int>(random() % 20001) - 10000) + 0.5) /
                     std::pow(10.0, static_cast<double>(1 + random() % 4)));
  }
  for (const double value : values) {
    for (int d = 0; d <= 10; ++d) {
      std::array<char, 400> digits{};
      const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), std::fabs(value),
                                     std::chars_format::fixed, d)
                           .ptr;
      std::string text(digits.data(), end);
      if (d == 0) text += '.';
      if (value < 0 && text.find_first_not_of("0.") != std::string::npos) text = "-" + text;
      const std::size_t sign = text.front() == '-' ? 1 : 0;
      for (std::size_t w = 1; w <= 16; ++w) {
        std::string want(w, '*');
        if (text.size() <= w) {
          want = std::string(w - text.size(), ' ') + text;
        } else if (text.size() == w + 1 && text.compare(sign, 2, "0.") == 0) {
          want = text.substr(0, sign) + text.substr(sign + 1);
        }
        const std::string layout = "(F" + std::to_string(w) + "." + std::to_string(d) + ")";
        const Value v[] = {value};
        std::string got;
        render(Layout(layout), v, got);
        ASSERT_EQ(got, want + "\n") << layout << " " << std::hexfloat << value;
      }
    }
  }
}

TEST(LayoutWrite, FirstZoneListingLineColumns) {
  const std::string line = rendered(
      "(1X,A30,T34,I2,1X,I2,1X,F8.5,T49,I3.3,1X,I2.2,1X,F8.5,T67,F11.3,T79,F11.3,T91,A4,T96,A1,"
      "I1,1X,I2,1X,F5.2,T108,F10.8,T119,A7,T127,A6)",
      {std::string_view("STATION ONE                   "), 33, 0, 0.0, 86, 0, 0.0, 277207.56,
       184425.078, std::string_view("AL E"), std::string_view("-"), 0, 5, 26.78, 0.99996299,
       std::string_view(" 123.55"), std::string_view("-28.50")});
  ASSERT_EQ(line.size(), 133u);
  EXPECT_EQ(line.substr(1, 11), "STATION ONE");
  EXPECT_EQ(line.substr(33, 2), "33");
  EXPECT_EQ(line.substr(39, 8), " 0.00000");
  EXPECT_EQ(line.substr(48, 3), "086");
  EXPECT_EQ(line.substr(66, 11), " 277207.560");
  EXPECT_EQ(line.substr(90, 4), "AL E");
  EXPECT_EQ(line.substr(95, 11), "-0  5 26.78");
  EXPECT_EQ(line.substr(107, 10), "0.99996299");
  EXPECT_EQ(line.substr(118, 14), " 123.55 -28.50");
}

TEST(LayoutWrite, ValueOfTheWrongKindIsACallerFault) {
  std::string out;
  const std::vector<Value> text{std::string_view("X")};
  EXPECT_THROW(render(Layout("(I2)"), text, out), std::invalid_argument);
}

TEST(LayoutParse, RejectsMalformedLayouts) {
  for (const char* bad : {"I2", "(I2", "(Q3)", "(F5)", "('abc)", "(I2) x", "(3H12)", "(T)"}) {
    EXPECT_THROW(Layout{bad}, std::invalid_argument) << bad;
  }
}

struct ReadCase {
  const char* layout;
  const char* line;
  ReadStatus status;
  std::vector<double> want;  // each numeric variable in order
};

// Reads every field into numbers: I fields into ints, F fields into doubles.
std::vector<double> read_numbers(const char* layout, const char* line, ReadStatus& status) {
  const Layout parsed(layout);
  std::vector<int> ints(8, -999);
  std::vector<double> reals(8, -999.0);
  std::vector<Target> targets;
  std::vector<char> kinds;
  std::size_t ni = 0;
  std::size_t nr = 0;
  for (const auto& edit : parsed.edits()) {
    if (edit.descriptor == 'I') targets.push_back(&ints[ni++]), kinds.push_back('I');
    if (edit.descriptor == 'F') targets.push_back(&reals[nr++]), kinds.push_back('F');
  }
  struct One : LineSource {
    std::string_view text;
    bool used = false;
    bool next(std::string_view& l) override { return used ? false : (used = true, l = text, true); }
  } source;
  source.text = line;
  status = parse(parsed, source, targets);
  std::vector<double> got;
  ni = nr = 0;
  for (char k : kinds) got.push_back(k == 'I' ? ints[ni++] : reals[nr++]);
  return got;
}

TEST(LayoutRead, NumericFields) {
  const auto ok = ReadStatus::ok;
  const auto error = ReadStatus::error;
  const ReadCase cases[] = {
      {"(I1)", "", ok, {0}},
      {"(I1)", " ", ok, {0}},
      {"(I1)", "+", ok, {0}},
      {"(I1)", "-", ok, {0}},
      {"(I1)", ",", ok, {0}},
      {"(I1)", "12", ok, {1}},
      {"(I2)", "4a", error, {}},
      {"(I3)", "1 2", ok, {12}},
      {"(I4)", " -7 ", ok, {-7}},
      {"(I4,1X,I4,1X,I4)", "0404", ok, {404, 0, 0}},
      // a line that reaches the last field's end is read with no test of
      // its end; one a column short has the last field shortened
      {"(I2,1X,I4)", "12 3456", ok, {12, 3456}},
      {"(I2,1X,I4)", "12 345", ok, {12, 345}},
      {"(I4,1X,I4,1X,I4)", "0404 2702 2703", ok, {404, 2702, 2703}},
      {"(I4,1X,I4,1X,I4)", "0404,2702,2703", ok, {404, 2702, 2703}},
      {"(I4,1X,I4,1X,I4)", "404,2702,2703", ok, {404, 702, 703}},
      // a comma moves the fields after it only from a numeric field it ends
      {"(I3,I2)", "1,234", ok, {1, 23}},
      {"(3X,I2)", "1,345", ok, {45}},
      {"(I2,1X,I2)", "4a,12", error, {}},
      {"(I12)", "2147483647", ok, {2147483647}},
      // nine digits after the blanks are read without a test for overflow, ten with one
      {"(I10)", " 999999999", ok, {999999999}},
      {"(I10)", "1000000000", ok, {1000000000}},
      {"(I3)", " 1 ", ok, {1}},
      // two to four columns of digits alone, read as one word; the bytes
      // next to the digits ('/', ':') and one of 0x80 or more are none
      {"(I2,I3,I4)", "09119", ok, {9, 119, 0}},
      {"(I4,I2)", "999900", ok, {9999, 0}},
      {"(I3)", "1/9", error, {}},
      {"(I2)", ":1", error, {}},
      {"(I3)",
       "1\xB9"
       "2",
       error,
       {}},
      {"(I3)", " 1-", error, {}},
      {"(I12)", "-2147483648", ok, {-2147483648.0}},
      {"(I12)", "2147483648", error, {}},
      {"(I12)", "99999999999", error, {}},
      {"(I2,1X,I2,1X,F8.5)", "45 30 15.12345", ok, {45, 30, 15.12345}},
      {"(I2,1X,I2,1X,F8.5)", "45 30 15", ok, {45, 30, 0.00015}},
      {"(I2,1X,I2,1X,F8.5)", "5 30 15.5", ok, {5, 0, 5.5}},
      {"(I2,1X,I2,1X,F8.5)", "45 30 15.0", ok, {45, 30, 15.0}},
      {"(I3,1X,I2,1X,F8.5)", "96 30 15.5", ok, {96, 0, 5.5}},
      {"(F12.3)", "1234567.123", ok, {1234567.123}},
      {"(F12.3)", "1234567123", ok, {1234567.123}},
      {"(F12.3)", "", ok, {0}},
      {"(F12.3)", "1234567123456789", ok, {123456712.345}},
      {"(F7.5)", "1512345", ok, {15.12345}},
      {"(F7.5)", "15.1234", ok, {15.1234}},
      {"(F7.5)", "  12345", ok, {0.12345}},
      {"(F8.5)", "15.", ok, {15.0}},
      {"(F8.2)", "1.5E2", ok, {150.0}},
      {"(F8.2)", "1.5e2", ok, {150.0}},
      {"(F8.2)", "1.5D2", ok, {150.0}},
      {"(F8.2)", "1.5-3", ok, {0.0015}},
      {"(F8.2)", "1.5E+3", ok, {1500.0}},
      {"(F8.2)", "15E1", ok, {1.5}},
      {"(F8.2)", "1.5E", error, {}},
      {"(F8.2)", "1.5E+", error, {}},
      {"(F8.2)", "1.2.3", error, {}},
      {"(F8.2)", "1X", error, {}},
      {"(F6.2)", "-12.35", ok, {-12.35}},
      {"(F6.2)", "012355", ok, {123.55}},
      {"(F6.2)", "- 1 2", ok, {-0.12}},
      {"(F5.1)", " -285", ok, {-28.5}},
      {"(F5.1)", "-28.5", ok, {-28.5}},
      {"(F8.2)", "1E999", error, {}},
      {"(F8.2)", "1E-999", ok, {0}},
      {"(F5.2,F5.2)", "1.5,2", ok, {1.5, 0.02}},
      // real fields read eight columns at a time: leading blanks across the
      // eighth column, a blank amid or after the digits, a sign, nine to
      // sixteen columns, and bytes beside the digits and the blank ('/', ':',
      // '!') that are neither
      {"(F8.0)", "   00042", ok, {42}},
      {"(F9.0)", "        7", ok, {7}},
      {"(F9.0)", " 12345678", ok, {12345678}},
      {"(F9.0)", "1 2345678", ok, {12345678}},
      {"(F9.0)", "12345678 ", ok, {12345678}},
      {"(F9.0)", "         ", ok, {0}},
      {"(F6.2)", "-12345", ok, {-123.45}},
      {"(F5.0)", "12:45", error, {}},
      {"(F5.0)", "12/45", error, {}},
      {"(F5.0)", "!1234", error, {}},
      {"(F8.5)", "01512345", ok, {15.12345}},
      {"(F11.3)", "    1234567", ok, {1234.567}},
      {"(F12.3)", "        1234", ok, {1.234}},
      {"(F15.3)", "123456789012345", ok, {123456789012.345}},
      {"(F16.3)", "1234567890123456", ok, {1234567890123.456}},
      {"(F16.0)", "       123456789", ok, {123456789.0}},
      {"(F7.25)", "1234567", ok, {1234567e-25}},
      // the end of a short line ends every later numeric field
      {"(F5.1,I3)", "12", ok, {1.2, 0}},
      {"(T45,F10.3,T55,F11.3,T66,I4)",
       "                                            0600000000012345678900404",
       ok,
       {600000.0, 1234567.89, 404}},
  };
  for (const auto& c : cases) {
    ReadStatus status{};
    const auto got = read_numbers(c.layout, c.line, status);
    EXPECT_EQ(status, c.status) << c.layout << " on [" << c.line << "]";
    if (status != ReadStatus::ok) continue;
    for (std::size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ(got[i], c.want[i]) << c.layout << " on [" << c.line << "] field " << i + 1;
    }
  }
}

// A read real must be the correctly rounded value of the decimal typed, for
// every digit count, decimal count and typed point.
TEST(LayoutRead, RealsAreCorrectlyRounded) {
  std::mt19937_64 random(84);
  for (int i = 0; i < 100000; ++i) {
    const int length = 1 + static_cast<int>(random() % 19);
    std::string digits;
    for (int k = 0; k < length; ++k) digits += static_cast<char>('0' + random() % 10);
    const int d = static_cast<int>(random() % 12);
    const bool point = random() % 3 == 0;
    const std::size_t at = random() % (digits.size() + 1);
    const std::string field = point ? digits.substr(0, at) + "." + digits.substr(at) : digits;
    const int after = point ? static_cast<int>(digits.size() - at) : d;
    const std::string exact = digits + "e-" + std::to_string(after);
    double want = 0;
    std::from_chars(exact.data(), exact.data() + exact.size(), want);
    double got = -1;
    const std::string layout = "(F25." + std::to_string(d) + ")";
    ASSERT_EQ(read_text(field, Layout(layout), {&got}), ReadStatus::ok) << field;
    ASSERT_EQ(got, want) << layout << " on " << field;
  }
}

// A text known to be ASCII reads as read_text reads it, through the prepared
// walk, its fall back to the general walk (a comma, a faulty field) and a
// layout that is no prepared line; a text with a byte of 0x80 or more is
// never taken as ASCII.
TEST(LayoutRead, AsciiTextReadsAsReadText) {
  struct Case {
    const char* layout;
    std::string_view line;
  };
  static constexpr Case cases[]{
      {"(I2,1X,I4)", "12 3456"},    {"(I2,1X,I4)", "1,2345"},    {"(I2,1X,I4)", "4a 1234"},
      {"(I2,1X,I4)", ""},           {"(T5,I2,T1,I3)", "123456"}, {"(I2,/,I2)", "12"},
      {"('AB',I2,I3)", "  1 , 22"},
  };
  for (const Case& c : cases) {
    const Layout layout(c.layout);
    int a = -1, b = -1, ascii_a = -1, ascii_b = -1;
    const ReadStatus want = read_text(c.line, layout, {&a, &b});
    const std::optional<AsciiText> ascii = AsciiText::of(c.line);
    ASSERT_TRUE(ascii) << c.line;
    EXPECT_EQ(ascii->text(), c.line);
    EXPECT_EQ(read_ascii_text(*ascii, layout, {&ascii_a, &ascii_b}), want) << c.layout << c.line;
    EXPECT_EQ(ascii_a, a) << c.layout << " on [" << c.line << "]";
    EXPECT_EQ(ascii_b, b) << c.layout << " on [" << c.line << "]";
  }
  EXPECT_FALSE(AsciiText::of("12 \xC5"));
  EXPECT_FALSE(AsciiText::of(std::string(79, ' ') + "\x80"));
}

TEST(LayoutRead, TextFields) {
  struct Case {
    const char* layout;
    const char* line;
    std::size_t length;
    const char* want;
  };
  const Case cases[] = {
      {"(A1)", "", 1, " "},
      {"(A1)", "yes", 1, "y"},
      {"(A30)", "out.lis", 30, "out.lis                       "},
      {"(A8)", "G-12345678", 8, "G-123456"},
      {"(A5)", "ABCDE", 3, "CDE"},   // w > L: the last L characters of the field
      {"(A2)", "ABCDE", 4, "AB  "},  // w < L: padded on the right
      {"(A)", "AB", 4, "AB  "},
      {"(T72,A5)", "", 5, "     "},
      {"(3X,A2)", "12,45", 2, "45"},  // commas do not end a text field
      // texts copied by overlapping words, at a word's bounds and cut by the line's end
      {"(A3)", "ABCDEFGHIJKLMNOPQR", 3, "ABC"},
      {"(A7)", "ABCDEFGHIJKLMNOPQR", 7, "ABCDEFG"},
      {"(A9)", "ABCDEFGHIJKLMNOPQR", 9, "ABCDEFGHI"},
      {"(A16)", "ABCDEFGHIJKLMNOPQR", 16, "ABCDEFGHIJKLMNOP"},
      {"(A17)", "ABCDEFGHIJKLMNOPQR", 17, "ABCDEFGHIJKLMNOPQ"},
      {"(T12,A9)", "ABCDEFGHIJKLMNOPQR", 9, "LMNOPQR  "},
  };
  for (const auto& c : cases) {
    std::string text(c.length, '?');
    EXPECT_EQ(read_text(c.line, Layout(c.layout), {&text}), ReadStatus::ok) << c.layout;
    EXPECT_EQ(text, c.want) << c.layout << " on [" << c.line << "]";
  }
}

TEST(LayoutRead, SlashTakesTheNextLineAndTheEndBranch) {
  struct Lines : LineSource {
    std::vector<std::string> lines;
    std::size_t at = 0;
    bool next(std::string_view& l) override {
      if (at == lines.size()) return false;
      l = lines[at++];
      return true;
    }
  };
  Lines two;
  two.lines = {"12", "34"};
  int a = 0;
  int b = 0;
  const Target targets[] = {&a, &b};
  EXPECT_EQ(parse(Layout("(I2,/,I2)"), two, targets), ReadStatus::ok);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, 34);
  EXPECT_EQ(parse(Layout("(I2)"), two, std::span<const Target>(targets, 1)), ReadStatus::end);
  Lines one;
  one.lines = {"56"};
  EXPECT_EQ(parse(Layout("(I2,/,I2)"), one, targets), ReadStatus::end);
}

TEST(InMemory, WriteReplacesTheWholeTextOrOnlyItsRange) {
  std::string record(80, ' ');
  record.replace(6, 4, "*81*");
  const std::string name = "NAME" + std::string(26, ' ');
  write_text(record, Layout("(T15,A30)"), {std::string_view(name)});
  EXPECT_EQ(record, std::string(14, ' ') + "NAME" + std::string(62, ' '));
  // a shorter text stands right-aligned in its A30 field
  write_text(record, Layout("(T15,A30)"), {std::string_view("NAME")});
  EXPECT_EQ(record, std::string(40, ' ') + "NAME" + std::string(36, ' '));

  std::string latitude(11, ' ');
  write_text(latitude, Layout("(I2.2,I2.2,I7.7)"), {45, 5, 1512345});
  EXPECT_EQ(latitude, "45051512345");

  std::string text = "ABCDEFGHIJ";
  write_text(text, 3, 4, Layout("(I2.2)"), {7});
  EXPECT_EQ(text, "AB07  GHIJ");

  std::string overflow(4, ' ');
  write_text(overflow, Layout("('ABCDEFG')"), {});
  EXPECT_EQ(overflow, "ABCD");
}

// Valid UTF-8 beyond ASCII: one column per character, in fields, texts, T
// and X positions and the prepared line alike. Any other text: one column
// per byte, as a Latin-1 name always had.
TEST(LayoutColumns, Utf8CharactersTakeOneColumnEach) {
  const WriteCase writes[] = {
      {"(A6,'|')", {std::string_view("JOS\u00C9")}, "  JOS\u00C9|\n"},  // right-aligned by columns
      {"(A3,'|')", {std::string_view("\u00D1AND\u00DA")}, "\u00D1AN|\n"},  // the first 3 characters
      {"(A,T8,'|',2X,'|')", {std::string_view("\u00C9\u20AC")}, "\u00C9\u20AC     |  |\n"},
      {"(A4,1X,I2)", {std::string_view("JOS\u00C9"), 12}, "JOS\u00C9 12\n"},  // the prepared line
      // a character in the last columns of a name copied by words: told as one
      {"(A30,'|')",
       {std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ\u00C9")},
       "   ABCDEFGHIJKLMNOPQRSTUVWXYZ\u00C9|\n"},
      {"(A20,'|')",
       {std::string_view("ABCDEFGHIJKLMNOPQRS\u00C9")},
       "ABCDEFGHIJKLMNOPQRS\u00C9|\n"},
      // a prepared line tests the columns of all its texts, the lowest
      // written last; a character past a field's width changes nothing
      {"(T6,A2,T1,A3,'|')",
       {std::string_view("AB"), std::string_view("\u00C9BC")},
       "\u00C9BC| AB\n"},
      {"(A2,'|',A3)",
       {std::string_view("AB\u00C9"), std::string_view("\u00C9\u00C9\u00C9\u00C9")},
       "AB|\u00C9\u00C9\u00C9\n"},
      {"(A4,'|')", {std::string_view("JOS\xC9")}, "JOS\xC9|\n"},  // Latin-1: bytes
      {"(A2,A2)", {std::string_view("\xC9"), std::string_view("\u00C9")}, " \xC9\u00C9\n"},
      // Look-alikes of a four-byte character that UTF-8 forbids: bytes.
      {"(A5,'|')", {std::string_view("\xF8\x90\x80\x80")}, " \xF8\x90\x80\x80|\n"},  // no such lead
      {"(A5,'|')",
       {std::string_view("\xF4\x90\x80\x80")},
       " \xF4\x90\x80\x80|\n"},  // past U+10FFFF
      {"(A5,'|')", {std::string_view("\xF0\x80\x80\x80")}, " \xF0\x80\x80\x80|\n"},     // overlong
      {"(A5,'|')", {std::string_view("\xF0\x90\x80\x80")}, "    \xF0\x90\x80\x80|\n"},  // U+10000
  };
  for (const WriteCase& c : writes) {
    std::string out;
    render(Layout(c.layout), c.values, out);
    EXPECT_EQ(out, c.want) << c.layout;
  }
  struct Utf8ReadCase {
    const char* layout;
    const char* line;
    const char* text;  // read into 4 columns
    int number;
    ReadStatus status;
  };
  const Utf8ReadCase reads[] = {
      {"(A4,1X,I2)", "JOS\u00C9 12", "JOS\u00C9", 12, ReadStatus::ok},
      {"(A4,T7,I2)", "\u00C9\u00C9\u00C9\u00C9  34", "\u00C9\u00C9\u00C9\u00C9", 34,
       ReadStatus::ok},
      {"(A4,1X,I2)", "JOS\xC9 12", "JOS\xC9", 12, ReadStatus::ok},  // Latin-1
      {"(A4,I2)", "AB\u00C9", "AB\u00C9 ", 0, ReadStatus::ok},      // blanks past the end
      {"(A4,I2)", "ABCD1\u00C9", "ABCD", 0, ReadStatus::error},     // no digit
  };
  for (const Utf8ReadCase& c : reads) {
    std::string text = "\u00C9\u00C9\u00C9\u00C9";  // 4 columns, whatever it held before
    int number = 0;
    EXPECT_EQ(read_text(c.line, Layout(c.layout), {&text, &number}), c.status) << c.line;
    EXPECT_EQ(text, c.text) << c.line;
    EXPECT_EQ(number, c.number) << c.line;
  }
  // In memory: the range is of columns, and the text keeps its columns.
  std::string record = "      *81* 21 JOS\u00C9" + std::string(62, ' ');
  write_text(record, 45, 4, Layout("(I4)"), {1234});
  EXPECT_EQ(record,
            "      *81* 21 JOS\u00C9" + std::string(26, ' ') + "1234" + std::string(32, ' '));
  std::string hashes(20, '#');  // ASCII text, a UTF-8 value: the range found before it is written
  write_text(hashes, 3, 4, Layout("(A4)"), {std::string_view("\u00C9\u00C9")});
  EXPECT_EQ(hashes, "##  \u00C9\u00C9" + std::string(14, '#'));
  std::string name(30, ' ');
  write_text(name, Layout("(A)"), {std::string_view("\u00D1O\u00D1O")});
  EXPECT_EQ(name, "\u00D1O\u00D1O" + std::string(26, ' '));
}

// A text can hold more distinct characters beyond ASCII than the engine has
// marker bytes (128): it is then written one column per byte, its bytes as
// they are; with 128 or fewer, one column per character.
TEST(LayoutColumns, MoreDistinctCharactersThanMarkersTakeOneColumnPerByte) {
  const auto distinct = [](unsigned count) {  // U+0100 on, two bytes each
    std::string text;
    for (unsigned c = 0x100; c < 0x100 + count; ++c) {
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
    return text;
  };
  const std::pair<unsigned, std::size_t> cases[]{{129, 300 - 258}, {128, 300 - 128}};
  for (const auto& [count, blanks] : cases) {
    const std::string text = distinct(count);
    std::string out;
    const std::vector<Value> values{std::string_view(text)};
    render(Layout("(A300,'|')"), values, out);
    EXPECT_EQ(out, std::string(blanks, ' ') + text + "|\n") << count << " characters";
  }
}

}  // namespace
}  // namespace korvan
