#include "batch/record_runs.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "io/channels.h"
#include "io/deferred.h"
#include "io/interruptions.h"
#include "records/field_records.h"
#include "records/geoid.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvan {

namespace {

// Runs in flight beside one for each thread that converts: done and waiting
// to be finished, or free, so that a thread seldom waits for one.
constexpr std::size_t kSpareRuns = 2;
// How long the runs are: the runs in flight share `in_flight` bytes, their
// lines and the lines their effects write, within `least` and `most` bytes
// of the input file each. With fewer threads each run is longer, so that
// handing it over, which may wake a thread, costs little beside its
// conversion; where its effects write more, it is shorter, so that the
// memory held stays the same.
struct RunLimits {
  std::size_t in_flight;
  std::size_t least;
  std::size_t most;
};
// The second pass: the runs in flight hold about 768 KiB, whatever their
// effects write (a listing of three zones, four times its input): each run
// is as long as that leaves, up to 64 KiB of input, as each run handed over
// costs the threads a wake or two. With the pieces that wait for the
// writers, that keeps a run within 8 MB.
constexpr RunLimits kConversionRuns{768 * 1024, 8 * 1024, 64 * 1024};
// The least share of those bytes a run of the second pass is given, which
// bounds the threads that convert. A run handed over costs the thread that
// finishes it, and the one that waits for it, a lock, a wake or two, a few
// microseconds each on a virtual machine, whatever the run's length: runs
// shorter than this, as more threads share the bytes, only add hand-overs.
// Measured on 10,000,000 stations (15 processors): 6 threads, whose runs
// get 96 KiB, took 0.39 s to convert the file to /dev/null, 8 threads (77
// KiB) 0.47 s and 12 (55 KiB) 0.9 s.
constexpr std::size_t kLeastShare = 96 * 1024;
constexpr int kMostAtWork = static_cast<int>(kConversionRuns.in_flight / kLeastShare - kSpareRuns);
// The first pass keeps only the few records it gathers, and reads a block
// at once: the blocks in flight share 1 MiB, each of 32 to 128 KiB. It is
// little but its reads, and a block of 32 KiB takes a thread a few
// microseconds, no longer than handing it over: on 10,000,000 stations, 8
// threads took 0.25 s over blocks of 32 KiB, 0.05 s over blocks of 128 KiB.
// The blocks, freed after the pass, still count in the memory the second
// pass holds. The pass is then bound by the system's copy of the file's
// bytes out of its cache, about 3.5 GB/s a thread: on 10,000,000 stations 6
// threads took 0.044 s, 4 threads 0.055 s, and more threads only wait for
// one another (10: 0.055 s, 12: 0.074 s, 14: 0.108 s, blocks of 128 KiB);
// blocks of 256 KiB, twice the memory, took 0.041 s.
constexpr RunLimits kGatherRuns{1024 * 1024, kLinesBlock / 2, 2 * kLinesBlock};

// Bytes of the input file for the next run, of `runs` in flight, when the
// last run done had `lines` bytes of lines (a piece of a few blocks at most;
// none in a block past the end of the file) and its effects `kept` bytes.
std::size_t run_bytes(const RunLimits& limits, std::size_t runs, std::size_t lines,
                      std::size_t kept) {
  const std::size_t share = limits.in_flight / runs;
  const std::size_t part = lines == 0 ? share : share * lines / (lines + kept);
  return std::clamp(part, limits.least, limits.most);
}
// The processors this process may run on (its affinity mask, as taskset sets
// it), which may be fewer than the machine has.
int processors_allowed() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed);
  return static_cast<int>(std::thread::hardware_concurrency());
}

// A processor's pause in a loop that waits awake: it lets the other
// threads of its core run, and costs the bus nothing.
inline void pause() {
#if defined(__SSE2__)
  _mm_pause();
#endif
}

constexpr int kMostThreads = 64;

// The threads that work on runs when `asked` are asked for: no more than
// the processors this process may use less one, which the thread that
// writes the listing takes (two processors give two threads, which then
// write the files themselves), and no more than kMostAtWork, which keeps
// the runs long enough to be worth handing over.
int threads_at_work(int asked) {
  if (asked <= 2) return asked;
  return std::min({asked, kMostAtWork, std::max(2, processors_allowed() - 1)});
}

// The next record of a piece of whole lines, as a view of the piece where
// it can be, else made in `room`; false after the last. The columns past 80
// of a long record are counted by the first pass, which reads the whole
// file, so they are not counted here.
bool next_record(LineCursor& lines, std::string& room, RecordText& record) {
  std::string_view line;
  if (!lines.next(line)) return false;
  record = record_view(line, room);
  return true;
}

// A run of records: whole lines of the input file, which the worker cuts
// into records itself, and what working on them gave.
struct Run {
  FileBlock lines;             // whole lines (lines()), and in blocks the bytes at their seams
  std::uint64_t offset = 0;    // in blocks: where its bytes start in the file
  std::size_t span = 0;        // read at offsets: the bytes it reads, or its lines start in
  std::string record;          // a record made apart from its line, its room kept from run to run
  std::size_t stations = 0;    // records among them that are stations
  std::size_t lines_read = 0;  // second pass: records read, up to one that stops the run
  std::vector<StationFault> faults;  // second pass: stations not converted, lines from the run's
  DeferredEffects effects;           // second pass: what converting them does
  std::vector<GeoidEntry> found;     // first pass: the records with the code looked for, read
  int long_records = 0;              // first pass: records with more than blanks past column 80
  bool stops = false;                // a record asked the run to stop after it
  std::exception_ptr failure;        // of the conversion, or of the read of its lines
  std::size_t number = 0;            // its place among the runs read, in file order
};

using Job = std::function<void(Run&)>;

// The fault of the station `record` on `line`, when it has one.
void note_fault(const RecordOutcome& outcome, std::size_t line, std::string_view record,
                std::vector<StationFault>& faults) {
  if (outcome.fault == Fault::none) return;
  faults.push_back({line, station_label(record), outcome.fault, outcome.zone});
}

// Converts the records of a run, by a conversion of its own; on a worker
// their effects are kept.
void convert_run(Run& run, const ConversionMaker& make_conversion, std::string_view station_code) {
  try {
    const RecordConversion convert = make_conversion();
    LineCursor lines(run.lines.lines());
    RecordText record;
    while (!run.stops && next_record(lines, run.record, record)) {
      ++run.lines_read;
      const bool station = has_code(record, station_code);
      if (station) ++run.stations;
      const RecordOutcome outcome = convert(record, station);
      note_fault(outcome, run.lines_read, record, run.faults);
      run.stops = outcome.ends_run();
    }
  } catch (...) {
    run.failure = std::current_exception();
  }
}

// The records of whole `lines` with `code`, read as geoid records and each
// given to `take`, and the count of their long records; those with
// `station_code` are counted in `stations`. Only a record with the code is
// copied, to `room`; the rest are tested where they lie.
template <typename Take>
int gather_lines(std::string_view lines, std::string_view code, std::string_view station_code,
                 std::string& room, std::size_t& stations, Take take) {
  LineCursor cursor(lines);
  std::string_view line;
  bool has = false;
  int long_count = 0;
  while (cursor.next(line)) {
    if (take_record_with_code(line, cursor.rest_blank(), code, room, has)) ++long_count;
    if (has) {
      take(read_geoid(room));
    } else if (line_has_code(line, station_code, room)) {
      ++stations;
    }
  }
  return long_count;
}

void gather_run(Run& run, std::string_view code, std::string_view station_code) {
  try {
    run.long_records =
        gather_lines(run.lines.lines(), code, station_code, run.record, run.stations,
                     [&run](const GeoidEntry& entry) { run.found.push_back(entry); });
  } catch (...) {
    run.failure = std::current_exception();
  }
}

// `run` made ready to be filled again.
void empty_run(Run& run) {
  run.stations = 0;
  run.lines_read = 0;
  run.faults.clear();
  run.effects.clear();
  run.found.clear();
  run.long_records = 0;
  run.stops = false;
  run.failure = nullptr;
}

// The next `bytes` of lines of the input channel into `run`, all of them
// whole; false when there are none.
bool read_channel_lines(Run& run, std::size_t bytes) {
  if (!read_lines(kInput, run.lines.bytes, bytes)) return false;
  run.lines.all_lines();
  return true;
}

// read_channel_lines into `run` made empty first.
bool read_run(Run& run, std::size_t bytes) {
  empty_run(run);
  return read_channel_lines(run, bytes);
}

// Where the runs' lines come from, for runs on several threads.
class RunSource {
 public:
  virtual ~RunSource() = default;
  // One thread at a time, in file order: the next `bytes` of the file given
  // to `run`, read or placed to be read by fill; false at the end.
  virtual bool claim(Run& run, std::size_t bytes) = 0;
  // On the run's own thread: the bytes placed by claim, read.
  virtual void fill(Run& run) = 0;
};

// The input channel, read one run after another by read_lines.
class ChannelRuns : public RunSource {
 public:
  bool claim(Run& run, std::size_t bytes) override { return read_channel_lines(run, bytes); }
  void fill(Run&) override {}
};

// The input file read at offsets, each run by the thread of its run, so
// that the threads read at once instead of one after another: in blocks of
// one size (read_file_block), as a first pass, which is little but its
// reads, joins them at their seams; or in runs of whole lines
// (read_lines_at), each holding the lines that start in the bytes it
// claims, so that the runs need no joining. A run read after the end of the
// file holds nothing; the runs go on until one is read that the file ends in.
class OffsetRuns : public RunSource {
 public:
  using Read = void (*)(int fd, std::uint64_t offset, std::size_t size, FileBlock& block);
  // `block` bytes a run, or where it is 0 the bytes each run claims.
  OffsetRuns(int fd, Read read, std::size_t block = 0) : fd_(fd), read_(read), block_(block) {}
  bool claim(Run& run, std::size_t bytes) override {
    if (ended_.load(std::memory_order_relaxed)) return false;
    run.offset = next_;
    run.span = block_ != 0 ? block_ : bytes;
    next_ += run.span;
    return true;
  }
  void fill(Run& run) override {
    read_(fd_, run.offset, run.span, run.lines);
    if (run.lines.last) ended_.store(true, std::memory_order_relaxed);
  }

 private:
  const int fd_;
  const Read read_;
  const std::size_t block_;
  std::uint64_t next_ = 0;  // claimed one at a time
  std::atomic<bool> ended_{false};
};

// A descriptor of its own for reading the input file at offsets, closed
// when it goes; -1 where the input is no file opened by name and not read yet.
struct InputDescriptor {
  int fd = open_for_blocks(kInput);
  InputDescriptor() = default;
  InputDescriptor(const InputDescriptor&) = delete;
  InputDescriptor& operator=(const InputDescriptor&) = delete;
  ~InputDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

using Finish = std::function<bool(Run&)>;

// Runs of the input file, each read, worked on and finished by whichever
// thread is free, several at once. A thread reads the run it works on
// itself, so that the run's lines, and the lines its effects write, stay in
// the caches of the processor that makes them; the runs are numbered as
// they are read, in file order, and each is finished (its effects made, in
// that order) by the thread that completes the next one due: it finishes
// every later run already done, while the others go on. Only one thread
// reads the input channel at a time, and only one finishes; the finishing
// thread writes the output channels, which no reading touches.
class RunsInOrder {
 public:
  // `limits` size the runs, of which at most `most_in_flight` are read and
  // not yet finished.
  RunsInOrder(const RunLimits& limits, std::size_t most_in_flight, RunSource& source,
              const Job& job, const Finish& finish)
      : limits_(limits),
        source_(source),
        job_(job),
        finish_(finish),
        wait_awake_(processors_allowed() > static_cast<int>(most_in_flight - kSpareRuns) + 1),
        slots_(most_in_flight) {
    // Until a run is done, its effects are taken to write twice its lines.
    bytes_ = run_bytes(limits_, most_in_flight, 1, 2);
    for (std::size_t i = 0; i < most_in_flight; ++i) free_.push_back(std::make_unique<Run>());
    free_count_.store(free_.size());
  }

  // The work of one thread, until the input has ended and every run read is
  // done, or a run has stopped them.
  void work() {
    try {
      while (std::unique_ptr<Run> run = next_run()) {
        convert(*run);
        done(std::move(run));
      }
    } catch (...) {  // no memory for a run's room, say: every thread stops
      const std::lock_guard lock(order_);
      if (!failure_) failure_ = std::current_exception();
      stopped_ = true;
      freed_.notify_all();
    }
  }

  // After every thread's work: the failure that stopped the runs, thrown.
  void rethrow() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  // A free run with the next lines of the input file; null once there are
  // none or the runs have stopped.
  std::unique_ptr<Run> next_run() {
    std::unique_ptr<Run> run;
    std::size_t bytes = 0;
    DeferredEffects::Room room;
    await_free_run();
    {
      std::unique_lock lock(order_);
      freed_.wait(lock, [this] { return stopped_ || !free_.empty(); });
      if (stopped_) return nullptr;
      run = std::move(free_.back());
      free_.pop_back();
      free_count_.store(free_.size(), std::memory_order_release);
      bytes = bytes_;
      room = room_;
    }
    // Out of the lock: a run whose lines went to a file that writes behind
    // makes its room anew, and may fault in the pages for it.
    empty_run(*run);
    run->effects.make_room(room);
    if (read(*run, bytes)) return run;
    const std::lock_guard lock(order_);
    free_.push_back(std::move(run));
    free_count_.store(free_.size(), std::memory_order_release);
    freed_.notify_all();
    return nullptr;
  }

  // Waits a little, awake, for a free run before sleeping for one: a run
  // is freed every few tens of microseconds, and waking a thread that
  // sleeps costs its waker, the thread that finishes runs, about as much.
  // Only a few threads wait so at once: the next free runs are theirs, and
  // more would take the processors from the threads that work.
  void await_free_run() {
    constexpr auto kAwake = std::chrono::microseconds(50);
    constexpr int kMostAwake = 2;
    if (!wait_awake_ || free_count_.load(std::memory_order_acquire) != 0) return;
    if (awake_.fetch_add(1, std::memory_order_relaxed) < kMostAwake) {
      const auto until = std::chrono::steady_clock::now() + kAwake;
      while (free_count_.load(std::memory_order_acquire) == 0 &&
             std::chrono::steady_clock::now() < until) {
        for (int i = 0; i < 64; ++i) pause();
      }
    }
    awake_.fetch_sub(1, std::memory_order_relaxed);
  }

  // The next lines into `run`, numbered; false at the end of the file. A
  // failure of the read is the run's, told once the runs before it are
  // finished; no run is read after it.
  bool read(Run& run, std::size_t bytes) {
    {
      const std::lock_guard lock(input_);
      if (input_ended_) return false;
      try {
        if (!source_.claim(run, bytes)) {
          input_ended_ = true;
          return false;
        }
      } catch (...) {
        run.failure = std::current_exception();
        input_ended_ = true;
      }
      run.number = read_++;
    }
    if (run.failure) return true;
    try {
      source_.fill(run);
    } catch (...) {
      run.failure = std::current_exception();
      const std::lock_guard lock(input_);
      input_ended_ = true;
    }
    return true;
  }

  // Works on the run; what it does to the files, the screen and the listing
  // is kept, to be made when it is finished, in file order; whatever cannot
  // be kept stops the program (not_while_keeping_effects).
  void convert(Run& run) const {
    if (run.failure) return;
    const KeepingEffects keeping(run.effects);
    job_(run);
  }

  // The run done: finished at once when it is the next due and no other
  // thread is finishing, with every later run done already; else left for
  // the thread that finishes the one before it.
  void done(std::unique_ptr<Run> run) {
    std::unique_lock lock(order_);
    const std::size_t number = run->number;
    slots_[number % slots_.size()] = std::move(run);
    if (finishing_ || number != finished_) return;
    finishing_ = true;
    while (!stopped_) {
      std::unique_ptr<Run>& slot = slots_[finished_ % slots_.size()];
      if (!slot || slot->number != finished_) break;
      std::unique_ptr<Run> next = std::move(slot);
      lock.unlock();
      std::exception_ptr failure;
      const bool go_on = finish(*next, failure);
      lock.lock();
      if (failure && !failure_) failure_ = failure;
      bytes_ = run_bytes(limits_, slots_.size(), next->lines.bytes.size(), next->effects.size());
      room_ = next->effects.room_for_the_like();
      free_.push_back(std::move(next));
      free_count_.store(free_.size(), std::memory_order_release);
      ++finished_;
      if (!go_on) stopped_ = true;
      // One run freed takes one thread; a stop takes them all.
      if (stopped_) {
        freed_.notify_all();
      } else {
        freed_.notify_one();
      }
    }
    finishing_ = false;
  }

  // Finishes `run`: false when it stops the runs, with the failure, if any,
  // in `failure`.
  bool finish(Run& run, std::exception_ptr& failure) const {
    try {
      return finish_(run);
    } catch (...) {
      failure = std::current_exception();
      return false;
    }
  }

  const RunLimits limits_;
  RunSource& source_;
  const Job& job_;
  const Finish& finish_;

  std::mutex input_;  // the input channel and the numbering of the runs read from it
  bool input_ended_ = false;
  std::size_t read_ = 0;  // the number of the next run read

  std::mutex order_;               // the rest
  std::condition_variable freed_;  // for a free run, or the end
  std::vector<std::unique_ptr<Run>> free_;
  std::atomic<std::size_t> free_count_{0};  // free_.size(), read without the lock
  std::atomic<int> awake_{0};               // threads waiting awake for a free run
  // Only where processors are to spare for it, beside the threads that work
  // and one that writes: else a thread awake keeps one that works from its
  // processor.
  const bool wait_awake_;
  // The runs done and not finished, each at its number modulo their count:
  // at most so many are read and not finished.
  std::vector<std::unique_ptr<Run>> slots_;
  std::size_t finished_ = 0;  // the number of the next run to finish
  bool finishing_ = false;    // a thread is finishing runs
  bool stopped_ = false;      // a run has stopped the runs, or its finish failed
  std::exception_ptr failure_;
  std::size_t bytes_ = 0;       // of the input file for the next run
  DeferredEffects::Room room_;  // for the effects of the next run, as the last one finished
};

// Threads that each work on runs until there are none left.
class Workers {
 public:
  // As many as the system lets start, up to `count`: a limit on the number
  // of processes (RLIMIT_NPROC) may allow none.
  Workers(int count, RunsInOrder& runs) {
    try {
      for (int i = 0; i < count; ++i) threads_.emplace_back([&runs] { runs.work(); });
    } catch (const std::system_error&) {
    }
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  ~Workers() {
    for (std::thread& t : threads_) t.join();
  }

  std::size_t count() const { return threads_.size(); }

 private:
  std::vector<std::thread> threads_;
};

// Runs of the input file, each worked on by `job` and then taken by
// `finish`, in file order, on `threads` threads, this one among them, until
// the end of the file or a `finish` that returns false or throws, which is
// then thrown here. False when no other thread could start.
bool in_runs(int threads, const RunLimits& limits, RunSource& source, const Job& job,
             const Finish& finish) {
  RunsInOrder runs(limits, static_cast<std::size_t>(threads) + kSpareRuns, source, job, finish);
  {
    Workers workers(threads - 1, runs);
    if (workers.count() == 0) return false;
    runs.work();
  }
  runs.rethrow();
  return true;
}

// One thread: each record converted and its effects made at once.
void convert_in_turn(const ConversionMaker& make_conversion, std::string_view station_code,
                     RunTally& tally) {
  const RecordConversion convert = make_conversion();
  ByteRoom piece;
  std::string room;
  RecordText record;
  std::size_t line = 0;
  while (read_lines(kInput, piece, kLinesBlock)) {
    LineCursor lines(piece);
    while (next_record(lines, room, record)) {
      ++line;
      const bool station = has_code(record, station_code);
      if (station) ++tally.stations;
      const RecordOutcome outcome = convert(record, station);
      note_fault(outcome, line, record, tally.faults);
      if (outcome.ends_run()) return;
      end_batch_if_interrupted(tally.stations);
    }
  }
}

// One thread: the first pass over pieces read one after another.
int gather_in_turn(std::string_view code, std::string_view station_code, std::size_t& stations) {
  Run run;
  int long_count = 0;
  while (read_run(run, kLinesBlock)) {
    gather_run(run, code, station_code);
    if (run.failure) std::rethrow_exception(run.failure);
    for (const GeoidEntry& entry : run.found) add_geoid(entry);
    long_count += run.long_records;
    stations += run.stations;
    end_batch_if_interrupted(0);  // no station is converted in the first pass
  }
  return long_count;
}

}  // namespace

namespace {

// KORVAN_THREADS when it is a count from 1 to kMostThreads, else
// `by_default`; `tell` names a setting that is not used, which the first
// pass leaves to the second, so that it is named once.
int thread_count(bool tell, int by_default) {
  const char* setting = std::getenv("KORVAN_THREADS");
  if (!setting) return by_default;
  int count = 0;
  const char* end = setting + std::strlen(setting);
  const auto [ptr, error] = std::from_chars(setting, end, count);
  if (error == std::errc{} && ptr == end && count >= 1 && count <= kMostThreads) return count;
  if (tell) {
    std::fprintf(stderr, "korvan: KORVAN_THREADS=%s is not a number from 1 to %d; using %d\n",
                 setting, kMostThreads, by_default);
  }
  return by_default;
}

// The threads asked of a batch run: by default the processors this process
// may use, of which threads_at_work puts to work those that help.
int batch_thread_count(bool tell) {
  return thread_count(tell, std::clamp(processors_allowed(), 1, kMostThreads));
}

}  // namespace

int conversion_threads() {
  return thread_count(true, std::clamp(processors_allowed(), 1, kMostThreadsByDefault));
}

int batch_threads() {
  return batch_thread_count(true);
}

void end_interrupted_batch(std::size_t stations) {
  static const Layout after("('0 INTERRUPTED AFTER STATION ',A)");
  write(kScreen, after, {std::to_string(stations)});
  throw BatchInterrupted{{}, stations};
}

void convert_records(const ConversionMaker& make_conversion, std::string_view station_code,
                     RunTally& tally) {
  const int threads = threads_at_work(batch_threads());
  std::size_t lines = 0;  // of the runs whose effects are made
  const auto finish = [&tally, &lines](Run& run) {
    make_effects(run.effects);
    if (run.failure) std::rethrow_exception(run.failure);
    tally.stations += run.stations;
    for (StationFault& fault : run.faults) {
      fault.line += lines;
      tally.faults.push_back(std::move(fault));
    }
    lines += run.lines_read;
    if (run.stops) return false;
    // An interruption stops the run between two runs of records: every
    // station before it is written whole, the later runs are dropped.
    end_batch_if_interrupted(tally.stations);
    return true;
  };
  const auto job = [&make_conversion, station_code](Run& run) {
    convert_run(run, make_conversion, station_code);
  };
  // The effects of the runs are made one thread at a time: the files take
  // their lines on threads of their own, so that it is soon free again,
  // where a processor is left for them; else they would only take turns
  // with the threads that convert, and the thread that makes a run's
  // effects writes them itself.
  if (threads > 1 && processors_allowed() > threads) {
    write_behind(kListing);
    write_behind(kRecords);
  }
  // Read at offsets where the file can be, else through the channel.
  const InputDescriptor file;
  ChannelRuns channel_runs;
  OffsetRuns line_runs(file.fd, read_lines_at);
  RunSource& source = file.fd >= 0 ? static_cast<RunSource&>(line_runs) : channel_runs;
  if (threads == 1 || !in_runs(threads, kConversionRuns, source, job, finish)) {
    convert_in_turn(make_conversion, station_code, tally);
  }
}

int gather_geoid_records(std::string_view code, std::string_view station_code,
                         std::size_t& stations) {
  const int threads = threads_at_work(batch_thread_count(false));
  if (threads == 1) return gather_in_turn(code, station_code, stations);
  // Read in blocks where the file can be, else through the channel, whose
  // runs have no seams to join.
  const InputDescriptor file;
  ChannelRuns channel_runs;
  OffsetRuns block_runs(
      file.fd, read_file_block,
      run_bytes(kGatherRuns, static_cast<std::size_t>(threads) + kSpareRuns, 0, 0));
  RunSource& source = file.fd >= 0 ? static_cast<RunSource&>(block_runs) : channel_runs;
  int long_count = 0;
  BlockSeams seams;
  std::string room;
  const auto add = [](const GeoidEntry& entry) { add_geoid(entry); };
  bool ended = false;  // a block that the file ended in is finished
  const auto finish = [&](Run& run) {
    if (run.failure) std::rethrow_exception(run.failure);
    if (ended) return true;  // a block read past the end, of a file that has since grown
    long_count += gather_lines(seams.join(run.lines), code, station_code, room, stations, add);
    for (const GeoidEntry& entry : run.found) add(entry);
    long_count += run.long_records;
    stations += run.stations;
    ended = run.lines.last;
    end_batch_if_interrupted(0);  // no station is converted in the first pass
    return true;
  };
  const auto job = [code, station_code](Run& run) { gather_run(run, code, station_code); };
  if (!in_runs(threads, kGatherRuns, source, job, finish)) {
    return gather_in_turn(code, station_code, stations);
  }
  return long_count + gather_lines(seams.end(), code, station_code, room, stations, add);
}

}  // namespace korvan
