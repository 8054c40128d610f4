#include "batch/record_runs.h"

#include <sched.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "records/channels.h"
#include "records/deferred.h"
#include "records/field_records.h"
#include "records/geoid.h"
#include "records/interruptions.h"

namespace korvan {

namespace {

// Runs in flight per thread that converts: one being worked on, one waiting.
constexpr std::size_t kRunsPerWorker = 2;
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
// The second pass: the runs in flight hold about 384 KiB, whatever their
// effects write (a listing of three zones, four times its input).
constexpr RunLimits kConversionRuns{384 * 1024, 8 * 1024, 64 * 1024};
// The first pass keeps only the few records it gathers, and reads a block at once.
constexpr RunLimits kGatherRuns{0, kLinesBlock, kLinesBlock};

// Bytes of the input file for the next run, of `runs` in flight, when the
// last run done had `lines` bytes of lines (at least one line, and a piece
// of a few blocks at most) and its effects `kept` bytes.
std::size_t run_bytes(const RunLimits& limits, std::size_t runs, std::size_t lines,
                      std::size_t kept) {
  const std::size_t share = limits.in_flight / runs;
  return std::clamp(share * lines / (lines + kept), limits.least, limits.most);
}
// The processors this process may run on (its affinity mask, as taskset sets
// it), which may be fewer than the machine has.
int processors_allowed() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed);
  return static_cast<int>(std::thread::hardware_concurrency());
}

// Whether a run on `threads` threads leaves processors to spare for the
// threads that read the input and write the files for the program thread.
// Where it leaves none, those threads would only take turns with the ones
// that convert, and the program thread reads and writes itself.
bool processors_to_spare(int threads) {
  return processors_allowed() > threads;
}

constexpr int kMostThreads = 64;
constexpr int kMostThreadsByDefault = 5;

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
  ReadAhead lines;
  std::string record;        // a record made apart from its line, its room kept from run to run
  std::size_t stations = 0;  // second pass: records among them that are stations
  DeferredEffects effects;   // second pass: what converting them does
  std::vector<GeoidEntry> found;   // first pass: the records with the code looked for, read
  int long_records = 0;            // first pass: records with more than blanks past column 80
  bool stops = false;  // a record asked the run to stop after it
  std::exception_ptr failure;
  bool done = false;
};

using Job = std::function<void(Run&)>;

// Converts the records of a run; on a worker their effects are kept.
void convert_run(Run& run, const RecordConversion& convert, std::string_view station_code) {
  try {
    LineCursor lines(run.lines);
    RecordText record;
    while (!run.stops && next_record(lines, run.record, record)) {
      const bool station = has_code(record, station_code);
      if (station) ++run.stations;
      run.stops = !convert(record, station);
    }
  } catch (...) {
    run.failure = std::current_exception();
  }
}

// The records of a run with `code`, read as geoid records, and the count of
// its long records. Only a record with the code is copied; the rest are
// tested where they lie.
void gather_run(Run& run, std::string_view code) {
  try {
    LineCursor lines(run.lines);
    std::string_view line;
    bool has = false;
    while (lines.next(line)) {
      if (take_record_with_code(line, lines.rest_blank(), code, run.record, has)) {
        ++run.long_records;
      }
      if (has) run.found.push_back(read_geoid(run.record));
    }
  } catch (...) {
    run.failure = std::current_exception();
  }
}

// `run` made ready to be filled again.
void empty_run(Run& run) {
  run.stations = 0;
  run.effects.clear();
  run.found.clear();
  run.long_records = 0;
  run.stops = false;
  run.failure = nullptr;
  run.done = false;
}

// The next `bytes` of lines of the input file into `run`; false when there are none.
bool read_run(Run& run, std::size_t bytes) {
  empty_run(run);
  return read_lines(kInput, run.lines, bytes);
}

// Reads the pieces of the input file ahead, on a thread of its own, while
// the program thread hands out and finishes the runs: the system's copy of
// the file's bytes then costs it nothing, and a piece read is handed over by
// a swap. Only this thread reads the input channel while it runs; the
// program thread touches the channel again once it has ended, which its
// destructor waits for.
class Reader {
 public:
  // At most kPieces pieces read ahead, each of about `bytes` bytes of the
  // file, or as next last asked for.
  explicit Reader(std::size_t bytes) : bytes_(bytes), free_(kPieces), thread_([this] { run(); }) {}
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader() {
    {
      const std::lock_guard lock(mutex_);
      closing_ = true;
    }
    room_.notify_one();
    thread_.join();
  }

  // The next piece of whole lines into `piece`, whose room the reader takes
  // for a later piece; false at the end of the file. A failure of the read
  // is thrown here. Pieces of about `bytes` bytes are read from now on.
  bool next(ReadAhead& piece, std::size_t bytes) {
    bool wake = false;
    {
      std::unique_lock lock(mutex_);
      bytes_ = bytes;
      read_.wait(lock, [this] { return !ready_.empty() || ended_; });
      if (ready_.empty()) {
        if (failure_) std::rethrow_exception(failure_);
        return false;
      }
      std::swap(piece, ready_.front());
      free_.push_back(std::move(ready_.front()));
      ready_.pop_front();
      // The reader is woken once half the pieces are free: a wake for each
      // would cost this thread more than the read it saves.
      wake = free_.size() == kPieces / 2 || ready_.empty();
    }
    if (wake) room_.notify_one();
    return true;
  }

 private:
  static constexpr std::size_t kPieces = 8;

  void run() {
    std::unique_lock lock(mutex_);
    while (true) {
      room_.wait(lock, [this] { return closing_ || !free_.empty(); });
      if (closing_) return;
      ReadAhead piece = std::move(free_.back());
      free_.pop_back();
      const std::size_t bytes = bytes_;
      lock.unlock();
      bool more = false;
      std::exception_ptr failure;
      try {
        more = read_lines(kInput, piece, bytes);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      if (more) {
        ready_.push_back(std::move(piece));
      } else {
        ended_ = true;
        failure_ = failure;
      }
      read_.notify_one();
      if (!more) return;
    }
  }

  std::mutex mutex_;
  std::condition_variable room_;  // for a free piece, or the end
  std::condition_variable read_;  // for a piece read, or the end of the file
  std::size_t bytes_;
  std::deque<ReadAhead> ready_;  // read, in file order
  std::vector<ReadAhead> free_;  // handed back, to be read into
  bool ended_ = false;
  bool closing_ = false;
  std::exception_ptr failure_;
  std::thread thread_;  // last: started once the rest is there
};

// Worker threads that work on the runs handed to them, each as soon as one
// is free; the thread that hands them over helps while it waits.
class Workers {
 public:
  // As many as the system lets start, up to `count`: a limit on the number
  // of processes (RLIMIT_NPROC) may allow none.
  Workers(int count, Job job) : job_(std::move(job)) {
    try {
      for (int i = 0; i < count; ++i) threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
    }
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  ~Workers() {
    {
      const std::lock_guard lock(mutex_);
      closing_ = true;
    }
    waiting_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  std::size_t count() const { return threads_.size(); }

  void hand_over(Run& run) {
    {
      const std::lock_guard lock(mutex_);
      queue_.push_back(&run);
    }
    waiting_.notify_one();
  }

  void wait_for(const Run& run) {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&run] { return run.done; });
  }

  // Until `run` is done, the calling thread works on the runs no worker has
  // taken yet, as a worker does, and waits only when there are none: it
  // sleeps and is woken far less often, and with as many threads as
  // processors none waits for a processor.
  void help_until_done(const Run& run) {
    std::unique_lock lock(mutex_);
    while (!run.done) {
      if (queue_.empty()) {
        finished_.wait(lock);
        continue;
      }
      Run* other = queue_.front();
      queue_.pop_front();
      lock.unlock();
      work_on(*other);
      lock.lock();
    }
  }

 private:
  void work() {
    while (true) {
      Run* run = nullptr;
      {
        std::unique_lock lock(mutex_);
        waiting_.wait(lock, [this] { return closing_ || !queue_.empty(); });
        if (queue_.empty()) return;  // closing, nothing left
        run = queue_.front();
        queue_.pop_front();
      }
      work_on(*run);
    }
  }

  void work_on(Run& run) {
    // What the job does to the files, the screen and the listing is kept,
    // to be made by the program's thread in file order; whatever cannot be
    // kept stops the program (only_on_program_thread), on whichever thread.
    deferred = &run.effects;
    job_(run);
    deferred = nullptr;
    {
      const std::lock_guard lock(mutex_);
      run.done = true;
    }
    finished_.notify_all();
  }

  const Job job_;
  std::mutex mutex_;
  std::condition_variable waiting_;   // for a run to work on, or the end
  std::condition_variable finished_;  // for a run to be done
  std::deque<Run*> queue_;
  bool closing_ = false;
  std::vector<std::thread> threads_;  // last: joined before the rest goes
};

// The workers allocate little but the room of the runs they are handed,
// which goes from thread to thread: glibc's malloc would give each thread an
// arena of its own, each keeping what runs once held there. One arena for
// all keeps the memory to what the runs in flight hold.
void one_memory_arena() {
#if defined(__GLIBC__)
  ::mallopt(M_ARENA_MAX, 1);
#endif
}

// Runs of the input file, of run_bytes(threads) bytes each, each worked on
// by `job` on a worker or on this thread as it waits, and then taken by
// `finish` on this thread, in file order, until the end of the file or a
// `finish` that returns false. False when no worker could start.
bool in_runs(int threads, const RunLimits& limits, const Job& job,
             const std::function<bool(Run&)>& finish) {
  // The runs in flight, oldest first, and the runs done with, to be filled
  // again. Declared before the workers, so that on any exception the workers
  // are joined before the runs they may still use go.
  std::deque<std::unique_ptr<Run>> runs;
  std::vector<std::unique_ptr<Run>> spare;
  one_memory_arena();
  Workers workers(threads - 1, job);  // and this thread
  if (workers.count() == 0) return false;
  // Whatever ends the loop (a finish that stops, or throws), the runs still
  // in flight are waited for before they go: the later ones are dropped.
  struct WaitForAll {
    Workers& workers;
    const std::deque<std::unique_ptr<Run>>& runs;
    ~WaitForAll() {
      for (const auto& run : runs) workers.wait_for(*run);
    }
  } wait_for_all{workers, runs};
  const std::size_t most_in_flight = kRunsPerWorker * (workers.count() + 1);
  // Until a run is done, its effects are taken to write twice its lines.
  std::size_t bytes = run_bytes(limits, most_in_flight, 1, 2);
  DeferredEffects::Room room;  // for the effects of a run, as the last one done
  // Read here when there is no processor to spare or the reader's thread cannot start.
  std::optional<Reader> reader;
  try {
    if (processors_to_spare(threads)) reader.emplace(bytes);
  } catch (const std::system_error&) {
  }
  bool more = true;
  while (true) {
    while (more && runs.size() < most_in_flight) {
      std::unique_ptr<Run> run;
      if (spare.empty()) {
        run = std::make_unique<Run>();
      } else {
        run = std::move(spare.back());
        spare.pop_back();
      }
      empty_run(*run);
      more = reader ? reader->next(run->lines, bytes) : read_lines(kInput, run->lines, bytes);
      if (!more) break;
      run->effects.make_room(room);
      workers.hand_over(*run);
      runs.push_back(std::move(run));
    }
    if (runs.empty()) return true;
    Run& oldest = *runs.front();
    workers.help_until_done(oldest);
    if (!finish(oldest)) return true;
    bytes = run_bytes(limits, most_in_flight, oldest.lines.size(), oldest.effects.size());
    room = oldest.effects.room_for_the_like();
    spare.push_back(std::move(runs.front()));
    runs.pop_front();
  }
}

// One thread: each record converted and its effects made at once.
void convert_in_turn(const RecordConversion& convert, std::string_view station_code) {
  ReadAhead piece;
  std::string room;
  RecordText record;
  std::size_t stations = 0;
  while (read_lines(kInput, piece, kLinesBlock)) {
    LineCursor lines(piece);
    while (next_record(lines, room, record)) {
      const bool station = has_code(record, station_code);
      if (station) ++stations;
      if (!convert(record, station)) return;
      end_batch_if_interrupted(stations);
    }
  }
}

// One thread: the first pass over pieces read one after another.
int gather_in_turn(std::string_view code) {
  Run run;
  int long_records = 0;
  while (read_run(run, kLinesBlock)) {
    gather_run(run, code);
    if (run.failure) std::rethrow_exception(run.failure);
    for (const GeoidEntry& entry : run.found) add_geoid(entry);
    long_records += run.long_records;
    end_batch_if_interrupted(0);  // no station is converted in the first pass
  }
  return long_records;
}

}  // namespace

namespace {

// The thread count of conversion_threads; `tell` names a setting that is not
// used, which the first pass leaves to the second, so that it is named once.
int thread_count(bool tell) {
  const int by_default = std::clamp(processors_allowed(), 1, kMostThreadsByDefault);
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

}  // namespace

int conversion_threads() {
  return thread_count(true);
}

void end_interrupted_batch(std::size_t stations) {
  static const Layout after("('0 INTERRUPTED AFTER STATION ',A)");
  write(kScreen, after, {std::to_string(stations)});
  throw Interrupted{};
}

void convert_records(const RecordConversion& convert, std::string_view station_code) {
  const int threads = conversion_threads();
  std::size_t stations = 0;  // of the runs whose effects are made
  const auto finish = [&stations](Run& run) {
    make_effects(run.effects);
    if (run.failure) std::rethrow_exception(run.failure);
    if (run.stops) return false;
    stations += run.stations;
    // An interruption stops the run between two runs of records: every
    // station before it is written whole, the later runs are dropped.
    end_batch_if_interrupted(stations);
    return true;
  };
  const auto job = [&convert, station_code](Run& run) { convert_run(run, convert, station_code); };
  // The program thread makes the effects of every run: the files take their
  // lines on threads of their own, so that it is free for the next.
  if (threads > 1 && processors_to_spare(threads)) {
    write_behind(kListing);
    write_behind(kRecords);
  }
  if (threads == 1 || !in_runs(threads, kConversionRuns, job, finish)) {
    convert_in_turn(convert, station_code);
  }
}

int gather_geoid_records(std::string_view code) {
  const int threads = thread_count(false);
  int long_records = 0;
  const auto finish = [&long_records](Run& run) {
    if (run.failure) std::rethrow_exception(run.failure);
    for (const GeoidEntry& entry : run.found) add_geoid(entry);
    long_records += run.long_records;
    end_batch_if_interrupted(0);  // no station is converted in the first pass
    return true;
  };
  const auto job = [code](Run& run) { gather_run(run, code); };
  if (threads == 1 || !in_runs(threads, kGatherRuns, job, finish)) {
    return gather_in_turn(code);
  }
  return long_records;
}

}  // namespace korvan
