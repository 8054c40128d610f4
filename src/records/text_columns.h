// Columns of a line of text. A line that is valid UTF-8 and holds characters
// beyond ASCII has one column per character ("JOSÉ" takes four); any other
// line one column per byte, so Latin-1 files read as they always have.
//
// The layout engine works on one byte per column. A wide text is handed to
// it in its narrow form, each character beyond ASCII replaced by a marker
// byte (0x80 + its place in a table of the characters met), and the markers
// of what the engine made are replaced by the characters again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvan {

// A byte of 0x80 or more: the quick test that keeps ASCII text on the fast path.
bool has_high_byte(std::string_view text);

// True when the text's columns are its characters: valid UTF-8 with a byte of 0x80 or more.
bool is_wide(std::string_view text);

// The number of columns of a text.
std::size_t column_count(std::string_view text);

// Where column `column` (counted from 0) begins in the text, in bytes; the
// text's size for a column at or past its end.
std::size_t column_offset(std::string_view text, std::size_t column);

// The characters beyond ASCII of the texts made narrow, by marker.
class WideCharacters {
 public:
  // The narrow form of a wide text, appended to `out`; false when the text
  // holds more distinct characters than there are markers.
  bool narrow(std::string_view text, std::string& out);
  // Each marker from byte `from` of `text` on replaced by its character.
  void widen(std::string& text, std::size_t from = 0) const;
  bool empty() const { return table_.empty(); }

 private:
  std::vector<std::string_view> table_;
};

}  // namespace korvan
