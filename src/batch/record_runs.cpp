#include "batch/record_runs.h"

#include <sched.h>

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
#include <system_error>
#include <thread>
#include <vector>

#include "records/channels.h"
#include "records/deferred.h"
#include "records/field_records.h"
#include "records/interruptions.h"

namespace korvan {

namespace {

// Bytes of the input file per run: about 250 records, enough that handing a
// run over costs little beside its conversion, few enough that the runs in
// flight and their effects keep the memory small.
constexpr std::size_t kRunBytes = 20 * 1024;
// Runs in flight per worker: one being converted, one waiting.
constexpr std::size_t kRunsPerWorker = 2;
constexpr int kMostThreads = 64;
constexpr int kMostThreadsByDefault = 4;

// The next record of a piece of whole lines; false after the last. The
// columns past 80 of a long record are counted by the first pass, which
// reads the whole file, so they are not counted here.
bool next_record(LineCursor& lines, std::string& record) {
  std::string_view line;
  if (!lines.next(line)) return false;
  take_record(line, lines.rest_blank(), record);
  return true;
}

// A run of records: whole lines of the input file, which the worker that
// converts them cuts into records itself, and what converting them does.
struct Run {
  ReadAhead lines;
  std::string record;        // the record being converted, its room kept from run to run
  std::size_t stations = 0;  // records among them that are stations of the run
  DeferredEffects effects;
  bool stops = false;  // a record asked the run to stop after it
  std::exception_ptr failure;
  bool done = false;
};

// Converts the records of a run on the calling thread, keeping their effects.
void convert_run(Run& run, const std::function<bool(std::string&)>& convert,
                 std::string_view station_code) {
  DeferredEffects* const before = deferred;
  deferred = &run.effects;
  try {
    LineCursor lines(run.lines);
    while (!run.stops && next_record(lines, run.record)) {
      if (has_code(run.record, station_code)) ++run.stations;
      run.stops = !convert(run.record);
    }
  } catch (...) {
    run.failure = std::current_exception();
  }
  deferred = before;
}

// The next lines of the input file into `run`; false when there are none.
bool read_run(Run& run) {
  run.stations = 0;
  run.effects.clear();
  run.stops = false;
  run.failure = nullptr;
  run.done = false;
  return read_lines(kInput, run.lines, kRunBytes);
}

// Worker threads that convert the runs handed to them, each as soon as one
// is free.
class Workers {
 public:
  // As many as the system lets start, up to `count`: a limit on the number
  // of processes (RLIMIT_NPROC) may allow none.
  Workers(int count, const std::function<bool(std::string&)>& convert,
          std::string_view station_code)
      : convert_(convert), station_code_(station_code) {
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
      convert_run(*run, convert_, station_code_);
      {
        const std::lock_guard lock(mutex_);
        run->done = true;
      }
      finished_.notify_all();
    }
  }

  const std::function<bool(std::string&)>& convert_;
  const std::string_view station_code_;
  std::mutex mutex_;
  std::condition_variable waiting_;   // for a run to convert, or the end
  std::condition_variable finished_;  // for a run to be done
  std::deque<Run*> queue_;
  bool closing_ = false;
  std::vector<std::thread> threads_;  // last: joined before the rest goes
};

// One thread: each record converted and its effects made at once.
void convert_in_turn(const std::function<bool(std::string&)>& convert,
                     std::string_view station_code) {
  ReadAhead piece;
  std::string record;
  std::size_t stations = 0;
  while (read_lines(kInput, piece, kLinesBlock)) {
    LineCursor lines(piece);
    while (next_record(lines, record)) {
      if (has_code(record, station_code)) ++stations;
      if (!convert(record)) return;
      end_batch_if_interrupted(stations);
    }
  }
}

}  // namespace

namespace {

// The processors this process may run on (its affinity mask, as taskset sets
// it), which may be fewer than the machine has.
int processors_allowed() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed);
  return static_cast<int>(std::thread::hardware_concurrency());
}

}  // namespace

int conversion_threads() {
  const int by_default = std::clamp(processors_allowed(), 1, kMostThreadsByDefault);
  const char* setting = std::getenv("KORVAN_THREADS");
  if (!setting) return by_default;
  int count = 0;
  const char* end = setting + std::strlen(setting);
  const auto [ptr, error] = std::from_chars(setting, end, count);
  if (error == std::errc{} && ptr == end && count >= 1 && count <= kMostThreads) return count;
  std::fprintf(stderr, "korvan: KORVAN_THREADS=%s is not a number from 1 to %d; using %d\n",
               setting, kMostThreads, by_default);
  return by_default;
}

void end_interrupted_batch(std::size_t stations) {
  static const Layout after("('0 INTERRUPTED AFTER STATION ',A)");
  write(kScreen, after, {std::to_string(stations)});
  throw Interrupted{};
}

void convert_records(const std::function<bool(std::string&)>& convert,
                     std::string_view station_code) {
  const int threads = conversion_threads();
  if (threads == 1) return convert_in_turn(convert, station_code);
  // The runs in flight, oldest first, and the runs done with, to be filled
  // again. Declared before the workers, so that on any exception the workers
  // are joined before the runs they may still use go.
  std::deque<std::unique_ptr<Run>> runs;
  std::vector<std::unique_ptr<Run>> spare;
  Workers workers(threads, convert, station_code);
  if (workers.count() == 0) return convert_in_turn(convert, station_code);
  const std::size_t most_in_flight = kRunsPerWorker * workers.count();
  bool more = true;
  std::size_t stations = 0;  // of the runs whose effects are made
  while (true) {
    while (more && runs.size() < most_in_flight) {
      std::unique_ptr<Run> run;
      if (spare.empty()) {
        run = std::make_unique<Run>();
      } else {
        run = std::move(spare.back());
        spare.pop_back();
      }
      more = read_run(*run);
      if (!more) break;
      workers.hand_over(*run);
      runs.push_back(std::move(run));
    }
    if (runs.empty()) return;
    Run& oldest = *runs.front();
    workers.wait_for(oldest);
    make_effects(oldest.effects);
    if (oldest.failure) {
      for (const auto& run : runs) workers.wait_for(*run);
      std::rethrow_exception(oldest.failure);
    }
    if (oldest.stops) {
      for (const auto& run : runs) workers.wait_for(*run);  // the later runs are dropped
      return;
    }
    stations += oldest.stations;
    spare.push_back(std::move(runs.front()));
    runs.pop_front();
    // An interruption stops the run between two runs of records: every
    // station before it is written whole, the later runs are dropped.
    end_batch_if_interrupted(stations);
  }
}

}  // namespace korvan
