// What the fuzz targets share: the shared blocks back to their program-start
// state, a stop that libFuzzer reports as a finding, and lines of a buffer.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "records/channels.h"
#include "records/geoid.h"
#include "records/report.h"
#include "zones/drivers.h"

namespace korvan::fuzzing {

// Every block a run may leave behind, as at program start; the keyboard and
// the screen fall back to standard input and output until bound again.
inline void reset_blocks() {
  close_all();
  channels = ChannelTable{};
  files = FilesBlock{};
  report = ReportBlock{};
  geods = GeodsBlock{};
  latlon = LatLonBlock{};
  xy = XyBlock{};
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

// Every line of a written text is ended and at most `columns` long.
inline void require_lines(std::string_view text, std::size_t columns, const char* what) {
  require(text.empty() || text.back() == '\n', what,
          text.substr(text.size() > 200 ? text.size() - 200 : 0));
  for (const std::string_view line : split_lines(text)) {
    require(line.size() <= columns, what, line);
  }
}

}  // namespace korvan::fuzzing
