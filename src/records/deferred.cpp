#include "records/deferred.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "records/channels.h"
#include "records/report.h"

namespace korvan {

void forbidden_on_conversion_thread(const char* operation) {
  std::fprintf(stderr, "korvan: internal error: %s on a thread that converts records\n", operation);
  std::fflush(stderr);
  std::abort();
}

void make_effects(const DeferredEffects& later) {
  const std::string_view text(later.text);
  for (const DeferredEffects::Effect& e : later.effects) {
    switch (e.kind) {
      case DeferredEffects::Kind::write:
        write_lines(e.unit, text.substr(e.begin, e.end - e.begin));
        break;
      case DeferredEffects::Kind::new_page_if_full:
        new_page_if_full(e.last_count, e.header);
        break;
      case DeferredEffects::Kind::count_line:
        count_listing_line();
        break;
    }
  }
}

}  // namespace korvan
