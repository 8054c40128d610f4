// Runs the whole program in-process on a scripted keyboard and returns the
// screen, so a test reads exactly what a user would see.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "dialogue/dialogues.h"
#include "io/channels.h"
#include "support/blocks.h"
#include "support/texts.h"

namespace korvan::testing {

// Every shared block back to its state at program start.
inline void reset_blocks() {
  close_all();
  channels = ChannelTable{};
  reset_shared_blocks();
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

}  // namespace korvan::testing
