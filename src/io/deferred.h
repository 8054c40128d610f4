// Deferred effects: what converting a batch record does to the files, the
// screen and the listing's page count, kept in order instead of done at once.
// A record can so be converted on another thread, and its effects made later,
// in the order of the file, by the thread that runs the batch.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "io/byte_room.h"
#include "io/owned_bytes.h"
#include "projections/shared_blocks.h"

namespace korvan {

struct DeferredEffects {
  // A page step, a write and lines counted, each there or not, made in that
  // order. The count of listing lines matters only to the page steps, and a
  // file only to the writes on its own channel: so an effect takes every
  // write on one channel and every line counted after it up to the next page
  // step or write elsewhere, and a station's page step, line and count are
  // one effect.
  struct Effect {
    void (*header)() = nullptr;  // a page step: the page header; none without
    int last_count = 0;          // a page step: the count a full page has passed
    int unit = kNoUnit;          // a write: the channel; kNoUnit without
    std::size_t end = 0;         // a write: its lines end at text[unit][end]
    int counted = 0;             // lines counted after the step and the write
  };
  static constexpr int kNoUnit = -1;

  // The channels of the table, 0 to 6.
  static constexpr std::size_t kUnits = 7;

  // The lines of every write, one text for each channel: the files do not
  // depend on the order of writes to different channels, so the lines of
  // one channel go out together, in as few pieces as its page headers allow.
  std::array<ByteRoom, kUnits> text;
  std::vector<Effect> effects;
  // The bytes of text[unit] given to a file that writes behind by
  // make_effects, which takes the text away whole.
  std::array<std::size_t, kUnits> given{};
  // The pieces make_effects hands to each such file, their room kept from
  // run to run.
  std::array<std::vector<OwnedBytes>, kUnits> pieces;

  // A write of the lines that have been appended to text[unit] since the
  // write before. Writes on one channel that follow each other are one
  // effect, and so is a page step with the write after it: a run of records
  // makes thousands of writes, and the thread that makes them spends its
  // time on each effect.
  void add_write(int unit) {
    const std::size_t end = text[static_cast<std::size_t>(unit)].size();
    if (!effects.empty()) {
      Effect& last = effects.back();
      if (last.unit == unit || last.unit == kNoUnit) {
        last.unit = unit;
        last.end = end;
        return;
      }
    }
    effects.push_back({nullptr, 0, unit, end, 0});
  }
  // Room for a line of `size` bytes at the end of text[unit], made there in
  // place, then kept by add_write or given back by drop_line. Out of line:
  // the thread that writes the files at once asks only whether to defer.
  char* line_room(int unit, std::size_t size);
  void drop_line(int unit, std::size_t size);
  void add_new_page_if_full(int last_count, void (*header)()) {
    if (header != header_made_for) make_header(header);
    effects.push_back({header, last_count, kNoUnit, 0, 0});
  }
  // The lines of the page header `header_made_for` writes, made here, on
  // the thread that keeps the effects, once a run: a header writes the same
  // lines on every page of a run, and the thread that makes the effects
  // then writes them as they stand. Empty for a header that does more than
  // write listing lines, which is then called there. Shared, so that a file
  // that writes behind writes them where they lie.
  void (*header_made_for)() = nullptr;
  std::shared_ptr<const ByteRoom> header_lines;
  void make_header(void (*header)());
  // A line counted goes with the effect before, if any: no page step comes
  // between them.
  void add_count_line() {
    if (effects.empty()) effects.push_back({});
    ++effects.back().counted;
  }
  // What a run of records like the one kept may take: as much and a quarter.
  struct Room {
    std::array<std::size_t, kUnits> text{};
    std::size_t effects = 0;
  };
  Room room_for_the_like() const {
    Room room;
    for (std::size_t unit = 0; unit < kUnits; ++unit) {
      const std::size_t kept = text[unit].size() + given[unit];
      room.text[unit] = kept + kept / 4;
    }
    room.effects = effects.size() + effects.size() / 4;
    return room;
  }
  // Makes the room on the calling thread: a thread that keeps effects then
  // seldom makes room itself, which would spread the memory over the
  // allocator's arenas of every thread.
  void make_room(const Room& room) {
    for (std::size_t unit = 0; unit < kUnits; ++unit) text[unit].reserve(room.text[unit]);
    effects.reserve(room.effects);
  }

  // The bytes kept: the lines and the effects.
  std::size_t size() const {
    std::size_t bytes = effects.size() * sizeof(Effect);
    for (const ByteRoom& lines : text) bytes += lines.size();
    for (const std::size_t lines : given) bytes += lines;
    return bytes;
  }
  void clear() {
    for (ByteRoom& lines : text) lines.clear();
    for (std::vector<OwnedBytes>& handed : pieces) handed.clear();
    effects.clear();
    given = {};
    header_made_for = nullptr;
    header_lines.reset();
  }
};

// Keeps the effects of the current thread in `later` for as long as it
// lives, and marks the thread as one that converts records: the one way the
// deferral is switched on, so that it is switched off however the scope ends,
// an exception too.
class KeepingEffects {
 public:
  explicit KeepingEffects(DeferredEffects& later) : outer_(current_) { current_ = &later; }
  ~KeepingEffects() { current_ = outer_; }
  KeepingEffects(const KeepingEffects&) = delete;
  KeepingEffects& operator=(const KeepingEffects&) = delete;

  static DeferredEffects* current() { return current_; }

 private:
  ConversionThread::Scope converting_;
  DeferredEffects* outer_;
  static inline thread_local DeferredEffects* current_ = nullptr;
};

// Where the effects of the current thread are kept; null (as on a thread
// that reads the input or makes the kept effects of a batch run) when they
// are made at once.
inline DeferredEffects* deferred() {
  return KeepingEffects::current();
}

// The guard at the start of every operation that cannot be kept: a thread
// that keeps effects, as it converts records, stops here.
inline void not_while_keeping_effects(const char* operation) {
  if (deferred() != nullptr) forbidden_on_conversion_thread(operation);
}

// Makes the effects in their order, on the current thread. The text of a
// channel whose file writes behind is given to the file whole, so that its
// lines are written where they lie: `later` is left without it.
void make_effects(DeferredEffects& later);

}  // namespace korvan
