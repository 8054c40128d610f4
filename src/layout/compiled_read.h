// Reads whose layout is known when the program is built: the layout text is
// a template argument, parsed at compile time by the one layout parser into
// its prepared line, and
//   CompiledRead<"(T11,I3,T15,A30)">::read(text, serial, name);
// reads each field at the column the layout gives it, by the input editor of
// its descriptor handed its edit as a constant. The layout is written once:
// a read of any other line is made with a Layout parsed at run time from the
// same text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>

#include "layout/compiled_line.h"
#include "layout/input_editors.h"
#include "layout/layout.h"

namespace korvan {

// A layout text of pieces joined by commas, in parentheses, made when the
// program is built: the fields that several reads of a record share are
// written once, each piece a list of edits ("T11,I3").
template <std::size_t... N>
consteval LayoutText<(N + ...) + 2> layout_of(const char (&... pieces)[N]) {
  char text[(N + ...) + 2]{};  // each piece's characters, a comma or parenthesis after each
  std::size_t at = 0;
  text[at++] = '(';
  ((std::copy_n(pieces, N - 1, text + at), at += N - 1, text[at++] = ','), ...);
  text[at - 1] = ')';
  return LayoutText<(N + ...) + 2>(text);
}

namespace layout_detail {

// Field I of a compiled line, as a typed read takes a field: its column
// (from 0) and its edit.
template <class Line, std::size_t I>
struct CompiledField {
  static constexpr std::size_t column = Line::fields[I].column;
  static constexpr FieldEdit edit = Line::fields[I].edit;
};

template <class Line, std::size_t... I, class... Targets>
[[gnu::always_inline]] inline bool read_compiled(AsciiText text, std::index_sequence<I...>,
                                                 Targets&&... targets) {
  return input_editors::read_fields<CompiledField<Line, I>...>(text, Line::kSize - 1,
                                                               std::forward<Targets>(targets)...);
}

}  // namespace layout_detail

// The typed read of kText's fields: true when the line is one the read
// takes (ASCII, reaching past the last field) and every field is read;
// false for any other line, which the caller reads by Layout(kText.view()).
// A variable of a type its descriptor does not read stops the build.
template <LayoutText kText>
struct CompiledRead {
  template <class... Targets>
  [[gnu::always_inline]] static bool read(AsciiText text, Targets&&... targets) {
    using Line = layout_detail::CompiledLine<kText>;
    static_assert(sizeof...(Targets) == Line::kFieldCount, "a variable for each field");
    return layout_detail::read_compiled<Line>(text, std::make_index_sequence<Line::kFieldCount>{},
                                              std::forward<Targets>(targets)...);
  }
};

}  // namespace korvan
