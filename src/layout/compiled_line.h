// Lines whose layout is known when the program is built: the layout text is
// a template argument, parsed at compile time by the one layout parser into
// its prepared line, and
//   write_line<"(1X,A30,T34,I2)">(kListing, name, degrees);
// copies that line into the file's buffer and edits each value into its
// columns by the editors of every write, each handed its edit as a constant
// (write_line itself, which writes on a channel, lives with the channels in
// io/compiled_write.h). Every other write (a deferred one, one with a text
// of bytes of 0x80 or more, one to a channel that is no file) is made by
// write() with a Layout parsed at run time from the same text, so that no
// byte differs.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "layout/layout.h"
#include "layout/layout_editors.h"
#include "layout/layout_parser.h"
#include "layout/text_columns.h"

namespace korvan {

// A layout text as a template argument (a class type of public members, so
// that two equal texts name the same line).
template <std::size_t N>
struct LayoutText {
  char chars[N];
  consteval LayoutText(const char (&text)[N]) { std::copy_n(text, N, chars); }
  constexpr std::string_view view() const { return {chars, N - 1}; }
};

// A layout text and a text after it, as one text: the forms of a line that
// share their first fields.
template <std::size_t N, std::size_t M>
consteval LayoutText<N + M - 1> operator+(const LayoutText<N>& head, const char (&tail)[M]) {
  char joined[N + M - 1]{};
  std::copy_n(head.chars, N - 1, joined);
  std::copy_n(tail, M, joined + N - 1);
  return LayoutText<N + M - 1>(joined);
}

namespace layout_detail {

// The prepared line of a layout text; a text that is no one-line layout of
// fixed columns cannot be compiled, and stops the build here.
constexpr BasicFixedLine<std::vector<char>> prepared_line(std::string_view text) {
  std::optional<BasicFixedLine<std::vector<char>>> fixed =
      prepare_fixed_line(BasicLayoutParser<std::vector<char>>(text).parse());
  if (!fixed) throw std::invalid_argument("a compiled line has fixed columns and one line");
  return std::move(*fixed);
}

// The prepared line of kText as constants: its bytes with the line end, and
// its fields with their edits and columns.
template <LayoutText kText>
struct CompiledLine {
  static constexpr std::size_t kFieldCount = prepared_line(kText.view()).fields.size();
  static constexpr std::size_t kSize = prepared_line(kText.view()).line.size();
  static constexpr std::array<FixedLine::Field, kFieldCount> fields = [] {
    const auto fixed = prepared_line(kText.view());
    std::array<FixedLine::Field, kFieldCount> all{};
    std::copy(fixed.fields.begin(), fixed.fields.end(), all.begin());
    return all;
  }();
  static constexpr std::array<char, kSize> line = [] {
    const auto fixed = prepared_line(kText.view());
    std::array<char, kSize> bytes{};
    std::copy(fixed.line.begin(), fixed.line.end(), bytes.begin());
    return bytes;
  }();
};

// A value edited into its field by the editor of its descriptor, the edit a
// constant; the type of the value is that of the descriptor, checked when
// the program is built. Returns edit_text's word for a text, 0 for a number.
template <FieldEdit kEdit, class T>
[[gnu::always_inline]] inline std::uint64_t edit_constant(const T& value, char* field) {
  if constexpr (kEdit.descriptor == 'I') {
    static_assert(std::is_same_v<T, int>, "an I field takes an int");
    return edit_integer(kEdit, value, field), 0;
  } else if constexpr (kEdit.descriptor == 'F') {
    static_assert(std::is_same_v<T, double>, "an F field takes a double");
    return edit_real(kEdit, value, field), 0;
  } else {
    static_assert(std::is_same_v<T, std::string_view>, "an A field takes a std::string_view");
    return edit_text(kEdit, value, field);
  }
}

// The text of `Line` (its line without the end) with the values in its
// fields, written at `at`; false when a text had bytes of 0x80 or more,
// whose columns may be characters.
template <class Line, std::size_t... I, class... Values>
[[gnu::always_inline]] inline bool edit_text_line(char* at, std::index_sequence<I...>,
                                                  const Values&... values) {
  std::copy(Line::line.begin(), Line::line.end() - 1, at);
  const std::tuple<const Values&...> all(values...);
  std::uint64_t written = 0;
  ((written |= edit_constant<Line::fields[I].edit>(std::get<I>(all), at + Line::fields[I].column)),
   ...);
  return (written & text_columns_detail::kHighBits) == 0;
}

// As edit_text_line, with the line end after the text. Flattened, so that
// the digit writers are inlined in each field, where the field's constant
// width bounds the digit counts a value that fits can take, and the counts
// beyond are no code at all.
template <class Line, std::size_t... I, class... Values>
[[gnu::flatten]] bool edit_line(char* at, std::index_sequence<I...> fields,
                                const Values&... values) {
  at[Line::kSize - 1] = '\n';
  return edit_text_line<Line>(at, fields, values...);
}

// edit_text_line, flattened as edit_line is, for a text in memory.
template <class Line, std::size_t... I, class... Values>
[[gnu::flatten]] void edit_text_in_memory(char* at, std::index_sequence<I...> fields,
                                          const Values&... values) {
  edit_text_line<Line>(at, fields, values...);
}

}  // namespace layout_detail

// In-memory write of kText into all the characters of `text`, as
// write_text(text, layout, values) writes it: the prepared text, blanks after
// it, and the values in their fields, one byte a column.
template <LayoutText kText, class... Values>
void write_text(std::span<char> text, const Values&... values) {
  using Line = layout_detail::CompiledLine<kText>;
  static_assert(sizeof...(Values) >= Line::kFieldCount, "a value for each field");
  constexpr std::size_t kTextSize = Line::kSize - 1;  // the prepared line without its end
  if (kTextSize <= text.size()) {
    std::fill(text.begin() + kTextSize, text.end(), ' ');
    layout_detail::edit_text_in_memory<Line>(
        text.data(), std::make_index_sequence<Line::kFieldCount>{}, values...);
    return;
  }
  static const Layout layout(kText.view());
  write_text(text, layout, {Value(values)...});
}

}  // namespace korvan
