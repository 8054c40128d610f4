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

namespace {

// Lines written to one channel that follow each other, kept to be written as
// one piece: a run of stations makes thousands of writes, and a write of
// many lines costs barely more than one of a single line.
class PendingWrite {
 public:
  explicit PendingWrite(std::string_view text) : text_(text) {}

  void add(int unit, std::size_t begin, std::size_t end) {
    if (unit != unit_ || begin != end_) {
      flush();
      unit_ = unit;
      begin_ = begin;
    }
    end_ = end;
  }
  void flush() {
    if (end_ > begin_) write_lines(unit_, text_.substr(begin_, end_ - begin_));
    begin_ = end_;
  }

 private:
  std::string_view text_;
  int unit_ = -1;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace

void make_effects(const DeferredEffects& later) {
  PendingWrite pending(later.text);
  for (const DeferredEffects::Effect& e : later.effects) {
    switch (e.kind) {
      case DeferredEffects::Kind::write:
        pending.add(e.unit, e.begin, e.end);
        break;
      case DeferredEffects::Kind::new_page_if_full:
        // The page header comes after every line written before it.
        if (page_is_full(e.count)) pending.flush();
        new_page_if_full(e.count, e.header);
        break;
      case DeferredEffects::Kind::count_line:
        for (int i = 0; i < e.count; ++i) count_listing_line();
        break;
    }
  }
  pending.flush();
}

}  // namespace korvan
