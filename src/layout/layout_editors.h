// The output editors of the layout engine, one rule for each descriptor,
// shared by the general write (layout.cpp) and the compiled lines
// (compiled_line.h). Inline throughout: handed an edit whose numbers are
// constants, each folds into the straight code for that field.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "layout/layout.h"
#include "layout/layout_parser.h"
#include "layout/text_columns.h"

namespace korvan::layout_detail {

// ---------------------------------------------------------------------------
// Output editors: each is handed its `width` columns already blank, and
// writes only the characters that are not blanks.

[[gnu::always_inline]] inline void fill(char* field, std::size_t count, char c) {
  std::fill_n(field, count, c);
}

// "00" to "99": digits are written two at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

inline constexpr std::uint64_t kPowersOfTen[] = {1ULL,
                                                 10ULL,
                                                 100ULL,
                                                 1000ULL,
                                                 10000ULL,
                                                 100000ULL,
                                                 1000000ULL,
                                                 10000000ULL,
                                                 100000000ULL,
                                                 1000000000ULL,
                                                 10000000000ULL,
                                                 100000000000ULL,
                                                 1000000000000ULL,
                                                 10000000000000ULL,
                                                 100000000000000ULL,
                                                 1000000000000000ULL,
                                                 10000000000000000ULL,
                                                 100000000000000000ULL,
                                                 1000000000000000000ULL,
                                                 10000000000000000000ULL};

// Digits from the left by fixed point: v < 10^count read as the fraction
// v / 10^k (k = count - 1 or count - 2) with 64 bits after the binary point,
// rounded up; the leading digit or pair is the high word of the product of
// v and the scale, and a multiplication by 100 brings the next pair into the
// high word, both words from one multiplication. The rounding error, below
// 10^8 / 2^64 of the first digit's unit, grows a hundredfold a pair and
// stays below the 10^-(digits left) that could carry into a digit.
__extension__ typedef unsigned __int128 Product;
constexpr std::array<std::uint64_t, 7> kFractionScale = [] {
  std::array<std::uint64_t, 7> scale{};  // scale[0], for k = 0, is never used
  std::uint64_t power = 10;
  for (std::size_t k = 1; k < scale.size(); ++k, power *= 10) {
    scale[k] = ~std::uint64_t{0} / power + 1;  // 2^64 / 10^k, rounded up
  }
  return scale;
}();

// a * b as the part before the point (the high word) and the fraction.
[[gnu::always_inline]] inline std::uint64_t multiply(std::uint64_t a, std::uint64_t b,
                                                     std::uint64_t& fraction) {
  const Product product = Product{a} * b;
  fraction = static_cast<std::uint64_t>(product);
  return static_cast<std::uint64_t>(product >> 64);
}

// The pair is below 100 at every call. GCC 12 at -O3 warns of an index out
// of bounds here when an Iw.m of a constant m is inlined (a compiled line):
// its range analysis follows a value of more than m digits into the digit
// counts that only a value of m digits or fewer takes.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
[[gnu::always_inline]] inline void put_pair(char* at, std::uint64_t pair) {
  std::copy_n(kDigitPairs.data() + 2 * pair, 2, at);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Exactly `count` digits (0 to 8) of v < 10^count, written from `at` on:
// the first digit alone when the count is odd, then pairs. The count is a
// constant, so that each count is straight code without tests.
template <std::size_t count>
[[gnu::always_inline]] inline void put_short_digits(char* at, std::uint64_t v) {
  static_assert(count <= 8);
  if constexpr (count == 1) {
    *at = static_cast<char>('0' + v);
  } else if constexpr (count == 2) {
    put_pair(at, v);
  } else if constexpr (count > 2) {
    constexpr bool odd = count % 2 != 0;
    std::uint64_t f = 0;
    const std::uint64_t first = multiply(v, kFractionScale[odd ? count - 1 : count - 2], f);
    if constexpr (odd) {
      *at++ = static_cast<char>('0' + first);
    } else {
      put_pair(at, first);
      at += 2;
    }
    for (std::size_t pair = odd ? 0 : 1; pair < count / 2; ++pair) {  // each pair in turn
      put_pair(at, multiply(f, 100, f));
      at += 2;
    }
  }
}

// More than eight digits, written out of line (layout.cpp).
void put_long_digits(char* at, std::uint64_t v, std::size_t count);

// Exactly `count` digits of v, led by zeros where v has fewer, written from
// `at` on; v has no more than `count` digits. One jump on the count to the
// straight code for it.
inline void put_digits(char* at, std::uint64_t v, std::size_t count) {
  switch (count) {
    case 0:
      return;
    case 1:
      return put_short_digits<1>(at, v);
    case 2:
      return put_short_digits<2>(at, v);
    case 3:
      return put_short_digits<3>(at, v);
    case 4:
      return put_short_digits<4>(at, v);
    case 5:
      return put_short_digits<5>(at, v);
    case 6:
      return put_short_digits<6>(at, v);
    case 7:
      return put_short_digits<7>(at, v);
    case 8:
      return put_short_digits<8>(at, v);
    default:
      return put_long_digits(at, v, count);
  }
}

// The number of decimal digits of v, at least one: from the bit length, as
// bits * log10(2) (1233 / 4096), then one comparison with a power of ten.
// The guess for each bit length is a table, indexed by the highest set bit.
// v | 1 has the digit count of v, and of 0 counts one digit.
constexpr std::array<std::uint8_t, 64> kDigitGuess = [] {
  std::array<std::uint8_t, 64> guess{};
  for (std::size_t bit = 0; bit < guess.size(); ++bit) {
    guess[bit] = static_cast<std::uint8_t>(((bit + 1) * 1233) >> 12);
  }
  return guess;
}();

[[gnu::always_inline]] inline std::size_t digit_count(std::uint64_t v) {
  const std::uint64_t w = v | 1;
  const std::size_t guess = kDigitGuess[static_cast<std::size_t>(63 ^ std::countl_zero(w))];
  return guess + (w >= kPowersOfTen[guess] ? 1 : 0);
}

// 10^m for each m a layout may give, or for an m beyond 19 a bound above
// every 32-bit value: the least value with more than m digits, as far as an
// integer field's magnitude (at most 2^31) is concerned.
constexpr std::array<std::uint64_t, kMaxDigits + 1> kMoreThanDigits = [] {
  std::array<std::uint64_t, kMaxDigits + 1> bound{};
  for (std::size_t m = 0; m < bound.size(); ++m) {
    bound[m] = m < std::size(kPowersOfTen) ? kPowersOfTen[m] : ~std::uint64_t{0};
  }
  return bound;
}();

// The digits an Iw.m field shows of v: all of them, and at least `least` (m),
// led by zeros. A v below 10^m, as in the fields of I2.2, I7.7 or a one-digit
// Iw, is told by one comparison, without counting its digits.
[[gnu::always_inline]] inline std::size_t shown_digits(std::uint32_t v, std::size_t least) {
  if (v < kMoreThanDigits[least]) return least;
  return digit_count(v);
}

// n bytes from `from` to `to`, as std::copy_n copies them, for the few
// columns of a text field: up to thirty-two by words that overlap where n is
// no power of two, all loaded before any is stored, instead of a call. Returns
// the loaded words ORed, so that a text's bytes of 0x80 or more are told by
// its high bits (kHighBits) with no second pass over the columns.
[[gnu::always_inline]] inline std::uint64_t copy_columns(const char* from, std::size_t n,
                                                         char* to) {
  using text_columns_detail::load;
  const auto two = [&](auto word) __attribute__((always_inline))->std::uint64_t {
    constexpr std::size_t size = sizeof word;
    const auto head = load<decltype(word)>(from);
    const auto tail = load<decltype(word)>(from + n - size);
    std::memcpy(to, &head, size);
    std::memcpy(to + n - size, &tail, size);
    return head | tail;
  };
  if (n > 16 && n <= 32) {  // a name's columns: four words, the last two overlapping where n < 32
    const auto w0 = load<std::uint64_t>(from);
    const auto w1 = load<std::uint64_t>(from + 8);
    const auto w2 = load<std::uint64_t>(from + n - 16);
    const auto w3 = load<std::uint64_t>(from + n - 8);
    std::memcpy(to, &w0, 8);
    std::memcpy(to + 8, &w1, 8);
    std::memcpy(to + n - 16, &w2, 8);
    std::memcpy(to + n - 8, &w3, 8);
    return w0 | w1 | w2 | w3;
  }
  if (n > 32) {
    std::copy_n(from, n, to);
    return has_high_byte(std::string_view(from, n)) ? text_columns_detail::kHighBits : 0;
  }
  if (n >= 8) return two(std::uint64_t{});
  if (n >= 4) return two(std::uint32_t{});
  if (n >= 2) return two(std::uint16_t{});
  if (n == 1) return static_cast<unsigned char>(*to = *from);
  return 0;
}

// The sign and the text at the right of the field; returns copy_columns' word for the text.
[[gnu::always_inline]] inline std::uint64_t right_aligned(char* field, std::size_t width,
                                                          std::string_view sign,
                                                          std::string_view text) {
  char* at = field + width - text.size();
  const std::uint64_t copied = copy_columns(text.data(), text.size(), at);
  std::copy_backward(sign.begin(), sign.end(), at);
  return copied;
}

// Iw and Iw.m: right-aligned, "-" before the first digit, at least m digits;
// w asterisks when the field is too narrow.
[[gnu::always_inline]] inline void edit_integer(const FieldEdit& edit, int value, char* field) {
  const auto width = static_cast<std::size_t>(edit.width);
  const std::int64_t wide = value;
  const auto magnitude = static_cast<std::uint64_t>(wide < 0 ? -wide : wide);
  const auto min_digits = static_cast<std::size_t>(edit.digits);
  // A zero in Iw.0 shows no digits (below 10^0 = 1: shown is 0) and no
  // sign: the field stays blank without a test of its own.
  const std::size_t shown = shown_digits(static_cast<std::uint32_t>(magnitude), min_digits);
  const std::size_t sign = value < 0 ? 1u : 0u;
  if (shown + sign > width) return fill(field, width, '*');
  char* at = field + width - shown;
  put_digits(at, magnitude, shown);
  if (sign != 0) at[-1] = '-';
}

inline constexpr int kShortPathDecimals = 10;

inline constexpr double kPowersOfTenReal[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5,
                                              1e6, 1e7, 1e8, 1e9, 1e10};

// The magnitude x in units of 10^-d, rounded to nearest with ties to even, as
// the correctly rounded conversion of std::to_chars rounds; false where this
// short path does not apply.
[[gnu::always_inline]] inline bool units_of(double x, int d, std::uint64_t& units) {
  constexpr double kExactIntegers = 4503599627370496.0;  // 2^52: hi keeps its fraction bits
  if (d < 0 || d > kShortPathDecimals) return false;
  const double power = kPowersOfTenReal[d];
  const double hi = x * power;
  if (!(hi < kExactIntegers)) return false;
  // Adding and taking away 2^52 leaves hi rounded to the nearest integer,
  // ties to even: the sum has no bits below the units.
  const double nearest = (hi + kExactIntegers) - kExactIntegers;
  units = static_cast<std::uint64_t>(static_cast<std::int64_t>(nearest));
  // The rounding of hi is that of x * 10^d except where hi lies on a half;
  // there the error lo of the product decides, and an exact tie stays even.
  // Off the half, a non-zero distance to it is at least a unit of hi, more
  // than lo can be.
  if (std::fabs(nearest - hi) == 0.5) {
    const double lo = std::fma(x, power, -hi);
    const auto below = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi - 0.5));
    if (lo > 0) units = below + 1;
    if (lo < 0) units = below;
  }
  return true;
}

// A number in units of 10^-d as the short path writes it: sign, whole part
// and decimals, with the length of its text known before it is written.
struct FixedUnits {
  std::uint64_t whole = 0;
  std::uint64_t fraction = 0;
  std::size_t decimals = 0;
  std::size_t whole_digits = 1;
  bool sign = false;  // no sign on a text of zeros
  std::size_t size() const { return (sign ? 1 : 0) + whole_digits + 1 + decimals; }
};

// x with d decimals for the short path; false where it does not apply (NaN,
// an infinity, a magnitude or a d beyond it).
[[gnu::always_inline]] inline bool fixed_units(double x, int d, FixedUnits& fixed) {
  std::uint64_t units = 0;
  if (!units_of(std::fabs(x), d, units)) return false;
  fixed.decimals = static_cast<std::size_t>(d);
  fixed.whole = units / kPowersOfTen[fixed.decimals];
  fixed.fraction = units - fixed.whole * kPowersOfTen[fixed.decimals];
  fixed.whole_digits = digit_count(fixed.whole);
  // The sign bit, not x < 0: they differ only on a negative zero, which
  // counts as zero, and the bit is one shift away.
  fixed.sign = std::signbit(x) & (units != 0);
  return true;
}

// Nine digits, as the nine decimals of a position in degrees have: the
// first alone, then eight.
[[gnu::always_inline]] inline void put_nine_digits(char* at, std::uint64_t v) {
  constexpr std::size_t kEight = 8;
  const std::uint64_t first = v / kPowersOfTen[kEight];
  put_short_digits<1>(at, first);
  put_short_digits<kEight>(at + 1, v - first * kPowersOfTen[kEight]);
}

// put_digits with nine digits in straight code too, for a writer of
// positions in degrees; the compiled lines keep the one jump of put_digits.
[[gnu::always_inline]] inline void put_digits_to_nine(char* at, std::uint64_t v,
                                                      std::size_t count) {
  if (count == 9) return put_nine_digits(at, v);
  put_digits(at, v, count);
}

// The text of `fixed`, written to end just before `end`: sign, whole digits
// (at least one), point, decimals, these by `put_decimals` (put_digits or
// put_digits_to_nine). Returns where the text begins.
template <void (*put_decimals)(char*, std::uint64_t, std::size_t) = put_digits>
[[gnu::always_inline]] inline char* fixed_units_text(char* end, const FixedUnits& fixed) {
  char* at = end - fixed.decimals;
  put_decimals(at, fixed.fraction, fixed.decimals);
  *--at = '.';
  at -= fixed.whole_digits;
  put_digits(at, fixed.whole, fixed.whole_digits);
  if (fixed.sign) *--at = '-';
  return at;
}

// Fw.d by the text of fixed_text, for any value the short path does not
// take; out of line (layout.cpp).
void edit_real_in_room(std::size_t width, int decimals, double value, char* field);

// Fw.d: fixed point with d decimals rounded to nearest, at least one digit
// before the point, placed in its field by the one rule of place_fixed. The
// usual case, a text that fits, is the text of fixed_text's own short path
// (fixed_units, fixed_units_text) written right-aligned in place, as
// place_fixed would put it. The tests LayoutWrite.FixedPointFieldsOfEveryWidth
// and LayoutWrite.FixedPointDigitsAreCorrectlyRounded (tests/records/
// layout_test.cpp) hold both to the correctly rounded text placed by that rule.
[[gnu::always_inline]] inline void edit_real(const FieldEdit& edit, double value, char* field) {
  const auto width = static_cast<std::size_t>(edit.width);
  if (FixedUnits fixed; fixed_units(value, edit.digits, fixed) && fixed.size() <= width) {
    return void(fixed_units_text(field + width, fixed));
  }
  edit_real_in_room(width, edit.digits, value, field);
}

// Aw: right-aligned when w exceeds the text, else its first w characters.
// Returns a word whose high bits (kHighBits) tell whether a byte written had
// 0x80 or more: such a text may be UTF-8 whose columns are characters, and the
// caller then writes the line again. A text's bytes past its field are not
// tested, which changes no line, since up to its first byte of 0x80 or more
// each of its bytes is one column in either form of the text.
[[gnu::always_inline]] inline std::uint64_t edit_text(const FieldEdit& edit, std::string_view value,
                                                      char* field) {
  const auto width = static_cast<std::size_t>(edit.width);
  if (width <= value.size()) return copy_columns(value.data(), width, field);
  return right_aligned(field, width, "", value);
}

}  // namespace korvan::layout_detail

namespace korvan {

// The digits of fixed_text(x, d) as numbers, before any is written, where its
// short path makes them: for an editor that cuts them to fewer decimals, as
// chgdec does, and so keeps fixed_text's rounding and sign by calling it.
using layout_detail::fixed_units;
using layout_detail::FixedUnits;

}  // namespace korvan
