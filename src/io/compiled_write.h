// A line whose layout is known when the program is built, written on a
// channel: the compiled line of layout/compiled_line.h edited into the room
// the channel's buffer gives it, or, where the channel gives none (a deferred
// write, a screen) or a text holds bytes of 0x80 or more, written by the same
// layout parsed at run time, so that no byte differs.
#pragma once

#include <utility>

#include "io/channels.h"
#include "layout/compiled_line.h"
#include "layout/layout.h"

namespace korvan {

namespace layout_detail {

// The line of kText written by its layout parsed at run time, once: kept
// out of line, so that the compiled write stays small enough to inline.
template <LayoutText kText, class... Values>
[[gnu::noinline]] void write_by_layout(int unit, const Values&... values) {
  static const Layout layout(kText.view());
  write(unit, layout, {Value(values)...});
}

}  // namespace layout_detail

// The line of kText with `values` in its fields, written on `unit` as
// write() writes it: values past the last field are not written, so that
// the forms of a line may take one list of values.
template <LayoutText kText, class... Values>
void write_line(int unit, const Values&... values) {
  using Line = layout_detail::CompiledLine<kText>;
  static_assert(sizeof...(Values) >= Line::kFieldCount, "a value for each field");
  if (char* at = line_room(unit, Line::kSize)) {
    if (layout_detail::edit_line<Line>(at, std::make_index_sequence<Line::kFieldCount>{},
                                       values...)) {
      return keep_line(unit, Line::kSize);
    }
    drop_line(unit, Line::kSize);
  }
  layout_detail::write_by_layout<kText>(unit, values...);
}

// The line of kText written as write_line writes it, by its layout parsed at
// run time alone: for the forms of a line seldom written, whose compiled
// line would add its code and tables to the program for little gain.
template <LayoutText kText, class... Values>
void write_parsed_line(int unit, const Values&... values) {
  layout_detail::write_by_layout<kText>(unit, values...);
}

}  // namespace korvan
