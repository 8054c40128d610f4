#include "io/deferred.h"

#include <memory>
#include <string_view>

#include "io/channels.h"
#include "io/page_count.h"

namespace korvan {

char* DeferredEffects::line_room(int unit, std::size_t size) {
  return text[static_cast<std::size_t>(unit)].grow(size);
}

void DeferredEffects::drop_line(int unit, std::size_t size) {
  ByteRoom& lines = text[static_cast<std::size_t>(unit)];
  lines.resize(lines.size() - size);
}

void DeferredEffects::make_header(void (*header)()) {
  header_made_for = header;
  header_lines.reset();
  DeferredEffects kept;
  {
    const KeepingEffects keeping(kept);
    header();
  }
  for (const Effect& e : kept.effects) {
    if (e.header || e.counted != 0 || (e.unit != kNoUnit && e.unit != kListing)) return;
  }
  header_lines =
      std::make_shared<const ByteRoom>(std::move(kept.text[static_cast<std::size_t>(kListing)]));
}

namespace {

// The lines of each channel that are kept but not yet written, to be
// written as one piece: a write of many lines costs barely more than one of
// a single line.
class PendingWrites {
 public:
  // The text of each channel whose file writes behind is taken from
  // `later` whole, for the file to keep until it has written it.
  explicit PendingWrites(DeferredEffects& later) : later_(later) {
    for (std::size_t unit = 0; unit < DeferredEffects::kUnits; ++unit) {
      ByteRoom& text = later.text[unit];
      if (text.empty() || !writes_behind(static_cast<int>(unit))) continue;
      later.given[unit] = text.size();
      given_[unit] = std::make_shared<const ByteRoom>(std::move(text));
      text = ByteRoom();
    }
  }

  void add(int unit, std::size_t end) { upto_[static_cast<std::size_t>(unit)] = end; }

  void flush() {
    for (std::size_t unit = 0; unit < DeferredEffects::kUnits; ++unit) {
      if (upto_[unit] == done_[unit]) continue;
      const std::size_t size = upto_[unit] - done_[unit];
      if (given_[unit]) {
        write_owned_lines(static_cast<int>(unit), given_[unit],
                          std::string_view(*given_[unit]).substr(done_[unit], size));
      } else {
        write_lines(static_cast<int>(unit),
                    std::string_view(later_.text[unit]).substr(done_[unit], size));
      }
      done_[unit] = upto_[unit];
    }
  }

 private:
  const DeferredEffects& later_;
  std::array<std::shared_ptr<const ByteRoom>, DeferredEffects::kUnits> given_;
  std::array<std::size_t, DeferredEffects::kUnits> done_{};  // written
  std::array<std::size_t, DeferredEffects::kUnits> upto_{};  // kept
};

}  // namespace

void make_effects(DeferredEffects& later) {
  PendingWrites pending(later);
  for (const DeferredEffects::Effect& e : later.effects) {
    if (e.header && page_is_full(e.last_count)) {
      // The page header comes after every line written before it.
      pending.flush();
      if (e.header == later.header_made_for && later.header_lines) {
        write_owned_lines(kListing, later.header_lines, *later.header_lines);
        start_listing_page();
      } else {
        new_page_if_full(e.last_count, e.header);
      }
    }
    if (e.unit != DeferredEffects::kNoUnit) pending.add(e.unit, e.end);
    count_listing_lines(e.counted);
  }
  pending.flush();
}

}  // namespace korvan
