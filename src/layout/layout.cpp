#include "layout/layout.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

#include "layout/input_editors.h"
#include "layout/layout_editors.h"
#include "layout/layout_parser.h"
#include "layout/text_columns.h"

namespace korvan {

// The parser and the editors, shared with the compiled lines.
using namespace layout_detail;

namespace layout_detail {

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

}  // namespace layout_detail

namespace {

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

namespace layout_detail {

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
}  // namespace layout_detail

namespace {

[[noreturn]] void wrong_value(const FieldEdit& edit) {
  throw std::invalid_argument(std::string("value does not suit descriptor ") + edit.descriptor);
}

// A value edited into its field of edit.width columns; returns edit_text's
// word for a text, 0 for a number.
[[gnu::always_inline]] inline std::uint64_t edit_value(const FieldEdit& edit, const Value& value,
                                                       char* field) {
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

// Where a read's column stands after a literal ('...'), a skip (nX) or a
// tab (Tn), which read nothing.
std::size_t column_after(const DataEdit& edit, std::size_t column) {
  switch (edit.descriptor) {
    case '\'':
      return column + edit.text.size();
    case 'X':
      return column + static_cast<std::size_t>(edit.width);
    case 'T':
      return static_cast<std::size_t>(edit.width - 1);
    default:
      return column;
  }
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
      case 'X':
      case 'T':
        column = column_after(edit, column);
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

// What a number that slid out of its field leaves in a column between fields.
bool is_number_character(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

bool separators_clear(const Layout& layout, std::string_view text) {
  LineInRead line;
  line.take(text);
  line.find_commas();
  const std::string_view columns = line.text();
  // The columns are walked as a read walks them: a comma in a numeric field
  // ends it and moves the fields after it.
  std::size_t column = 0;
  for (const DataEdit& edit : layout.edits()) {
    switch (edit.descriptor) {
      case 'I':
      case 'F':
        numeric_field<false>(columns, column, edit.width, line.has_commas());
        break;
      case 'A':
        if (edit.width < 0) return true;  // its width is its variable's: no column known after it
        column += static_cast<std::size_t>(edit.width);
        break;
      case 'X': {
        // A column past the end of the line is blank.
        const std::string_view skipped =
            column < columns.size() ? columns.substr(column, static_cast<std::size_t>(edit.width))
                                    : std::string_view();
        if (std::any_of(skipped.begin(), skipped.end(), is_number_character)) return false;
        column = column_after(edit, column);
        break;
      }
      case '\'':
      case 'T':
        column = column_after(edit, column);
        break;
      case '/':
        return true;
    }
  }
  return true;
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
