// Plain decimal numbers read from text: the digits a word at a time, the
// usual number by exact arithmetic, any other by from_chars. Inline, so that
// the readers of lines and fields keep their numbers in registers.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "cli/text_words.h"

namespace korvan::cli {

// The digits from `p` on, added to `digits` and counted in `count`: up to
// eight at once where eight bytes of the text are left, the rest one by one.
[[gnu::always_inline]] inline const char* take_digits(const char* p, const char* end,
                                                      std::uint64_t& digits, int& count) {
  if (kWordsRead && end - p >= kWordBytes) {
    const std::uint64_t w = load_word(p);
    const unsigned n = leading_digits(w);
    if (n == 0) return p;
    digits = digits * kWordPowers[n] + digits_value(w, n);
    count += static_cast<int>(n);
    p += n;
    if (n < kWordBytes) return p;
  }
  const char* const start = p;
  for (unsigned digit = 0;
       p != end && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10; ++p) {
    digits = digits * 10 + digit;
  }
  count += static_cast<int>(p - start);
  return p;
}

// A plain decimal number of at most 19 digits, read as from_chars reads it
// where its digits as an integer (below 2^53) and its power of ten (at most
// 10^22) are both exact doubles: their quotient is then the correctly
// rounded value, as IEEE division rounds (the fast path of Clinger's
// reading). False, `at` unmoved, for any other text, which from_chars reads.
[[gnu::always_inline]] inline bool read_short_decimal(const char*& at, const char* end,
                                                      double& value) {
  constexpr int kMostDigits = 19;
  constexpr std::uint64_t kExactIntegers = std::uint64_t{1} << 53;
  static constexpr double kPowersOfTen[]{1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  std::uint64_t digits = 0;
  int count = 0;
  const char* p = take_digits(at, end, digits, count);
  const int whole = count;
  if (p != end && *p == '.') p = take_digits(p + 1, end, digits, count);
  if (count == 0 || count > kMostDigits || digits >= kExactIntegers) return false;
  value = static_cast<double>(digits) / kPowersOfTen[count - whole];
  at = p;
  return true;
}

// A decimal number by from_chars, where read_short_decimal does not read
// it: the value and the end of its text, null for none. Out of line, as the
// usual number never needs it, and returned by value, so that the readers
// that call it keep their values in registers.
struct LongDecimal {
  const char* end;
  double value;
};

[[gnu::noinline]] LongDecimal read_long_decimal(const char* at, const char* end);

// A decimal number without sign, exponent or any other form, as from_chars
// reads it, from `at` on: `at` moved past it; false for none.
[[gnu::always_inline]] inline bool read_decimal(const char*& at, const char* end, double& value) {
  if (read_short_decimal(at, end, value)) return true;
  const LongDecimal read = read_long_decimal(at, end);
  if (!read.end) return false;
  at = read.end;
  value = read.value;
  return true;
}

inline bool starts_with_sign(std::string_view text) {
  return !text.empty() && (text[0] == '-' || text[0] == '+');
}

// Takes a leading sign off `text` into `sign`; false when a second sign
// follows it ("+-5"), which no written number has.
inline bool take_sign(std::string_view& text, int& sign) {
  if (!starts_with_sign(text)) return true;
  sign = text[0] == '-' ? -1 : 1;
  text.remove_prefix(1);
  return !starts_with_sign(text);
}

// A plain decimal number filling the whole token, with at most one sign;
// "inf" and "nan" are none.
inline std::optional<double> read_number(std::string_view token) {
  std::string_view digits = token;
  int sign = 1;
  if (!take_sign(digits, sign)) return std::nullopt;
  double value = 0;
  const char* at = digits.data();
  const char* const end = at + digits.size();
  if (at == end || !read_decimal(at, end, value) || at != end) return std::nullopt;
  // from_chars reads "inf" and "nan" too: they are no coordinate or height.
  if (!std::isfinite(value)) return std::nullopt;
  return sign * value;
}

}  // namespace korvan::cli
