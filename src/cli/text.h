// Small text helpers the commands share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layout/layout_editors.h"

namespace korvan::cli {

// The fields of a line: blanks, tabs, commas and a carriage return separate them.
inline std::vector<std::string> fields_of(std::string_view line) {
  std::vector<std::string> fields;
  std::string current;
  for (const char c : line) {
    if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
      if (!current.empty()) fields.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) fields.push_back(std::move(current));
  return fields;
}

// A comma that splits a number: on a line whose fields are parted by blanks
// or tabs, a comma between two digits ("-118,5") is a decimal comma, not a
// separator; read as one, it would give a wrong number without a word. A
// comma-separated line (34.3375,-118.5) keeps its commas as separators.
// The token that holds such a comma, or none.
inline std::optional<std::string_view> decimal_comma(std::string_view line) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const std::size_t first = line.find_first_not_of(" \t\r");
  const std::size_t last = line.find_last_not_of(" \t\r");
  if (first == std::string_view::npos) return std::nullopt;
  const std::string_view body = line.substr(first, last - first + 1);
  if (std::find_if(body.begin(), body.end(), blank) == body.end()) return std::nullopt;
  for (std::size_t i = 1; i + 1 < body.size(); ++i) {
    if (body[i] != ',' || !digit(body[i - 1]) || !digit(body[i + 1])) continue;
    std::size_t start = i;
    while (start > 0 && !blank(body[start - 1])) --start;
    std::size_t end = i;
    while (end < body.size() && !blank(body[end])) ++end;
    return body.substr(start, end - start);
  }
  return std::nullopt;
}

// A token of an input line, quoted for a message: a very long one is cut to
// its start, so that one bad line of a megabyte gives a message of one line,
// and a control character shows as \xHH, so that a file cannot send escape
// sequences to the terminal that shows the message.
inline std::string quoted_token(std::string_view token) {
  constexpr std::size_t kShown = 40;
  constexpr char kHex[] = "0123456789abcdef";
  std::string text = "'";
  for (const char c : token.substr(0, kShown)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      text.append("\\x").append(1, kHex[byte >> 4]).append(1, kHex[byte & 0xf]);
    } else {
      text += c;
    }
  }
  if (token.size() <= kShown) return text + "'";
  return text + "...' (" + std::to_string(token.size()) + " characters)";
}

// Where a field of a line starts and ends, the separators as fields_of has them.
struct Span {
  std::size_t begin;
  std::size_t end;
};

inline std::vector<Span> spans_of(std::string_view line) {
  const auto separator = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; };
  std::vector<Span> spans;
  for (std::size_t i = 0; i < line.size();) {
    if (separator(line[i])) {
      ++i;
      continue;
    }
    const std::size_t begin = i;
    while (i < line.size() && !separator(line[i])) ++i;
    spans.push_back({begin, i});
  }
  return spans;
}

// The most bytes a text of `size` bytes takes as a CSV field: every byte a
// quote, doubled, and the quotes around them.
constexpr std::size_t most_csv_field_bytes(std::size_t size) {
  return 2 * size + 2;
}

// A field of a CSV row as RFC 4180 writes it, from `at` on: quoted when it
// holds a comma, a quote or a line end, a quote inside doubled. The usual
// field, short and plain, is copied as it is looked at.
inline char* put_csv_field(char* at, std::string_view text) {
  const auto plain = [](char c) { return c != ',' && c != '"' && c != '\r' && c != '\n'; };
  char* const start = at;
  for (const char c : text) {
    if (!plain(c)) {
      at = start;
      *at++ = '"';
      for (const char q : text) {
        if (q == '"') *at++ = '"';
        *at++ = q;
      }
      *at++ = '"';
      return at;
    }
    *at++ = c;
  }
  return at;
}

// The fields of a CSV line as RFC 4180 reads them: parted by commas, a field
// in quotes may hold commas and doubled quotes; blanks around a field that
// is not quoted are no part of it. None for a quote left open, or text
// after a closing quote, which no CSV writer gives.
inline std::optional<std::vector<std::string>> csv_fields(std::string_view line) {
  const auto trimmed = [](std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return std::string();
    return std::string(text.substr(first, text.find_last_not_of(" \t\r") + 1 - first));
  };
  std::vector<std::string> fields;
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i < line.size() && line[i] == '"') {
      std::string field;
      for (++i;; ++i) {
        if (i >= line.size()) return std::nullopt;
        if (line[i] == '"' && (i + 1 >= line.size() || line[i + 1] != '"')) break;
        if (line[i] == '"') ++i;  // a doubled quote is one
        field += line[i];
      }
      ++i;
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
      if (i < line.size() && line[i] != ',') return std::nullopt;
      fields.push_back(std::move(field));
    } else {
      const std::size_t end = std::min(line.find(',', i), line.size());
      fields.push_back(trimmed(line.substr(i, end - i)));
      i = end;
    }
    if (i >= line.size()) return fields;
    ++i;  // the comma
  }
}

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0:
// a lead byte, its continuation bytes, no overlong form, no surrogate, at
// most U+10FFFF.
inline std::size_t utf8_length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

// A JSON string (RFC 8259) of a text: quote, backslash and control
// characters escaped, and a byte that is no part of well-formed UTF-8 given
// as U+FFFD, so that a file in another encoding still gives valid JSON.
inline std::string json_string(std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string json = "\"";
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text[0]);
    const std::size_t length = utf8_length(text);
    if (length == 0) {
      json += "\\ufffd";
    } else if (c == '"' || c == '\\') {
      json.append(1, '\\').append(1, text[0]);
    } else if (c < 0x20 || c == 0x7f) {
      json.append("\\u00").append(1, kHex[c >> 4]).append(1, kHex[c & 0xf]);
    } else {
      json.append(text.substr(0, length));
    }
    text.remove_prefix(length == 0 ? 1 : length);
  }
  return json + '"';
}

inline constexpr std::size_t kZoneCodeBytes = 4;
inline constexpr int kMostZoneCode = 9999;

// A zone code as the tables write it, from `at` on: four digits, leading
// zeros kept (0405); the code is one of 0 to kMostZoneCode.
inline char* put_zone_code(char* at, int code) {
  layout_detail::put_short_digits<kZoneCodeBytes>(at, static_cast<std::uint64_t>(code));
  return at + kZoneCodeBytes;
}

// A zone code as the tables write it, or any other number with zeros
// before it up to four digits.
inline std::string four_digits(int code) {
  if (code >= 0 && code <= kMostZoneCode) {
    std::string digits(kZoneCodeBytes, '0');
    put_zone_code(digits.data(), code);
    return digits;
  }
  std::string text = std::to_string(code);
  return std::string(text.size() < 4 ? 4 - text.size() : 0, '0') + text;
}

}  // namespace korvan::cli
