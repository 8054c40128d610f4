#include "records/layout.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

#include "records/input_editors.h"
#include "records/rounded_units.h"
#include "records/text_columns.h"

namespace korvan {

namespace {

// Widths, columns and digit counts beyond these are no layout of this program;
// the bounds keep every edit's buffers small and fixed.
constexpr int kMaxWidth = 4096;
constexpr int kMaxDigits = 255;
static_assert(kFixedTextRoom > 1 + 309 + 1 + kMaxDigits, "sign, digits of 1e308, point, decimals");

// ---------------------------------------------------------------------------
// Parsing a layout text

DataEdit make_edit(char descriptor, int width = -1, int digits = -1) {
  return DataEdit{{descriptor, width, digits}, {}};
}

class LayoutParser {
 public:
  explicit LayoutParser(std::string_view text) : text_(text) {}

  std::vector<DataEdit> parse() {
    skip_blanks();
    expect('(');
    while (true) {
      skip_separators();
      if (at_end()) fail("missing closing parenthesis");
      if (peek() == ')') break;
      item();
    }
    ++pos_;
    skip_blanks();
    if (!at_end()) fail("text after the closing parenthesis");
    return std::move(edits_);
  }

 private:
  void item() {
    if (peek() == '\'') return literal();
    if (peek() == '/') return add(make_edit('/')), void(++pos_);
    const int count = std::isdigit(static_cast<unsigned char>(peek())) ? number() : -1;
    skip_blanks();
    if (at_end()) fail("layout ends inside an item");
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_++])));
    switch (letter) {
      case 'X':
        return add(make_edit('X', count < 0 ? 1 : count));
      case 'H':
        return hollerith(count);
      case 'T':
        return add(make_edit('T', std::max(1, required_number())));
      case '/':
        return repeat(count, make_edit('/'));
      case 'I':
        return repeat(count, integer_edit());
      case 'F':
        return repeat(count, real_edit());
      case 'A':
        return repeat(count, text_edit());
      default:
        fail("unknown descriptor");
    }
  }

  DataEdit integer_edit() {
    DataEdit edit = make_edit('I', required_number(), 1);  // Iw writes a digit at least, as Iw.1
    if (!at_end() && peek() == '.') ++pos_, edit.digits = required_number(kMaxDigits);
    return edit;
  }

  DataEdit real_edit() {
    DataEdit edit = make_edit('F', required_number());
    expect('.');
    edit.digits = required_number(kMaxDigits);
    return edit;
  }

  DataEdit text_edit() {
    DataEdit edit = make_edit('A');
    if (!at_end() && std::isdigit(static_cast<unsigned char>(peek()))) edit.width = number();
    return edit;
  }

  void literal() {
    ++pos_;
    std::string text;
    while (true) {
      if (at_end()) fail("unterminated literal");
      const char c = text_[pos_++];
      if (c != '\'') {
        text += c;
      } else if (!at_end() && peek() == '\'') {  // a doubled apostrophe stands for one
        text += c;
        ++pos_;
      } else {
        break;
      }
    }
    add({{'\'', -1, -1}, std::move(text)});
  }

  void hollerith(int count) {
    if (count < 1 || text_.size() - pos_ < static_cast<std::size_t>(count)) fail("bad nH text");
    add({{'\'', -1, -1}, std::string(text_.substr(pos_, count))});
    pos_ += count;
  }

  void repeat(int count, const DataEdit& edit) {
    for (int i = 0; i < (count < 0 ? 1 : count); ++i) add(edit);
  }

  int required_number(int limit = kMaxWidth) {
    skip_blanks();
    if (at_end() || !std::isdigit(static_cast<unsigned char>(peek()))) fail("number expected");
    return number(limit);
  }

  int number(int limit = kMaxWidth) {
    int value = 0;
    while (!at_end() && std::isdigit(static_cast<unsigned char>(peek()))) {
      value = value * 10 + (text_[pos_++] - '0');
      if (value > limit) fail("number too large");
    }
    return value;
  }

  void add(DataEdit edit) {
    if (edits_.size() > 100000) fail("layout too long");
    edits_.push_back(std::move(edit));
  }
  void skip_blanks() {
    while (!at_end() && text_[pos_] == ' ') ++pos_;
  }
  void skip_separators() {
    while (!at_end() && (text_[pos_] == ' ' || text_[pos_] == ',')) ++pos_;
  }
  void expect(char c) {
    skip_blanks();
    if (at_end() || text_[pos_] != c) fail(std::string("expected ") + c);
    ++pos_;
  }
  char peek() const { return text_[pos_]; }
  bool at_end() const { return pos_ >= text_.size(); }
  [[noreturn]] void fail(const std::string& why) const {
    throw std::invalid_argument("layout " + std::string(text_) + ": " + why);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::vector<DataEdit> edits_;
};

// ---------------------------------------------------------------------------
// Output editors: each is handed its `width` columns already blank, and
// writes only the characters that are not blanks.

void fill(char* field, std::size_t count, char c) {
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

constexpr std::uint64_t kPowersOfTen[] = {1ULL,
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

void put_pair(char* at, std::uint64_t pair) {
  std::copy_n(kDigitPairs.data() + 2 * pair, 2, at);
}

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

void put_digits(char* at, std::uint64_t v, std::size_t count);

// More than eight digits, the few that are not the usual: the digits above
// the eight lowest first, then those eight. Of the digits above the sixteen
// lowest, a 64-bit v has at most four, led by zeros for a count beyond (an
// Iw.m with a large m). Kept out of line, so that the short counts need no
// registers saved.
[[gnu::noinline]] void put_long_digits(char* at, std::uint64_t v, std::size_t count) {
  constexpr std::size_t kShort = 8;
  constexpr std::size_t kLow = 2 * kShort;
  if (count <= kLow) {
    const std::uint64_t high = v / kPowersOfTen[kShort];
    put_digits(at, high, count - kShort);
    return put_short_digits<kShort>(at + count - kShort, v - high * kPowersOfTen[kShort]);
  }
  const std::uint64_t top = v / kPowersOfTen[kLow];
  const std::size_t above = count - kLow;
  const std::size_t zeros = above - std::min<std::size_t>(above, 4);
  std::fill_n(at, zeros, '0');
  put_digits(at + zeros, top, above - zeros);
  put_long_digits(at + above, v - top * kPowersOfTen[kLow], kLow);
}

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

std::size_t digit_count(std::uint64_t v) {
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
std::size_t shown_digits(std::uint32_t v, std::size_t least) {
  if (v < kMoreThanDigits[least]) return least;
  return digit_count(v);
}

// n bytes from `from` to `to`, as std::copy_n copies them, for the few
// columns of a text field: up to sixteen by two loads that overlap where n is
// no power of two, both made before either store, instead of a call. Returns
// the loaded words ORed, so that a text's bytes of 0x80 or more are told by
// its high bits (kHighBits) with no second pass over the columns.
[[gnu::always_inline]] inline std::uint64_t copy_columns(const char* from, std::size_t n,
                                                         char* to) {
  using text_columns_detail::load;
  const auto two = [&](auto word) -> std::uint64_t {
    constexpr std::size_t size = sizeof word;
    const auto head = load<decltype(word)>(from);
    const auto tail = load<decltype(word)>(from + n - size);
    std::memcpy(to, &head, size);
    std::memcpy(to + n - size, &tail, size);
    return head | tail;
  };
  if (n > 16) {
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
std::uint64_t right_aligned(char* field, std::size_t width, std::string_view sign,
                            std::string_view text) {
  char* at = field + width - text.size();
  const std::uint64_t copied = copy_columns(text.data(), text.size(), at);
  std::copy_backward(sign.begin(), sign.end(), at);
  return copied;
}

// Iw and Iw.m: right-aligned, "-" before the first digit, at least m digits;
// w asterisks when the field is too narrow.
void edit_integer(const FieldEdit& edit, int value, char* field) {
  const auto width = static_cast<std::size_t>(edit.width);
  const std::int64_t wide = value;
  const auto magnitude = static_cast<std::uint64_t>(wide < 0 ? -wide : wide);
  const auto min_digits = static_cast<std::size_t>(edit.digits);
  // A zero in Iw.0 shows no digits (below 10^0 = 1: shown is 0) and no
  // sign: the field stays blank without a test of its own.
  const std::size_t shown = shown_digits(static_cast<std::uint32_t>(magnitude), min_digits);
  const std::size_t sign = value < 0 ? 1 : 0;
  if (shown + sign > width) return fill(field, width, '*');
  char* at = field + width - shown;
  put_digits(at, magnitude, shown);
  if (sign != 0) at[-1] = '-';
}

// NaN and infinities have no digits; they are spelled out as a Fortran
// runtime spells them, or w asterisks where the word does not fit.
void edit_non_finite(std::size_t width, double value, char* field) {
  std::string_view word;
  if (std::isnan(value)) {
    word = width >= 3 ? "NaN" : "";
  } else if (value < 0) {
    word = width >= 9 ? "-Infinity" : width >= 4 ? "-Inf" : "";
  } else {
    word = width >= 8 ? "Infinity" : width >= 3 ? "Inf" : "";
  }
  if (word.empty()) return fill(field, width, '*');
  void(right_aligned(field, width, "", word));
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

// The text of `fixed`, written to end just before `end`: sign, whole digits
// (at least one), point, decimals. Returns where the text begins.
[[gnu::always_inline]] inline char* fixed_units_text(char* end, const FixedUnits& fixed) {
  char* at = end - fixed.decimals;
  put_digits(at, fixed.fraction, fixed.decimals);
  *--at = '.';
  at -= fixed.whole_digits;
  put_digits(at, fixed.whole, fixed.whole_digits);
  if (fixed.sign) *--at = '-';
  return at;
}

// Fw.d in its field, from the text of the number: right-aligned where it
// fits; one column short with a zero whole part, without that zero ("-.50");
// anything wider is w asterisks.
void place_fixed(std::string_view text, std::size_t width, char* field) {
  if (text.size() <= width)
    return void(std::copy(text.begin(), text.end(), field + width - text.size()));
  const std::size_t sign = text.front() == '-' ? 1 : 0;
  if (text.size() == width + 1 && text.substr(sign, 2) == "0.") {
    return void(right_aligned(field, width, text.substr(0, sign), text.substr(sign + 1)));
  }
  fill(field, width, '*');
}

}  // namespace

std::string_view fixed_text(double x, int decimals, std::span<char, kFixedTextRoom> room) {
  if (!std::isfinite(x) || decimals < 0 || decimals > kMaxDigits) return {};
  const bool negative = x < 0;  // a negative zero counts as zero
  const double magnitude = std::fabs(x);
  char* const last = room.data() + room.size();
  if (FixedUnits fixed; fixed_units(x, decimals, fixed))
    return {fixed_units_text(last, fixed), last};
  char* const digits = room.data() + 1;  // room[0] is kept for the sign
  auto [end, error] =
      std::to_chars(digits, last - 1, magnitude, std::chars_format::fixed, decimals);
  if (error != std::errc{}) return {};
  if (decimals == 0) *end++ = '.';  // the point is always written
  const bool all_zero = std::all_of(digits, end, [](char c) { return c == '0' || c == '.'; });
  if (!negative || all_zero) return {digits, end};
  room[0] = '-';
  return {room.data(), end};
}

namespace {

// Fw.d from the text fixed_text makes, placed by place_fixed. Kept out of
// line: its room would otherwise be set up on every edit of the usual field.
[[gnu::noinline]] void edit_real_in_room(std::size_t width, int decimals, double value,
                                         char* field) {
  if (!std::isfinite(value)) return edit_non_finite(width, value, field);
  std::array<char, kFixedTextRoom> room;
  const std::string_view text = fixed_text(value, decimals, room);
  if (text.empty()) return fill(field, width, '*');
  place_fixed(text, width, field);
}

// Fw.d: fixed point with d decimals rounded to nearest, at least one digit
// before the point, placed in its field by the one rule of place_fixed. The
// usual case, a text that fits, is written right-aligned in place, as
// place_fixed would put it.
void edit_real(const FieldEdit& edit, double value, char* field) {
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
std::uint64_t edit_text(const FieldEdit& edit, std::string_view value, char* field) {
  const auto width = static_cast<std::size_t>(edit.width);
  if (width <= value.size()) return copy_columns(value.data(), width, field);
  return right_aligned(field, width, "", value);
}

[[noreturn]] void wrong_value(const FieldEdit& edit) {
  throw std::invalid_argument(std::string("value does not suit descriptor ") + edit.descriptor);
}

// A value edited into its field of edit.width columns; returns edit_text's
// word for a text, 0 for a number.
std::uint64_t edit_value(const FieldEdit& edit, const Value& value, char* field) {
  switch (edit.descriptor) {
    case 'I':
      if (!std::holds_alternative<int>(value)) wrong_value(edit);
      return edit_integer(edit, std::get<int>(value), field), 0;
    case 'F':
      if (!std::holds_alternative<double>(value)) wrong_value(edit);
      return edit_real(edit, std::get<double>(value), field), 0;
    default:
      if (!std::holds_alternative<std::string_view>(value)) wrong_value(edit);
      return edit_text(edit, std::get<std::string_view>(value), field);
  }
}

// The line being built at the end of `out`: characters go in at the current
// column, blanks fill any gap left by a move, and a move to the left makes the
// following characters replace those already there.
class LineBuilder {
 public:
  explicit LineBuilder(std::string& out) : out_(out), start_(out.size()) {}

  void put(std::string_view chars) {
    const std::size_t at = reach();
    const std::size_t overlap = std::min(chars.size(), out_.size() - at);
    std::copy_n(chars.data(), overlap, out_.data() + at);
    out_.append(chars.data() + overlap, chars.size() - overlap);
    column_ += chars.size();
  }
  // The next `width` columns, blank, for an editor to fill in place.
  char* field(std::size_t width) {
    const std::size_t at = reach();
    std::fill_n(out_.data() + at, std::min(width, out_.size() - at), ' ');
    if (out_.size() < at + width) out_.resize(at + width, ' ');
    column_ += width;
    return out_.data() + at;
  }
  void move_to(std::size_t column) { column_ = column; }
  void move_by(std::size_t columns) { column_ += columns; }
  void end_line() {
    out_ += '\n';
    start_ = out_.size();
    column_ = 0;
  }

 private:
  // The place of the current column in `out`, with blanks up to it.
  std::size_t reach() {
    const std::size_t at = start_ + column_;
    if (at > out_.size()) out_.append(at - out_.size(), ' ');
    return at;
  }

  std::string& out_;
  std::size_t start_;
  std::size_t column_ = 0;
};

// A data edit applied at the current column; A without a width writes the whole text.
void edit_value(const DataEdit& edit, const Value& value, LineBuilder& line, bool& high) {
  if (edit.descriptor == 'A' && edit.width < 0) {
    if (!std::holds_alternative<std::string_view>(value)) wrong_value(edit);
    high = high || has_high_byte(std::get<std::string_view>(value));
    return line.put(std::get<std::string_view>(value));
  }
  char* field = line.field(static_cast<std::size_t>(edit.width));
  const std::uint64_t written = edit_value(edit, value, field);
  high = high || (written & text_columns_detail::kHighBits) != 0;
}

// The column after an edit of a one-line layout that begins at `column`
// (columns from 0): texts and fields advance by their widths, nX moves n
// columns on, Tc moves to column c.
std::size_t column_after(const DataEdit& edit, std::size_t column) {
  switch (edit.descriptor) {
    case 'T':
      return static_cast<std::size_t>(edit.width - 1);
    case '\'':
      return column + edit.text.size();
    default:
      return column + static_cast<std::size_t>(edit.width);
  }
}

// A power of two, so that the count of a prepared line's fields is a shift away.
static_assert(sizeof(FixedLine::Field) == 16);

// The prepared line of a layout, when every text and field has a column known
// before any value is seen and no two of them share a column.
std::optional<FixedLine> prepare_fixed_line(const std::vector<DataEdit>& edits) {
  struct Written {
    std::size_t edit, first, end;
  };
  std::vector<Written> written;
  FixedLine fixed;
  std::size_t column = 0;
  std::size_t length = 0;  // an empty text still reaches its column
  for (std::size_t i = 0; i < edits.size(); ++i) {
    const DataEdit& edit = edits[i];
    if (edit.descriptor == '/' || (edit.is_data() && edit.width < 0)) return std::nullopt;
    const std::size_t end = column_after(edit, column);
    if (column > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    if (edit.is_data()) fixed.fields.push_back({edit, static_cast<std::uint32_t>(column)});
    if (edit.is_data() || edit.descriptor == '\'') {
      written.push_back({i, column, end});
      length = std::max(length, end);
    }
    column = end;
  }
  std::sort(written.begin(), written.end(),
            [](const Written& a, const Written& b) { return a.first < b.first; });
  std::size_t reached = 0;
  for (const Written& w : written) {
    if (w.first != w.end && w.first < reached) return std::nullopt;  // shares a column
    reached = std::max(reached, w.end);
  }
  fixed.text.assign(length, ' ');
  for (const Written& w : written) {
    const std::string& text = edits[w.edit].text;  // empty for a field
    std::copy(text.begin(), text.end(), fixed.text.begin() + static_cast<std::ptrdiff_t>(w.first));
  }
  fixed.line = fixed.text + '\n';
  return fixed;
}

// ---------------------------------------------------------------------------
// Input editors: the rules are in records/input_editors.h, these are
// their parts kept out of line.

// A numeric field with its blanks taken out: blanks are ignored wherever they
// stand. Held on the stack, since a field is at most kMaxWidth columns.
class Compact {
 public:
  explicit Compact(std::string_view field) {
    for (const char c : field) {
      if (c != ' ') chars_[size_++] = c;
    }
  }
  std::string_view text() const { return {chars_.data(), size_}; }

 private:
  std::array<char, kMaxWidth> chars_;
  std::size_t size_ = 0;
};

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Reads "[+-]digits" from text at i into exponent, saturating far beyond any
// double's range; false if no digit follows.
bool read_exponent(std::string_view text, std::size_t& i, int& exponent) {
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || !is_digit(text[i])) return false;
  int magnitude = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    magnitude = std::min(magnitude * 10 + (text[i] - '0'), 100000);
  }
  exponent = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

namespace input_editors {

// The field of a line with commas, up to the first comma in its columns.
[[gnu::noinline]] std::string_view numeric_field_to_comma(std::string_view field,
                                                          std::size_t& column) {
  std::size_t length = 0;
  while (length < field.size() && field[length] != ',') ++length;  // fields are a few columns
  column += length < field.size() ? length + 1 : length;
  return field.substr(0, length);
}


// Any integer field the tight loop of read_integer does not take: a sign,
// blanks amid or after the digits, more than nine digits. Kept out of line,
// so that the usual field is read without a call.
[[gnu::noinline]] bool read_signed_integer(std::string_view field, std::size_t i, int& value) {
  const bool negative = i < field.size() && field[i] == '-';
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) ++i;
  std::int64_t magnitude = 0;
  for (; i < field.size(); ++i) {
    const unsigned digit = digit_value(field[i]);
    if (digit > 9) {
      if (field[i] == ' ') continue;
      return false;
    }
    magnitude = magnitude * 10 + digit;
    if (magnitude > std::int64_t{1} << 31) return false;
  }
  const std::int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value > std::numeric_limits<int>::max()) return false;
  value = static_cast<int>(signed_value);
  return true;
}

// any other form (an exponent, more digits than are exact), which read_real
// then takes in full. Out of line, as the fields read by words need none of it.
[[gnu::noinline]] bool read_plain_real(std::string_view field, int decimals, double& value) {
  std::size_t i = skip_blanks(field, 0);
  bool negative = false;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
  // The digits are gathered without a test of their count each; an integer
  // of more than kExactDigits of them (which may have wrapped) is not used.
  std::uint64_t integer = 0;
  std::size_t digits = 0;
  std::size_t before_point = field.size();  // digits before the point; none seen: the size
  for (; i < field.size(); ++i) {
    const unsigned digit = digit_value(field[i]);
    if (digit <= 9) {
      integer = integer * 10 + digit;
      ++digits;
    } else if (field[i] == '.' && before_point == field.size()) {
      before_point = digits;
    } else if (field[i] != ' ') {
      return false;
    }
  }
  if (digits > kExactDigits) return false;
  if (digits == 0) return value = 0.0, true;
  const int scale =
      before_point == field.size() ? -decimals : -static_cast<int>(digits - before_point);
  if (scale < -kExactPowers) return false;
  value = exact_quotient(integer, scale);
  if (negative) value = -value;
  return true;
}

// Any field read_plain_real does not take, read in full. Kept out of line:
// its room for the digits would otherwise be set up on every read of the
// usual field.
[[gnu::noinline]] bool read_any_real(std::string_view field, int decimals, double& value) {
  const Compact compact(field);
  const std::string_view text = compact.text();
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  // The digits and a power of ten go to from_chars, which rounds once, correctly.
  std::array<char, kMaxWidth + 16> number;
  std::size_t digits = 0;
  int after_point = -1;
  for (; i < text.size(); ++i) {
    if (is_digit(text[i])) {
      number[digits++] = text[i];
      if (after_point >= 0) ++after_point;
    } else if (text[i] == '.' && after_point < 0) {
      after_point = 0;
    } else {
      break;
    }
  }
  int exponent = 0;
  if (i < text.size()) {
    if (std::string_view("EeDd").find(text[i]) != std::string_view::npos) ++i;
    if (!read_exponent(text, i, exponent) || i != text.size()) return false;
  }
  if (digits == 0) return value = 0.0, true;
  const int scale = exponent - (after_point >= 0 ? after_point : decimals);
  if (digits <= kExactDigits && scale >= -kExactPowers && scale <= 0) {
    std::uint64_t integer = 0;
    for (std::size_t k = 0; k < digits; ++k)
      integer = integer * 10 + static_cast<std::uint64_t>(number[k] - '0');
    value = exact_quotient(integer, scale);
    if (negative) value = -value;
    return true;
  }
  number[digits++] = 'e';
  const char* end = std::to_chars(number.data() + digits, number.data() + number.size(), scale).ptr;
  double parsed = 0;
  const auto [ptr, error] = std::from_chars(number.data(), end, parsed);
  if (error == std::errc::result_out_of_range) {
    if (scale > 0) return false;  // too large for a double
    parsed = 0.0;                 // below the smallest double
  } else if (error != std::errc{} || ptr != end) {
    return false;
  }
  value = negative ? -parsed : parsed;
  return true;
}

}  // namespace input_editors

namespace {

using namespace input_editors;

[[noreturn]] void wrong_target(const FieldEdit& edit) {
  throw std::invalid_argument(std::string("variable does not suit descriptor ") + edit.descriptor);
}

// Inline in both walks of a read, the prepared and the general: it is the
// whole of a field's cost but its dispatch. kWhole: the line is known to
// reach past the field.
template <bool kWhole = false>
[[gnu::always_inline]] inline bool read_field(const FieldEdit& edit, std::string_view line,
                                              bool commas, std::size_t& column,
                                              const Target& target, const WideCharacters* wide) {
  switch (edit.descriptor) {
    case 'I':
      if (!std::holds_alternative<int*>(target)) wrong_target(edit);
      return read_integer(numeric_field<kWhole>(line, column, edit.width, commas),
                          *std::get<int*>(target));
    case 'F':
      if (!std::holds_alternative<double*>(target)) wrong_target(edit);
      return read_real(numeric_field<kWhole>(line, column, edit.width, commas), edit.digits,
                       *std::get<double*>(target));
    default:
      if (auto* text = std::get_if<std::string*>(&target)) {
        read_text_variable<kWhole>(line, column, edit.width, **text, wide);
      } else if (auto* c = std::get_if<char*>(&target)) {
        read_text_field<kWhole>(line, column, edit.width, *c, 1);
      } else if (auto* span = std::get_if<std::span<char>>(&target)) {
        read_text_field<kWhole>(line, column, edit.width, span->data(), span->size());
      } else {
        wrong_target(edit);
      }
      return true;
  }
}

}  // namespace

namespace {

// The prepared line of `layout` when `values` hold a value for each of its fields.
const FixedLine* with_fixed_line(const Layout& layout, std::span<const Value> values) {
  const FixedLine* fixed = layout.fixed_line();
  return fixed && values.size() >= fixed->fields.size() ? fixed : nullptr;
}

// Edits the values into their fields of `line`, which holds the prepared text.
// Kept out of line: inlined into its callers, it left the digit writers of
// the numeric editors out of line instead, which cost more per station.
[[gnu::noinline]] void edit_fields(const FixedLine& fixed, std::span<const Value> values,
                                   char* line, bool& high) {
  // Held in locals: the writes through `line` could otherwise alias the
  // vectors' bounds, which the loop would then load again for every field.
  // Walked by pointers, the field's and the value's, with no index beside them.
  const std::span<const FixedLine::Field> fields(fixed.fields);
  const Value* value = values.data();
  // The text fields' bytes as they are copied, ORed and tested once.
  std::uint64_t written = 0;
  for (const FixedLine::Field& field : fields) {
    written |= edit_value(field.edit, *value++, line + field.column);
  }
  high = high || (written & text_columns_detail::kHighBits) != 0;
}

// Applies a layout to values whose texts take one column per byte; `high`
// is set when a text had bytes of 0x80 or more.
void render_narrow(const Layout& layout, std::span<const Value> values, std::string& out,
                   bool& high) {
  if (const FixedLine* fixed = with_fixed_line(layout, values)) {
    const std::size_t start = out.size();
    out += fixed->line;
    edit_fields(*fixed, values, out.data() + start, high);
    return;
  }
  LineBuilder line(out);
  std::size_t next = 0;
  for (const DataEdit& edit : layout.edits()) {
    if (edit.is_data()) {
      if (next == values.size()) break;  // no value left: the write ends here
      edit_value(edit, values[next++], line, high);
      continue;
    }
    switch (edit.descriptor) {
      case '\'':
        line.put(edit.text);
        break;
      case 'X':
        line.move_by(static_cast<std::size_t>(edit.width));
        break;
      case 'T':
        line.move_to(static_cast<std::size_t>(edit.width - 1));
        break;
      case '/':
        line.end_line();
        break;
    }
  }
  line.end_line();
}

// The texts among the values that are wide, as indexes; none also when a
// text with bytes of 0x80 or more is not UTF-8 (a Latin-1 name), since its
// bytes would be taken for markers.
std::vector<std::size_t> wide_values(std::span<const Value> values) {
  std::vector<std::size_t> wide;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto* text = std::get_if<std::string_view>(&values[i]);
    if (!text || !has_high_byte(*text)) continue;
    if (!is_wide(*text)) return {};
    wide.push_back(i);
  }
  return wide;
}

// A write with wide texts: the engine edits their narrow forms, so that each
// character takes one column, and the characters are put back in the line.
bool render_wide(const Layout& layout, std::span<const Value> values, std::string& out) {
  const std::vector<std::size_t> wide = wide_values(values);
  if (wide.empty()) return false;
  WideCharacters characters;
  std::vector<std::string> narrow(wide.size());
  std::vector<Value> edited(values.begin(), values.end());
  for (std::size_t k = 0; k < wide.size(); ++k) {
    if (!characters.narrow(std::get<std::string_view>(values[wide[k]]), narrow[k])) return false;
    edited[wide[k]] = std::string_view(narrow[k]);
  }
  const std::size_t start = out.size();
  bool high = false;
  render_narrow(layout, edited, out, high);
  characters.widen(out, start);
  return true;
}

}  // namespace

Layout::Layout(std::string_view text)
    : edits_(LayoutParser(text).parse()), fixed_(prepare_fixed_line(edits_)) {
  // A layout without data edits (a page header, a message) writes the same
  // lines at every write, whatever the values: they are made once, here.
  if (std::none_of(edits_.begin(), edits_.end(), [](const DataEdit& e) { return e.is_data(); })) {
    std::string lines;
    bool high = false;  // only a data edit sets it
    render_narrow(*this, {}, lines, high);
    lines_ = std::move(lines);
  }
}

void render(const Layout& layout, std::span<const Value> values, std::string& out) {
  if (const std::string* lines = layout.constant_lines()) return void(out += *lines);
  // Written as one byte a column first, the quick test for bytes of 0x80 or
  // more made on each text as it is edited; only a write with UTF-8 texts
  // beyond ASCII is made again, by characters.
  const std::size_t start = out.size();
  bool high = false;
  render_narrow(layout, values, out, high);
  if (!high || wide_values(values).empty()) return;
  out.resize(start);
  if (render_wide(layout, values, out)) return;
  out.resize(start);  // more distinct characters than markers: one byte a column
  render_narrow(layout, values, out, high);
}

bool render_fixed_line(const Layout& layout, std::span<const Value> values, char* at) {
  const FixedLine* fixed = with_fixed_line(layout, values);
  if (!fixed) return false;
  std::copy(fixed->line.begin(), fixed->line.end(), at);
  bool high = false;
  edit_fields(*fixed, values, at, high);
  return !high;
}

namespace {

// A line of the source in the engine's narrow form: a wide line with its
// characters beyond ASCII as markers, any other line as it stands.
class NarrowLine {
 public:
  std::string_view take(std::string_view line) {
    if (!characters_.empty()) characters_ = WideCharacters();
    if (!is_wide(line)) return line;
    text_.clear();
    if (!characters_.narrow(line, text_)) {
      characters_ = WideCharacters();
      return line;
    }
    return text_;
  }
  // The characters of the line taken, for the texts read from it; null for none.
  const WideCharacters* characters() const { return characters_.empty() ? nullptr : &characters_; }

 private:
  WideCharacters characters_;
  std::string text_;
};

}  // namespace

namespace {

// The line a read stands on, as its fields take it: in the engine's narrow
// form, whether it holds commas, and the characters of a wide line.
class LineInRead {
 public:
  void take(std::string_view line) {
    // Only for a line with bytes of 0x80 or more, so an ASCII read holds no
    // more than a null pointer for it.
    narrow_.reset();
    wide_ = nullptr;
    if (has_high_byte(line)) {
      narrow_ = std::make_unique<NarrowLine>();
      line = narrow_->take(line);
      wide_ = narrow_->characters();
    }
    text_ = line;
    commas_ = false;
  }
  // Looks for commas in the line taken; until then its fields are read as
  // if it held none.
  void find_commas() { commas_ = text_.find(',') != std::string_view::npos; }
  [[gnu::always_inline]] bool read(const FieldEdit& edit, std::size_t& column,
                                   const Target& target) const {
    return read_field(edit, text_, commas_, column, target, wide_);
  }
  bool has_commas() const { return commas_; }
  std::string_view text() const { return text_; }
  const WideCharacters* wide() const { return wide_; }

 private:
  std::string_view text_;
  bool commas_ = false;
  const WideCharacters* wide_ = nullptr;
  std::unique_ptr<NarrowLine> narrow_;
};

}  // namespace

namespace {

// A read of a prepared layout (one line, every field at a column known in
// advance) from a line not searched for commas: each field is read at its
// column by the same field readers as the general walk; false at the first
// field that cannot be read. A field that the end of the line shortens moves
// the general walk's column less far, but only to columns past the end, where
// any field reads as blank in either walk.
template <bool kWhole>
bool walk_fixed(const FixedLine& fixed, std::string_view line, const WideCharacters* wide,
                std::span<const Target> targets) {
  const std::span<const FixedLine::Field> fields(fixed.fields);
  const std::size_t count = std::min(fields.size(), targets.size());
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t column = fields[i].column;
    if (!read_field<kWhole>(fields[i].edit, line, false, column, targets[i], wide)) return false;
  }
  return true;
}

// The prepared text reaches the end of the last field: a line as long, the
// usual one, holds every field whole, and is read with no test of its end.
bool parse_fixed(const FixedLine& fixed, std::string_view line, const WideCharacters* wide,
                 std::span<const Target> targets) {
  if (line.size() >= fixed.text.size()) return walk_fixed<true>(fixed, line, wide, targets);
  return walk_fixed<false>(fixed, line, wide, targets);
}

// parse_from in full: the line taken in its narrow form, the prepared walk
// (unless `prepared_failed`: it was walked so already, as it stands, and a
// field failed) and the general walk.
[[gnu::noinline]] ReadStatus parse_in_full(const Layout& layout, std::string_view text,
                                           LineSource* more, std::span<const Target> targets,
                                           bool prepared_failed) {
  LineInRead line;
  line.take(text);
  // A comma ends a numeric field early and moves the fields after it. In the
  // prepared walk a numeric field that holds one cannot be read (a comma is
  // no digit), and every field before it reads as in the general walk; so
  // the line is searched for commas only when a field fails, and walked
  // again from its start when it holds one.
  if (const FixedLine* fixed = layout.fixed_line()) {
    if (!prepared_failed && parse_fixed(*fixed, line.text(), line.wide(), targets)) {
      return ReadStatus::ok;
    }
    line.find_commas();
    if (!line.has_commas()) return ReadStatus::error;
  } else {
    line.find_commas();
  }
  std::size_t column = 0;
  std::size_t next = 0;
  for (const DataEdit& edit : layout.edits()) {
    switch (edit.descriptor) {
      case 'I':
      case 'F':
      case 'A':
        if (next == targets.size()) return ReadStatus::ok;
        if (!line.read(edit, column, targets[next++])) return ReadStatus::error;
        break;
      case '\'':
        column += edit.text.size();
        break;
      case 'X':
        column += static_cast<std::size_t>(edit.width);
        break;
      case 'T':
        column = static_cast<std::size_t>(edit.width - 1);
        break;
      case '/':
        if (!more || !more->next(text)) return ReadStatus::end;
        line.take(text);
        line.find_commas();
        column = 0;
        break;
    }
  }
  return ReadStatus::ok;
}

// A read from its first line, `text`, which holds no byte of 0x80 or more;
// the lines after it come from `more`, or there are none when it is null (an
// in-memory read). A line of ASCII read by a prepared layout, the usual read,
// is walked as it stands, with nothing of the general walk set up.
ReadStatus parse_ascii(const Layout& layout, std::string_view text, LineSource* more,
                       std::span<const Target> targets) {
  const FixedLine* fixed = layout.fixed_line();
  if (!fixed) return parse_in_full(layout, text, more, targets, false);
  if (parse_fixed(*fixed, text, nullptr, targets)) return ReadStatus::ok;
  return parse_in_full(layout, text, more, targets, true);
}

// parse_ascii of a first line whose bytes are not yet known.
ReadStatus parse_from(const Layout& layout, std::string_view text, LineSource* more,
                      std::span<const Target> targets) {
  if (has_high_byte(text)) return parse_in_full(layout, text, more, targets, false);
  return parse_ascii(layout, text, more, targets);
}

}  // namespace

ReadStatus parse(const Layout& layout, LineSource& source, std::span<const Target> targets) {
  std::string_view text;
  if (!source.next(text)) return ReadStatus::end;
  return parse_from(layout, text, &source, targets);
}

namespace {

// write_text into bytes; `high` is set when a text had bytes of 0x80 or more.
void write_bytes(std::span<char> text, const Layout& layout, std::span<const Value> list,
                 bool& high) {
  if (const FixedLine* fixed = with_fixed_line(layout, list);
      fixed && fixed->text.size() <= text.size()) {
    std::fill(std::copy(fixed->text.begin(), fixed->text.end(), text.begin()), text.end(), ' ');
    return edit_fields(*fixed, list, text.data(), high);
  }
  std::string line;
  render_narrow(layout, list, line, high);
  line.pop_back();  // the line end
  if (line.find('\n') != std::string::npos) {
    throw std::invalid_argument("an in-memory text holds one line");
  }
  const std::size_t kept = std::min(line.size(), text.size());
  std::fill(std::copy_n(line.begin(), kept, text.begin()), text.end(), ' ');
}

// write_text by characters, for a wide text or wide values: the line made is
// cut or filled to `columns` columns.
void write_wide(std::string& text, std::size_t columns, const Layout& layout,
                std::span<const Value> list) {
  std::string line;
  render(layout, list, line);
  line.pop_back();  // the line end
  if (line.find('\n') != std::string::npos) {
    throw std::invalid_argument("an in-memory text holds one line");
  }
  line.resize(column_offset(line, columns));
  line.append(columns - column_count(line), ' ');
  text.swap(line);
}

}  // namespace

void write_text(std::span<char> text, const Layout& layout, std::initializer_list<Value> values) {
  bool high = false;
  write_bytes(text, layout, std::span<const Value>(values.begin(), values.size()), high);
}

void write_text(std::string& text, const Layout& layout, std::initializer_list<Value> values) {
  const std::span<const Value> list(values.begin(), values.size());
  if (has_high_byte(text) && is_wide(text))
    return write_wide(text, column_count(text), layout, list);
  // One byte a column, unless a text written was UTF-8 beyond ASCII.
  bool high = false;
  write_bytes(std::span<char>(text), layout, list, high);
  if (high && !wide_values(list).empty()) write_wide(text, text.size(), layout, list);
}

void write_text(std::string& text, int first_col, int length, const Layout& layout,
                std::initializer_list<Value> values) {
  const bool wide = has_high_byte(text) && is_wide(text);
  if (first_col < 1 || length < 0 ||
      static_cast<std::size_t>(first_col - 1 + length) >
          (wide ? column_count(text) : text.size())) {
    throw std::invalid_argument("column range outside the text");
  }
  const auto first = static_cast<std::size_t>(first_col - 1);
  const auto count = static_cast<std::size_t>(length);
  const std::span<const Value> list(values.begin(), values.size());
  // The range's bytes, found before the write: a text written over may read
  // as UTF-8 where it did not before.
  const std::size_t begin = wide ? column_offset(text, first) : first;
  const std::size_t end = wide ? column_offset(text, first + count) : first + count;
  if (!wide) {
    bool high = false;
    write_bytes(std::span<char>(text).subspan(first, count), layout, list, high);
    if (!high || wide_values(list).empty()) return;
  }
  // The columns' bytes, written by characters as a text of their own.
  std::string part = text.substr(begin, end - begin);
  write_wide(part, count, layout, list);
  text.replace(begin, end - begin, part);
}

ReadStatus read_text(std::string_view text, const Layout& layout, std::span<const Target> targets) {
  return parse_from(layout, text, nullptr, targets);
}

ReadStatus read_text(std::string_view text, const Layout& layout,
                     std::initializer_list<Target> targets) {
  return read_text(text, layout, std::span<const Target>(targets.begin(), targets.size()));
}

ReadStatus read_ascii_text(AsciiText text, const Layout& layout, std::span<const Target> targets) {
  return parse_ascii(layout, text.text(), nullptr, targets);
}

ReadStatus read_ascii_text(AsciiText text, const Layout& layout,
                           std::initializer_list<Target> targets) {
  return read_ascii_text(text, layout, std::span<const Target>(targets.begin(), targets.size()));
}

}  // namespace korvan
