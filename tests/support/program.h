// Runs the whole program in-process on a scripted keyboard and returns the
// screen, so a test reads exactly what a user would see.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/dialogues.h"
#include "records/channels.h"
#include "records/geoid.h"
#include "records/report.h"

namespace korvan::testing {

// Every shared block back to its state at program start.
inline void reset_blocks() {
  close_all();
  channels = ChannelTable{};
  files_block.to_write("resetting the blocks") = {};
  report_block.to_write("resetting the blocks") = {};
  geods = GeodsBlock{};
}

inline std::string run_program(const std::string& keyboard) {
  reset_blocks();
  std::istringstream in(keyboard);
  std::ostringstream screen;
  bind(kKeyboard, &in, nullptr);
  bind(kScreen, nullptr, &screen);
  MAIN();
  bind(kKeyboard, nullptr, nullptr);
  bind(kScreen, nullptr, nullptr);
  return screen.str();
}

// How often `what` stands in `text`, overlaps counted.
inline std::size_t count_of(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

// Whether the programs were built with a sanitizer that reserves terabytes of
// address space for its shadow memory, so that no address-space limit can
// be set on them.
constexpr bool under_sanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Compares two texts line by line, trailing blanks included, and reports the
// first line that differs with its number.
inline ::testing::AssertionResult same_lines(const std::string& want, const std::string& got) {
  const auto a = lines_of(want);
  const auto b = lines_of(got);
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string x = i < a.size() ? a[i] : "<no line>";
    const std::string y = i < b.size() ? b[i] : "<no line>";
    if (x != y) {
      return ::testing::AssertionFailure()
             << "line " << i + 1 << " differs\n  want: [" << x << "]\n  got:  [" << y << "]";
    }
  }
  if (want != got) return ::testing::AssertionFailure() << "the texts differ in their line ends";
  return ::testing::AssertionSuccess();
}

}  // namespace korvan::testing
