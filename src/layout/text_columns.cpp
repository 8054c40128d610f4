/*
 * Maps columns of text to bytes, and swaps multi-byte characters for single marker bytes and back.
 * The UTF-8 walk of sequence_length decides whether columns are characters or bytes, and steps
 * over characters afterwards. A WideCharacters object carries its table from narrow to widen, so
 * narrow runs first.
 */
#include "layout/text_columns.h"

#include <algorithm>

namespace korvan {

namespace {

constexpr unsigned char kHighBit = 0x80;
constexpr std::size_t kMarkers = 128;  // bytes 0x80 to 0xFF

// The length of the UTF-8 sequence at text[i], or 0 where none begins: an
// overlong form, a surrogate, a value past U+10FFFF or a cut sequence.
std::size_t sequence_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < kHighBit) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;  // the bounds of the second byte
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  // Tested before any later byte is read, so a sequence cut by the end never reads past the text.
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

bool valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = sequence_length(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

bool continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == kHighBit;
}

}  // namespace

bool is_wide(std::string_view text) {
  return has_high_byte(text) && valid_utf8(text);
}

std::size_t column_count(std::string_view text) {
  if (!is_wide(text)) return text.size();
  // Valid UTF-8 has one byte per character that is no continuation: JOSÉ is 5 bytes, one a
  // continuation, so 4 columns.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return !continuation(c); }));
}

std::size_t column_offset(std::string_view text, std::size_t column) {
  if (!is_wide(text)) return std::min(column, text.size());
  std::size_t i = 0;
  // The text is valid here, so no length is 0; column 4 of JOSÉS begins at 1+1+1+2 = 5.
  for (std::size_t c = 0; c < column && i < text.size(); ++c) i += sequence_length(text, i);
  return i;
}

// The table keeps views, not copies, so the bytes of each narrowed text must stay in place while
// it is used. The text must be valid UTF-8, as a length of 0 would not advance i. On false, out
// keeps what was already appended.
bool WideCharacters::narrow(std::string_view text, std::string& out) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = sequence_length(text, i);
    if (length == 1) {
      out += text[i++];
      continue;
    }
    const std::string_view character = text.substr(i, length);
    auto found = std::find(table_.begin(), table_.end(), character);
    if (found == table_.end()) {
      if (table_.size() == kMarkers) return false;
      table_.push_back(character);
      found = table_.end() - 1;
    }
    // The first character met gets 0x80, the next new one 0x81; a repeat reuses its marker.
    out += static_cast<char>(kHighBit + static_cast<std::size_t>(found - table_.begin()));
    i += length;
  }
  return true;
}

void WideCharacters::widen(std::string& text, std::size_t from) const {
  if (table_.empty() || !has_high_byte(std::string_view(text).substr(from))) return;
  std::string wide = text.substr(0, from);
  for (std::size_t i = from; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t marker = byte - kHighBit;
    // A high byte beyond the table's markers is kept as it is.
    if (byte >= kHighBit && marker < table_.size()) {
      wide += table_[marker];
    } else {
      wide += text[i];
    }
  }
  text.swap(wide);
}

}  // namespace korvan
