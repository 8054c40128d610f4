// Small text helpers the commands share.
#pragma once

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
