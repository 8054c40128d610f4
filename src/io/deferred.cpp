#include "io/deferred.h"

#include <memory>
#include <string_view>
#include <vector>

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
// a single line. A channel whose file writes behind takes the run's pieces
// of it, its lines between page headers and the headers, all at once, in
// one hand-over to its writer: the thread that makes the effects, the one
// part of a batch run that is not shared, then hands over each run once
// instead of each page twice.
class PendingWrites {
 public:
  // The text of each channel whose file writes behind is taken from
  // `later` whole, for the file to keep until it has written it.
  explicit PendingWrites(DeferredEffects& later) : later_(later), pieces_(later.pieces) {
    for (std::size_t unit = 0; unit < DeferredEffects::kUnits; ++unit) {
      behind_[unit] = writes_behind(static_cast<int>(unit));
      ByteRoom& text = later.text[unit];
      if (text.empty() || !behind_[unit]) continue;
      later.given[unit] = text.size();
      given_[unit] = std::make_shared<const ByteRoom>(std::move(text));
      text = ByteRoom();
    }
  }

  void add(int unit, std::size_t end) { upto_[static_cast<std::size_t>(unit)] = end; }

  // The lines kept so far on each channel, written or, where the file
  // writes behind, put among the pieces it is to take.
  void flush() {
    for (std::size_t unit = 0; unit < DeferredEffects::kUnits; ++unit) {
      if (upto_[unit] == done_[unit]) continue;
      const std::size_t size = upto_[unit] - done_[unit];
      if (given_[unit]) {
        pieces_[unit].push_back(
            {std::string_view(*given_[unit]).substr(done_[unit], size), nullptr});
      } else {
        write_lines(static_cast<int>(unit),
                    std::string_view(later_.text[unit]).substr(done_[unit], size));
      }
      done_[unit] = upto_[unit];
    }
  }

  // A page header whose lines were made once for the run, after the lines
  // kept before it.
  void add_header() {
    flush();
    const ByteRoom& lines = *later_.header_lines;
    if (behind_[kListing]) {
      pieces_[kListing].push_back({lines, nullptr});
      header_used_ = true;
    } else {
      write_lines(kListing, lines);
    }
  }

  // Every piece put by, handed to its file, each file's owners after its
  // pieces: before a write made here directly, and at the end.
  void hand_over() {
    flush();
    for (std::size_t unit = 0; unit < DeferredEffects::kUnits; ++unit) {
      std::vector<OwnedBytes>& pieces = pieces_[unit];
      if (pieces.empty()) continue;
      pieces.push_back({{}, given_[unit]});
      if (unit == kListing && header_used_) pieces.push_back({{}, later_.header_lines});
      write_owned_pieces(static_cast<int>(unit), pieces);
      pieces.clear();
    }
    header_used_ = false;
  }

 private:
  const DeferredEffects& later_;
  std::array<std::vector<OwnedBytes>, DeferredEffects::kUnits>& pieces_;
  std::array<bool, DeferredEffects::kUnits> behind_{};
  std::array<std::shared_ptr<const ByteRoom>, DeferredEffects::kUnits> given_;
  std::array<std::size_t, DeferredEffects::kUnits> done_{};  // written or put by
  std::array<std::size_t, DeferredEffects::kUnits> upto_{};  // kept
  bool header_used_ = false;  // the run's header lines are among the listing's pieces
};

}  // namespace

void make_effects(DeferredEffects& later) {
  PendingWrites pending(later);
  for (const DeferredEffects::Effect& e : later.effects) {
    if (e.header && page_is_full(e.last_count)) {
      // The page header comes after every line written before it.
      if (e.header == later.header_made_for && later.header_lines) {
        pending.add_header();
        start_listing_page();
      } else {
        pending.hand_over();
        new_page_if_full(e.last_count, e.header);
      }
    }
    if (e.unit != DeferredEffects::kNoUnit) pending.add(e.unit, e.end);
    count_listing_lines(e.counted);
  }
  pending.hand_over();
}

}  // namespace korvan
