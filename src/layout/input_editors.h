// The input editors of the layout engine: the reading rule of each
// descriptor, applied to a field's columns of a line in the engine's narrow
// form (one byte a column). Both walks of a read in layout.cpp apply them, and
// so does a compiled read (read_fields below, compiled_read.h), whose
// variables' types and fields are known when the program is built.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "layout/layout.h"
#include "layout/text_columns.h"

namespace korvan::input_editors {

// The field of a line with commas, up to the first comma in its columns.
std::string_view numeric_field_to_comma(std::string_view field, std::size_t& column);

// The next w columns from the current column, shortened by a comma (which is
// consumed) or by the end of the line (which never is). `commas` tells
// whether the line holds any: most lines hold none, and are not searched
// field by field. kWhole: the line is known to reach past the field, whose w
// columns are then taken without a test of the line's end.
template <bool kWhole>
[[gnu::always_inline]] inline std::string_view numeric_field(std::string_view line,
                                                             std::size_t& column, int width,
                                                             bool commas) {
  if (kWhole && !commas) {
    const std::string_view field(line.data() + column, static_cast<std::size_t>(width));
    column += field.size();
    return field;
  }
  if (column >= line.size()) return {};
  const std::string_view field = line.substr(column, static_cast<std::size_t>(width));
  if (commas) return numeric_field_to_comma(field, column);
  column += field.size();
  return field;
}

inline std::size_t skip_blanks(std::string_view field, std::size_t i) {
  while (i < field.size() && field[i] == ' ') ++i;
  return i;
}

// The value of a decimal digit, or more than 9 for any other character.
inline unsigned digit_value(char c) {
  return static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'};
}

// ---------------------------------------------------------------------------
// Digits gathered eight at a time (SWAR: one 64-bit word holds eight columns,
// the first column in the lowest byte).

constexpr std::uint64_t kEachByte = 0x0101010101010101u;
constexpr std::uint64_t kAsciiZeros = 0x30 * kEachByte;

// The bytes p[0 .. n), n from 1 to 8, in the low bytes of a word, read by two
// loads that overlap where n is no power of two; the bytes above are zero.
inline std::uint64_t load_columns(const char* p, std::size_t n) {
  using text_columns_detail::load;
  if (n >= 4) {
    const std::uint64_t high = load<std::uint32_t>(p + n - 4);
    return load<std::uint32_t>(p) | high << (8 * (n - 4));
  }
  if (n >= 2) {
    const std::uint64_t high = load<std::uint16_t>(p + n - 2);
    return load<std::uint16_t>(p) | high << (8 * (n - 2));
  }
  return static_cast<unsigned char>(*p);
}

// True when each byte of `values`, a column's byte less '0', is a digit's
// value: at most 9, that is when adding 0x76 sets no high bit (a byte of 0x80
// or more has its own).
template <class Word>
inline bool all_digits(Word values) {
  constexpr auto each = static_cast<Word>(kEachByte);
  return (((values + 0x76 * each) | values) & (0x80 * each)) == 0;
}

// 0x80 in each byte of w that is zero and 0 in every other byte, exactly
// (the carry of the addition stays within each byte's low seven bits).
inline std::uint64_t zero_bytes(std::uint64_t w) {
  constexpr std::uint64_t kLow7 = 0x7F * kEachByte;
  return ~(((w & kLow7) + kLow7) | w | kLow7);
}

// The n columns at p (1 to 8) read as a number when they hold digits led by
// blanks or not, the usual numeric field; false for any other (a sign, a
// point, a blank amid or after the digits), which the general reader takes.
// Leading blanks read as zeros, as any blank reads: it is ignored. `blanks`
// gets 0xFF in the byte of each leading blank.
[[gnu::always_inline]] inline bool gather_digits(const char* p, std::size_t n, std::uint64_t& value,
                                                 std::uint64_t& blanks) {
  if constexpr (std::endian::native != std::endian::little) return false;
  const std::uint64_t columns = ~std::uint64_t{0} >> (8 * (8 - n));
  const std::uint64_t word = load_columns(p, n);
  std::uint64_t digits = (word ^ kAsciiZeros) & columns;  // the digit values
  std::uint64_t blank = 0;
  if (!all_digits(digits)) {  // a field of digits alone, the usual one, has no blanks to find
    // The blanks as a mask of whole bytes; they must be the lowest bytes (a
    // prefix of the field), so that mask + 1 has no bit in common with it.
    blank = ((zero_bytes(word ^ (0x20 * kEachByte)) & columns) >> 7) * 0xFF;
    if ((blank & (blank + 1)) != 0) return false;
    digits &= ~blank;  // blanks as zeros
    if (!all_digits(digits)) return false;
  }
  // Moved up so that the missing columns are leading zeros, then combined
  // by multiply and shift: 10 * first + second in each 16-bit lane, 100 *
  // first + second of those in each 32-bit lane, 10^4 * ... in the top half.
  // Four columns or fewer fill the low half alone, whose two lanes the
  // second step combines.
  blanks = blank;
  if (n <= 4) {
    digits <<= 8 * (4 - n);
    digits = (digits * (10 * 256 + 1)) >> 8 & 0x00FF00FFu;
    value = (digits * (100 * 65536 + 1)) >> 16 & 0xFFFFu;
    return true;
  }
  digits <<= 8 * (8 - n);
  digits = (digits * (10 * 256 + 1)) >> 8 & 0x00FF00FF00FF00FFu;
  digits = (digits * (100 * 65536 + 1)) >> 16 & 0x0000FFFF0000FFFFu;
  value = (digits * (10000 * (std::uint64_t{1} << 32) + 1)) >> 32;
  return true;
}

// A field of up to sixteen columns read as gather_digits reads one of eight:
// the columns before the last eight may be led by blanks, and the last eight
// only when all before them are blanks.
constexpr std::uint64_t kTenToTheEighth = 100000000;

[[gnu::always_inline]] inline bool plain_digits(std::string_view field, std::uint64_t& value) {
  const std::size_t n = field.size();
  std::uint64_t blanks = 0;
  if (n == 0 || n > 16) return false;
  if (n <= 8) return gather_digits(field.data(), n, value, blanks);
  const std::size_t head = n - 8;
  std::uint64_t high = 0, low = 0, low_blanks = 0;
  if (!gather_digits(field.data(), head, high, blanks)) return false;
  if (!gather_digits(field.data() + head, 8, low, low_blanks)) return false;
  if (low_blanks != 0 && blanks != ~std::uint64_t{0} >> (8 * (8 - head))) return false;
  value = high * kTenToTheEighth + low;
  return true;
}

// Fields shorter than this read faster digit by digit than by words.
constexpr std::size_t kGatherFrom = 5;

// Any integer field the tight loop of read_integer does not take: a sign,
// blanks amid or after the digits, more than nine digits. Kept out of line,
// so that the usual field is read without a call.
bool read_signed_integer(std::string_view field, std::size_t i, int& value);

// Two to four columns of digits alone, the usual short integer field
// (degrees, minutes, a zone code), read as one word; false for any other.
[[gnu::always_inline]] inline bool short_digits(std::string_view field, int& value) {
  if constexpr (std::endian::native != std::endian::little) return false;
  const std::size_t n = field.size();
  if (n < 2 || n > 4) return false;
  const std::uint32_t columns = ~std::uint32_t{0} >> (8 * (4 - n));
  std::uint32_t digits =
      static_cast<std::uint32_t>(load_columns(field.data(), n) ^ kAsciiZeros) & columns;
  if (!all_digits(digits)) return false;
  // Two columns, the most usual field (degrees, minutes): 10 * the first + the second.
  if (n == 2) return value = static_cast<int>((digits & 0xFF) * 10 + (digits >> 8)), true;
  // The first column in the lowest byte: moved up, the missing columns are
  // leading zeros; then 10 * each digit + the next, and 100 * the first pair + the second.
  digits <<= 8 * (4 - n);
  digits = (digits * 10 + (digits >> 8)) & 0x00FF00FFu;
  value = static_cast<int>((digits & 0xFF) * 100 + (digits >> 16));
  return true;
}

// Iw: optional sign and digits, blanks ignored wherever they stand; an empty
// field is 0; anything else, or more than a 32-bit integer holds, is unreadable.
[[gnu::always_inline]] inline bool read_integer(std::string_view field, int& value) {
  if (short_digits(field, value)) return true;
  const std::size_t i = skip_blanks(field, 0);
  // The usual field, digits after the blanks and no more than nine of them
  // (below 10^9, which an int holds), read without a test for overflow.
  if (field.size() - i <= 9) {
    std::uint32_t magnitude = 0;
    std::size_t k = i;
    for (unsigned digit = 0; k < field.size() && (digit = digit_value(field[k])) <= 9; ++k) {
      magnitude = magnitude * 10 + digit;
    }
    if (k == field.size()) return value = static_cast<int>(magnitude), true;
  }
  return read_signed_integer(field, i, value);
}
constexpr std::size_t kExactDigits = 15;  // below 2^53
constexpr int kExactPowers = 22;          // 10^22 is the largest exact power of ten

// integer * 10^scale for an integer of at most kExactDigits digits and a scale
// from -kExactPowers to 0: both are exact doubles, so the one division rounds
// once, correctly, as from_chars would.
inline double exact_quotient(std::uint64_t integer, int scale) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  return static_cast<double>(integer) / kPowers[-scale];
}

// A field with a sign or a point amid blanks, read in one pass; false for
// any other form (an exponent, more digits than are exact), which read_real
// then takes in full. Out of line, as the fields read by words need none of it.
bool read_plain_real(std::string_view field, int decimals, double& value);

// Any field read_plain_real does not take, read in full. Kept out of line:
// its room for the digits would otherwise be set up on every read of the
// usual field.
bool read_any_real(std::string_view field, int decimals, double& value);

// Fw.d: [sign] digits [point digits] [exponent], blanks ignored wherever they
// stand. Without a point the last d digits are decimals; a typed point
// overrides d. The exponent is a letter E, e, D or d with optional sign and
// digits, or just a sign and digits.
// The usual field, digits led by blanks and no point, is read at once by
// words, inline: the last d digits are decimals.
[[gnu::always_inline]] inline bool read_real(std::string_view field, int decimals, double& value) {
  if (std::uint64_t integer = 0; field.size() >= kGatherFrom && field.size() <= kExactDigits &&
                                 decimals <= kExactPowers && plain_digits(field, integer)) {
    value = exact_quotient(integer, -decimals);
    return true;
  }
  return read_plain_real(field, decimals, value) || read_any_real(field, decimals, value);
}

// Aw into a text of length L: the last L characters of the field when w >= L,
// else w characters padded with blanks. Columns past the line are blanks;
// kWhole: the line is known to reach past the field, which has none.
template <bool kWhole>
[[gnu::always_inline]] inline void read_text_field(std::string_view line, std::size_t& column,
                                                   int width, char* text, std::size_t length) {
  const auto w = static_cast<std::size_t>(width < 0 ? static_cast<int>(length) : width);
  const std::size_t skip = w >= length ? w - length : 0;
  const std::size_t first = column + skip;  // the line column of text[0]
  const std::size_t wanted = std::min(w, length);
  const std::size_t present = kWhole                ? wanted
                              : first < line.size() ? std::min(wanted, line.size() - first)
                                                    : 0;
  if (present > 0) std::memcpy(text, line.data() + first, present);
  std::fill(text + present, text + length, ' ');
  column += w;
}

// A text variable's length is its number of columns: a name read from a
// wide line holds more bytes than columns, and is made narrow again first
// (its content is read over in full). A text read from a wide line gets its
// characters back from `wide`.
template <bool kWhole>
[[gnu::always_inline]] inline void read_text_variable(std::string_view line, std::size_t& column,
                                                      int width, std::string& text,
                                                      const WideCharacters* wide) {
  if (has_high_byte(text)) text.resize(column_count(text));
  read_text_field<kWhole>(line, column, width, text.data(), text.size());
  if (wide) wide->widen(text);
}

// ---------------------------------------------------------------------------
// Typed reads

// The rule of each descriptor, by the type of its variable: Iw into an int,
// Fw.d into a double, Aw into a text (a std::string, whose length is its
// columns, a char, or a span of a length known at compile time). A field of
// the line reaching past it, of one byte a column, with no comma: the
// prepared walk's read of such a field.
template <class F>
[[gnu::always_inline]] inline bool read_typed(std::string_view line, int& v) {
  static_assert(F::edit.descriptor == 'I', "an int is read by Iw");
  std::size_t column = F::column;
  return read_integer(numeric_field<true>(line, column, F::edit.width, false), v);
}

template <class F>
[[gnu::always_inline]] inline bool read_typed(std::string_view line, double& v) {
  static_assert(F::edit.descriptor == 'F', "a double is read by Fw.d");
  std::size_t column = F::column;
  return read_real(numeric_field<true>(line, column, F::edit.width, false), F::edit.digits, v);
}

template <class F>
[[gnu::always_inline]] inline bool read_typed(std::string_view line, char& v) {
  static_assert(F::edit.descriptor == 'A', "a text is read by Aw");
  std::size_t column = F::column;
  read_text_field<true>(line, column, F::edit.width, &v, 1);
  return true;
}

template <class F>
[[gnu::always_inline]] inline bool read_typed(std::string_view line, std::string& v) {
  static_assert(F::edit.descriptor == 'A', "a text is read by Aw");
  std::size_t column = F::column;
  read_text_variable<true>(line, column, F::edit.width, v, nullptr);
  return true;
}

template <class F, std::size_t kLength>
[[gnu::always_inline]] inline bool read_typed(std::string_view line, std::span<char, kLength> v) {
  static_assert(F::edit.descriptor == 'A', "a text is read by Aw");
  static_assert(kLength != std::dynamic_extent, "a span of a length known at compile time");
  std::size_t column = F::column;
  read_text_field<true>(line, column, F::edit.width, v.data(), kLength);
  return true;
}

// The fields of a typed read, each read at its column by the rule of its
// descriptor, from a line that reaches `length` columns, the end of its
// prepared text; false for a shorter line and at the first field that
// cannot be read. CompiledRead (compiled_read.h) reads by it; a field F
// gives its column (from 0) and its edit as constants.
template <class... Fields, class... Targets>
[[gnu::always_inline]] inline bool read_fields(AsciiText text, std::size_t length,
                                               Targets&&... targets) {
  static_assert(sizeof...(Targets) == sizeof...(Fields), "a variable for each field");
  const std::string_view line = text.text();
  if (line.size() < length) return false;
  return (read_typed<Fields>(line, std::forward<Targets>(targets)) && ...);
}

}  // namespace korvan::input_editors
