// The fixed-column layout engine: every line the program reads or writes is
// described by a layout such as (I2,1X,I2,1X,F8.5) or ('0END OF PROGRAM KORVAN').
//
// A layout text is parsed once into a list of edits; the editors below apply
// it to values (writing) or to variables (reading).  Layout texts are program
// constants, so a call site keeps its parsed layout in a `static const Layout`.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "layout/text_columns.h"

namespace korvan {

// One edit descriptor of a layout.
//   'I' Iw / Iw.m    'F' Fw.d    'A' Aw (width) or A (no width)
//   'X' nX (width = n)    'T' Tc (width = c)    '/' end of line
//   '\'' literal text (apostrophes or nH), held in `text`
// The descriptor and its numbers, all an editor needs, apart from the texts
// of the literals: a prepared line holds them beside each field's column.
struct FieldEdit {
  char descriptor = 0;
  int width = -1;   // -1: none given
  int digits = -1;  // m of Iw.m (1 for Iw), d of Fw.d; -1: none given

  constexpr bool is_data() const {
    return descriptor == 'I' || descriptor == 'F' || descriptor == 'A';
  }
};

// An edit with the text of a literal. The text is a std::string at run time;
// a layout parsed at compile time holds its texts as characters in a vector,
// which every compiler can make in a constant expression.
template <class Text>
struct BasicDataEdit : FieldEdit {
  Text text;
};
using DataEdit = BasicDataEdit<std::string>;

// A data edit of a prepared line and its first column.
struct FixedField {
  FieldEdit edit;        // the data edit, held here so that a write reads one array
  std::uint32_t column;  // its first column, counted from 0; 16 bytes a field in all
};

// A layout of one line whose texts and fields stand in fixed columns and
// overlap nowhere: it is written by copying the prepared line and editing each
// value into its own columns, with no column arithmetic left for each write.
template <class Text>
struct BasicFixedLine {
  using Field = FixedField;
  Text text;  // the literal texts in their columns, blanks elsewhere
  Text line;  // the text and the line end, which a write appends at once
  std::vector<Field> fields;
};
using FixedLine = BasicFixedLine<std::string>;

class Layout {
 public:
  // Parses a parenthesised layout; throws std::invalid_argument on a malformed text.
  explicit Layout(std::string_view text);
  const std::vector<DataEdit>& edits() const { return edits_; }
  // The prepared line, or null for a layout that is not a fixed line.
  const FixedLine* fixed_line() const { return fixed_ ? &*fixed_ : nullptr; }
  // The lines a layout without data edits writes, with their line ends, or
  // null for a layout with data edits.
  const std::string* constant_lines() const { return lines_ ? &*lines_ : nullptr; }

 private:
  std::vector<DataEdit> edits_;
  std::optional<FixedLine> fixed_;
  std::optional<std::string> lines_;
};

// A value to write: an integer, a real or a text (its length is its width for `A`).
using Value = std::variant<int, double, std::string_view>;

// A variable to read into. A text variable's length is its current size, so
// a 30-character name is a std::string of 30 characters before the read, or a
// span of 30 characters held elsewhere.
using Target = std::variant<int*, double*, std::string*, char*, std::span<char>>;

enum class ReadStatus { ok, end, error };

// Applies a layout to values and appends the lines it makes to `out`, each
// ended by '\n'. Throws std::invalid_argument when a value does not suit its
// descriptor (a text for an I field, say): that is a fault of the caller.
void render(const Layout& layout, std::span<const Value> values, std::string& out);

// The line of a prepared layout (fixed_line()), with its line end, written
// at `at`, which has room for the bytes of fixed_line()->line, as render
// would append it. False when render writes it otherwise: a layout that is
// no prepared line, fewer values than fields, a text with bytes of 0x80 or
// more; the bytes at `at` are then left written over.
bool render_fixed_line(const Layout& layout, std::span<const Value> values, char* at);

// The lines a read consumes: `next` hands out one line per call and returns
// false when there is none (the end branch).
class LineSource {
 public:
  virtual ~LineSource() = default;
  virtual bool next(std::string_view& line) = 0;
};

// Reads by a layout from the lines of `source`: one line for the first
// descriptor, another at each '/'.  Returns error at the first field that
// cannot be read (variables before it keep what was read) and end when a
// line is needed and there is none.
ReadStatus parse(const Layout& layout, LineSource& source, std::span<const Target> targets);

// Whether the columns that the nX edits of `layout` skip on `text`, its first
// line, hold no digit, sign or point: a typed number one column out of its
// field (86 for 086 under I3,1X,I2) leaves one there, where a read would take
// its digits as those of the next field. Blanks, commas and other characters
// pass. The columns are those a read of the line walks to; the test ends at
// the first '/' or at an A with no width.
bool separators_clear(const Layout& layout, std::string_view text);

// The room fixed_text writes in: enough for any double at the most decimals a
// layout may give.
inline constexpr std::size_t kFixedTextRoom = 640;

// The text of x as Fw.d writes it before placing it in its field: a sign
// (none on a text of zeros), the whole digits (at least one), the point and
// d decimals, rounded to nearest with ties to even from the exact binary
// value. Written somewhere in `room`; empty for NaN, an infinity or a d the
// layouts do not allow.
std::string_view fixed_text(double x, int decimals, std::span<char, kFixedTextRoom> room);

// In-memory write into all the characters of `text`, as the string overload below.
void write_text(std::span<char> text, const Layout& layout, std::initializer_list<Value> values);

// In-memory write: the whole text is replaced; columns the layout does not
// write become blank and the result keeps the text's length.
void write_text(std::string& text, const Layout& layout, std::initializer_list<Value> values);

// In-memory write into columns first_col .. first_col + length - 1 of `text`
// (columns counted from 1): only that range changes.
void write_text(std::string& text, int first_col, int length, const Layout& layout,
                std::initializer_list<Value> values);

// In-memory read of `text` as one line.
ReadStatus read_text(std::string_view text, const Layout& layout,
                     std::initializer_list<Target> targets);
// As above, for a list of targets kept by the caller from read to read.
ReadStatus read_text(std::string_view text, const Layout& layout, std::span<const Target> targets);

// A text known to hold no byte of 0x80 or more: made only by `of`, which
// tests its bytes, so that a read of it need not test them again.
class AsciiText {
 public:
  // The text when its bytes are all ASCII, else nothing.
  static std::optional<AsciiText> of(std::string_view text) {
    if (has_high_byte(text)) return std::nullopt;
    return AsciiText(text);
  }
  std::string_view text() const { return text_; }

 private:
  explicit AsciiText(std::string_view text) : text_(text) {}
  std::string_view text_;
};

// read_text of a text already tested for bytes of 0x80 or more.
ReadStatus read_ascii_text(AsciiText text, const Layout& layout,
                           std::initializer_list<Target> targets);
ReadStatus read_ascii_text(AsciiText text, const Layout& layout, std::span<const Target> targets);

}  // namespace korvan
