// The state that the pages of a listing share.
#pragma once

#include <limits>
#include <string>

#include "records/deferred.h"

namespace korvan {

// Stations (forward) or lines (inverse) on the current listing page. Reset by
// the batch runs and at each page break; counted up by formgp and formpc.
struct FilesBlock {
  int lines = 0;
};
inline FilesBlock files;

// One more on the line counter. Without a listing nothing resets it, so it
// stops at the largest integer instead of overflowing.
inline void count_listing_line() {
  if (DeferredEffects* later = deferred) return later->add_count_line();
  if (files.lines < std::numeric_limits<int>::max()) ++files.lines;
}

// A new page, the page header and the counter from 0, once the counter has
// passed `last_count`, the count of a full page.
inline bool page_is_full(int last_count) {
  return files.lines > last_count;
}
inline void new_page_if_full(int last_count, void (*header)()) {
  if (DeferredEffects* later = deferred) return later->add_new_page_if_full(last_count, header);
  if (page_is_full(last_count)) {
    header();
    files.lines = 0;
  }
}

// Listing kind (1 preliminary, 2 final, else neither) and project number.
// Written by the batch runs; read by the page headers hdgp and hdpc.
struct ReportBlock {
  int iprint = 0;
  std::string title = std::string(8, ' ');
};
inline ReportBlock report;

}  // namespace korvan
