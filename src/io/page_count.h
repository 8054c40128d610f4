// The count of lines on the current listing page, and the page break it
// makes: kept with the channels, since a thread that keeps its effects
// counts its lines and breaks its pages among its deferred writes.
#pragma once

#include <limits>

#include "io/deferred.h"

namespace korvan {

// Stations (forward) or lines (inverse) on the current listing page. Reset by
// the batch runs and at each page break; counted up by formgp and formpc.
// Read through `files`; written only where the effects are made, never on a
// thread that keeps them.
struct FilesBlock {
  int lines = 0;
};
inline SharedBlock<FilesBlock, not_while_keeping_effects> files_block;
inline constexpr const FilesBlock& files = files_block.read();

// One more on the line counter. Without a listing nothing resets it, so it
// stops at the largest integer instead of overflowing.
inline void count_listing_line() {
  if (DeferredEffects* later = deferred()) return later->add_count_line();
  FilesBlock& page = files_block.to_write("counting a listing line");
  if (page.lines < std::numeric_limits<int>::max()) ++page.lines;
}

// `count` more on the line counter at once, where the effects are made.
inline void count_listing_lines(int count) {
  if (count == 0) return;
  FilesBlock& page = files_block.to_write("counting listing lines");
  page.lines = std::numeric_limits<int>::max() - page.lines > count
                   ? page.lines + count
                   : std::numeric_limits<int>::max();
}

// The counter from 0, on a new page whose header is written.
inline void start_listing_page() {
  files_block.to_write("starting a listing page").lines = 0;
}

// A new page, the page header and the counter from 0, once the counter has
// passed `last_count`, the count of a full page.
inline bool page_is_full(int last_count) {
  return files.lines > last_count;
}
inline void new_page_if_full(int last_count, void (*header)()) {
  if (DeferredEffects* later = deferred()) return later->add_new_page_if_full(last_count, header);
  if (page_is_full(last_count)) {
    header();
    start_listing_page();
  }
}

}  // namespace korvan
