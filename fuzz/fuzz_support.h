// What the fuzz targets share: the shared blocks back to their program-start
// state, a stop that libFuzzer reports as a finding, and lines of a buffer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "io/channels.h"
#include "records/geoid.h"
#include "report/report.h"

namespace korvan::fuzzing {

// Every block a run may leave behind, as at program start; the keyboard and
// the screen fall back to standard input and output until bound again.
inline void reset_blocks() {
  close_all();
  channels = ChannelTable{};
  files_block.to_write("resetting the blocks") = {};
  report_block.to_write("resetting the blocks") = {};
  geods = GeodsBlock{};
}

// A broken invariant: the message, then abort, which libFuzzer saves as a crash.
[[noreturn]] inline void broken(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "INVARIANT BROKEN: %s\n[%.*s]\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

inline void require(bool ok, const char* what, std::string_view detail = {}) {
  if (!ok) broken(what, detail);
}

// The lines of a text, without their '\n'; a last line without one is a line.
inline std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Where each column of a line begins, and its end: a line that is valid
// UTF-8 with a byte of 0x80 or more has a column per character, any other
// line a column per byte. Written from the encoding's definition, apart
// from the program's own reading of it.
inline std::vector<std::size_t> column_starts(std::string_view line) {
  std::vector<std::size_t> starts;
  bool high = false;
  for (std::size_t i = 0; i < line.size();) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(line[k]); };
    std::size_t length = 1;
    std::uint32_t code = b(i);
    if (b(i) >= 0x80) {
      high = true;
      length = b(i) >= 0xF8 ? 0 : b(i) >= 0xF0 ? 4 : b(i) >= 0xE0 ? 3 : b(i) >= 0xC0 ? 2 : 0;
      code = b(i) & (0x7F >> length);
      bool valid = length > 0 && i + length <= line.size();
      for (std::size_t k = 1; valid && k < length; ++k) {
        valid = (b(i + k) & 0xC0) == 0x80;
        code = code << 6 | (b(i + k) & 0x3F);
      }
      constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
      valid = valid && code >= kSmallest[length] && code <= 0x10FFFF &&
              !(code >= 0xD800 && code <= 0xDFFF);
      if (!valid) {  // not UTF-8: a column per byte
        starts.resize(line.size());
        for (std::size_t k = 0; k < line.size(); ++k) starts[k] = k;
        return starts;
      }
    }
    starts.push_back(i);
    i += length;
  }
  (void)high;
  return starts;
}

inline std::size_t column_count_of(std::string_view line) {
  return column_starts(line).size();
}

// Columns first .. first + count - 1 (from 0) of a line, as bytes.
inline std::string_view line_columns(std::string_view line, std::size_t first, std::size_t count) {
  const std::vector<std::size_t> starts = column_starts(line);
  auto at = [&](std::size_t c) { return c < starts.size() ? starts[c] : line.size(); };
  return line.substr(at(first), at(first + count) - at(first));
}

// A line as a record: its first 80 columns, blanks up to 80 columns.
inline std::string as_record(std::string_view line) {
  std::string record(line_columns(line, 0, 80));
  record.append(80 - column_count_of(record), ' ');
  return record;
}

// Every line of a written text is ended and at most `columns` long.
inline void require_lines(std::string_view text, std::size_t columns, const char* what) {
  require(text.empty() || text.back() == '\n', what,
          text.substr(text.size() > 200 ? text.size() - 200 : 0));
  for (const std::string_view line : split_lines(text)) {
    require(column_count_of(line) <= columns, what, line);
  }
}

}  // namespace korvan::fuzzing
