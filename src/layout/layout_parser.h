// The parser of layout texts and the preparation of a one-line layout, kept
// apart from layout.cpp so that a layout text known when the program is built
// is parsed by the same code at compile time (see compiled_line.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "layout/layout.h"

namespace korvan::layout_detail {

// A decimal digit and an upper-case letter as the C locale tells them, for a
// parse that runs at compile time too.
constexpr bool is_layout_digit(char c) {
  return c >= '0' && c <= '9';
}
constexpr char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Widths, columns and digit counts beyond these are no layout of this program;
// the bounds keep every edit's buffers small and fixed.
inline constexpr int kMaxWidth = 4096;
inline constexpr int kMaxDigits = 255;
static_assert(kFixedTextRoom > 1 + 309 + 1 + kMaxDigits, "sign, digits of 1e308, point, decimals");

// ---------------------------------------------------------------------------
// Parsing a layout text

template <class Text>
constexpr BasicDataEdit<Text> make_edit(char descriptor, int width = -1, int digits = -1) {
  return BasicDataEdit<Text>{{descriptor, width, digits}, {}};
}

// The parser of a layout text into its edits, their literal texts of type
// Text: a std::string at run time, a std::vector<char> at compile time.
template <class Text>
class BasicLayoutParser {
 public:
  using DataEdit = BasicDataEdit<Text>;

  constexpr explicit BasicLayoutParser(std::string_view text) : text_(text) {}

  constexpr std::vector<DataEdit> parse() {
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
  constexpr void item() {
    if (peek() == '\'') return literal();
    if (peek() == '/') return add(make_edit<Text>('/')), void(++pos_);
    const int count = is_layout_digit(peek()) ? number() : -1;
    skip_blanks();
    if (at_end()) fail("layout ends inside an item");
    const char letter = upper(text_[pos_++]);
    switch (letter) {
      case 'X':
        return add(make_edit<Text>('X', count < 0 ? 1 : count));
      case 'H':
        return hollerith(count);
      case 'T':
        return add(make_edit<Text>('T', std::max(1, required_number())));
      case '/':
        return repeat(count, make_edit<Text>('/'));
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

  constexpr DataEdit integer_edit() {
    DataEdit edit =
        make_edit<Text>('I', required_number(), 1);  // Iw writes a digit at least, as Iw.1
    if (!at_end() && peek() == '.') ++pos_, edit.digits = required_number(kMaxDigits);
    return edit;
  }

  constexpr DataEdit real_edit() {
    DataEdit edit = make_edit<Text>('F', required_number());
    expect('.');
    edit.digits = required_number(kMaxDigits);
    return edit;
  }

  constexpr DataEdit text_edit() {
    DataEdit edit = make_edit<Text>('A');
    if (!at_end() && is_layout_digit(peek())) edit.width = number();
    return edit;
  }

  constexpr void literal() {
    ++pos_;
    Text text;
    while (true) {
      if (at_end()) fail("unterminated literal");
      const char c = text_[pos_++];
      if (c != '\'') {
        text.push_back(c);
      } else if (!at_end() && peek() == '\'') {  // a doubled apostrophe stands for one
        text.push_back(c);
        ++pos_;
      } else {
        break;
      }
    }
    add({{'\'', -1, -1}, std::move(text)});
  }

  constexpr void hollerith(int count) {
    if (count < 1 || text_.size() - pos_ < static_cast<std::size_t>(count)) fail("bad nH text");
    const std::string_view chars = text_.substr(pos_, static_cast<std::size_t>(count));
    add({{'\'', -1, -1}, Text(chars.begin(), chars.end())});
    pos_ += static_cast<std::size_t>(count);
  }

  constexpr void repeat(int count, const DataEdit& edit) {
    for (int i = 0; i < (count < 0 ? 1 : count); ++i) add(DataEdit(edit));
  }

  constexpr int required_number(int limit = kMaxWidth) {
    skip_blanks();
    if (at_end() || !is_layout_digit(peek())) fail("number expected");
    return number(limit);
  }

  constexpr int number(int limit = kMaxWidth) {
    int value = 0;
    while (!at_end() && is_layout_digit(peek())) {
      value = value * 10 + (text_[pos_++] - '0');
      if (value > limit) fail("number too large");
    }
    return value;
  }

  // By reference: at compile time GCC 12 copies a parameter of class type by
  // its bytes, which leaves a short string's pointer to its own buffer behind.
  constexpr void add(DataEdit&& edit) {
    if (edits_.size() > 100000) fail("layout too long");
    edits_.push_back(std::move(edit));
  }
  constexpr void skip_blanks() {
    while (!at_end() && text_[pos_] == ' ') ++pos_;
  }
  constexpr void skip_separators() {
    while (!at_end() && (text_[pos_] == ' ' || text_[pos_] == ',')) ++pos_;
  }
  constexpr void expect(char c) {
    skip_blanks();
    if (at_end() || text_[pos_] != c) fail(std::string("expected ") + c);
    ++pos_;
  }
  constexpr char peek() const { return text_[pos_]; }
  constexpr bool at_end() const { return pos_ >= text_.size(); }
  // Not constexpr: a malformed layout text read at compile time fails there.
  [[noreturn]] void fail(const std::string& why) const {
    throw std::invalid_argument("layout " + std::string(text_) + ": " + why);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::vector<DataEdit> edits_;
};

// The column after an edit of a one-line layout that begins at `column`
// (columns from 0): texts and fields advance by their widths, nX moves n
// columns on, Tc moves to column c.
template <class Text>
constexpr std::size_t column_after(const BasicDataEdit<Text>& edit, std::size_t column) {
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
template <class Text>
constexpr std::optional<BasicFixedLine<Text>> prepare_fixed_line(
    const std::vector<BasicDataEdit<Text>>& edits) {
  struct Written {
    std::size_t edit, first, end;
  };
  std::vector<Written> written;
  BasicFixedLine<Text> fixed;
  std::size_t column = 0;
  std::size_t length = 0;  // an empty text still reaches its column
  for (std::size_t i = 0; i < edits.size(); ++i) {
    const BasicDataEdit<Text>& edit = edits[i];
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
    const Text& text = edits[w.edit].text;  // empty for a field
    std::copy(text.begin(), text.end(), fixed.text.begin() + static_cast<std::ptrdiff_t>(w.first));
  }
  fixed.line = fixed.text;
  fixed.line.push_back('\n');
  return fixed;
}

using LayoutParser = BasicLayoutParser<std::string>;

}  // namespace korvan::layout_detail
