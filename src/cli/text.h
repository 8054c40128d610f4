// Small text helpers the commands share.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A zone code as the tables write it: four digits, leading zeros kept (0405).
inline std::string four_digits(int code) {
  std::string text = std::to_string(code);
  return std::string(text.size() < 4 ? 4 - text.size() : 0, '0') + text;
}

}  // namespace korvan::cli
