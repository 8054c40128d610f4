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
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvan {

namespace text_columns_detail {

template <class Word>
Word load(const char* p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

constexpr std::uint64_t kHighBits = 0x8080808080808080u;

}  // namespace text_columns_detail

// A byte of 0x80 or more: the quick test that keeps ASCII text on the fast
// path, inline since every line and text the engine handles passes it.
// Blocks of 16 bytes ORed together and tested once; the last block, and a
// text shorter than one, read as two overlapping loads, so that no length
// needs a loop over single bytes beyond three.
inline bool has_high_byte(std::string_view text) {
  using text_columns_detail::load;
  const char* p = text.data();
  const std::size_t n = text.size();
  if (n >= 16) {
#if defined(__SSE2__)
    __m128i any = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
    for (std::size_t i = 0; i + 16 <= n; i += 16) {
      any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    }
    return _mm_movemask_epi8(any) != 0;
#else
    std::uint64_t any = load<std::uint64_t>(p + n - 8);
    for (std::size_t i = 0; i + 8 <= n; i += 8) any |= load<std::uint64_t>(p + i);
    return (any & text_columns_detail::kHighBits) != 0;
#endif
  }
  if (n >= 8) {
    return ((load<std::uint64_t>(p) | load<std::uint64_t>(p + n - 8)) &
            text_columns_detail::kHighBits) != 0;
  }
  if (n >= 4) {
    return ((load<std::uint32_t>(p) | load<std::uint32_t>(p + n - 4)) & 0x80808080u) != 0;
  }
  unsigned any = 0;
  for (std::size_t i = 0; i < n; ++i) any |= static_cast<unsigned char>(p[i]);
  return (any & 0x80u) != 0;
}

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
