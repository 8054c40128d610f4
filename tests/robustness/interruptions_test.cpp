// Signals sent to the real program at chosen points: SIGINT, SIGHUP and
// SIGTERM must end it as the end of the keyboard input does, with the files
// closed and the exit status 128 plus the signal; SIGKILL, which no program
// can answer, must still leave each file written over either as it was or
// whole, and each file written per station holding the stations converted.
//
// Regression: an interrupted write-over used to leave the new lines spliced
// onto the old file's tail, and an interrupted dialogue left empty files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "robustness/hostile.h"
#include "support/open_files.h"

namespace korvan::testing {
namespace {

constexpr int kSignalBase = 128;
const std::string kEnd = "0 INTERRUPTED\n0END OF PROGRAM KORVAN\n";

std::string old_records(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += record({{7, "*81*"}, {15, "OLD RECORD " + std::to_string(i)}}) + '\n';
  }
  return text;
}

// Whether `folder` can hold a file without a name, made so that a program
// killed before it closes the file leaves nothing behind. Elsewhere a
// replacement has a hidden name, which only an orderly end removes.
bool unnamed_files(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

::testing::AssertionResult nothing_left(const std::filesystem::path& folder, int signal) {
  if (signal == SIGKILL && !unnamed_files(folder)) return ::testing::AssertionSuccess();
  return nothing_hidden(folder);
}

// ---- the interactive dialogue ----------------------------------------------

const std::string kNamePrompt = "0ENTER STATION NAME:  \n";
const std::string kDialogueStart = "2\nY\nY\nPC.LST\nY\nPC.DAT\n";
const std::string kThreePoints =
    "POINT ONE\n600000.0\n1950000.0\n0405\nY\n"
    "POINT TWO\n610000.0\n1960000.0\n0405\nY\n"
    "POINT THREE\n620000.0\n1970000.0\n0405\nY\n";

struct DialogueFiles {
  std::string listing;
  std::string records;
};

// The same three points ended by the end of the keyboard input: what an
// interrupted dialogue must have kept.
DialogueFiles ended_by_end_of_input() {
  Folder f;
  const ProcessResult r = run_korvan(kDialogueStart + kThreePoints);
  EXPECT_TRUE(ended_in_order(r));
  return {f.read("PC.LST"), f.read("PC.DAT")};
}

struct DialogueCase {
  int signal;
  bool old_files;  // PC.LST and PC.DAT exist and are written over
};

TEST(Interrupted, DialogueAfterThreePoints) {
  const DialogueFiles want = ended_by_end_of_input();
  ASSERT_EQ(records_of_file(want.records), 3u);
  for (const std::string name : {"POINT ONE", "POINT TWO", "POINT THREE"}) {
    ASSERT_EQ(count_of(want.listing, name), 1u) << name;
  }
  const std::string old_listing = "1 AN OLD LISTING\n";
  const std::string old_file = old_records(5);
  const DialogueCase cases[]{{SIGINT, false}, {SIGHUP, true},   {SIGTERM, false},
                             {SIGINT, true},  {SIGKILL, false}, {SIGKILL, true}};
  ::signal(SIGPIPE, SIG_IGN);
  for (const DialogueCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "signal " << c.signal << (c.old_files ? ", written over" : ""));
    Folder f;
    if (c.old_files) {
      f.make("PC.LST", old_listing);
      f.make("PC.DAT", old_file);
      f.may_change("PC.LST");
      f.may_change("PC.DAT");
    }
    RunningKorvan korvan;
    ASSERT_TRUE(korvan.started());
    const std::string yes = c.old_files ? "Y\n" : "";
    korvan.type("2\nY\nY\nPC.LST\n" + yes + "Y\nPC.DAT\n" + yes + kThreePoints);
    // The prompt for a fourth point: the program waits at the keyboard.
    ASSERT_TRUE(korvan.wait_until([&] { return count_of(korvan.screen(), kNamePrompt) == 4; }));
    korvan.send(c.signal);
    const ProcessResult r = korvan.finish();
    ASSERT_FALSE(r.timed_out);
    EXPECT_TRUE(nothing_left(f.dir(), c.signal));
    if (c.signal == SIGKILL) {
      // Saved at each point: a new file holds all three; a file written
      // over is still the old one.
      EXPECT_EQ(r.signal, SIGKILL);
      EXPECT_EQ(f.read("PC.LST"), c.old_files ? old_listing : want.listing);
      EXPECT_EQ(f.read("PC.DAT"), c.old_files ? old_file : want.records);
      continue;
    }
    EXPECT_EQ(r.exit_status, kSignalBase + c.signal);
    EXPECT_TRUE(r.screen.ends_with(kNamePrompt + kEnd)) << r.screen.substr(r.screen.size() - 300);
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(f.read("PC.LST"), want.listing);
    EXPECT_EQ(f.read("PC.DAT"), want.records);
  }
}

// ---- a batch run writing over its output -----------------------------------

constexpr std::size_t kStations = 30000;
const std::string kBatchKeys = "2\nN\nIN.DAT\nOUT.DAT\nY\nY\nPC.LST\n1\nT\n";

std::string large_input(std::size_t stations = kStations) {
  std::string text = kHeight11 + '\n';
  text.reserve((stations + 1) * (kRecordColumns + 1));
  std::string line = kGrid1;
  for (std::size_t i = 0; i < stations; ++i) {
    std::string name = "STATION " + std::to_string(i);
    name.resize(30, ' ');
    line.replace(14, name.size(), name);
    (text += line) += '\n';
  }
  return text;
}

struct BatchFiles {
  std::string records;
  std::string listing;
};

// The station count in "0 INTERRUPTED AFTER STATION n", if the screen has it.
std::optional<std::size_t> stations_told(const std::string& screen) {
  const std::string said = "0 INTERRUPTED AFTER STATION ";
  const std::size_t at = screen.rfind(said);
  if (at == std::string::npos) return std::nullopt;
  return std::stoul(screen.substr(at + said.size()));
}

TEST(Interrupted, BatchRunWritingOver) {
  const std::string input = large_input();
  const std::string old_file = old_records(kStations + 20000);  // longer than the new file
  BatchFiles whole;
  {
    Folder f;
    f.make("IN.DAT", input);
    f.make("OUT.DAT", old_file);
    ASSERT_TRUE(ended_in_order(run_korvan(kBatchKeys + "N\nN\n")));
    whole = {f.read("OUT.DAT"), f.read("PC.LST")};
    ASSERT_EQ(count_of(whole.records, "*80*"), kStations);
  }
  ::signal(SIGPIPE, SIG_IGN);
  int midway = 0;  // runs stopped with some stations converted and some not
  // SIGTERM on one thread, where each record is converted and written in
  // turn; the others on the worker threads, where runs of records are.
  for (const int signal : {SIGINT, SIGTERM, SIGKILL}) {
    for (const double part : {0.0, 0.1, 0.5, 0.9}) {
      const std::string threads = signal == SIGTERM ? "1" : "4";
      SCOPED_TRACE(::testing::Message() << "signal " << signal << " at " << part
                                        << " of the listing, threads " << threads);
      Folder f;
      f.make("IN.DAT", input);
      f.make("OUT.DAT", old_file);
      f.may_change("OUT.DAT");
      ProcessOptions options;
      options.environment.push_back({"KORVAN_THREADS", threads});
      RunningKorvan korvan(options);
      ASSERT_TRUE(korvan.started());
      korvan.type(kBatchKeys);
      // Both files are written to temporaries, which take their names at the
      // end. The run has begun once both are open; its progress is the
      // kernel's count of the bytes written, which goes on when the
      // temporaries are gone (their sizes alone missed the end of a fast run
      // on a loaded machine, and the wait never ended), or, where the kernel
      // does not count, the sizes of the open temporaries.
      const double wanted = part * static_cast<double>(whole.listing.size() + whole.records.size());
      bool begun = false;
      const auto reached = [&] {
        const Unnamed open = open_temporaries(korvan.pid(), f.dir());
        begun = begun || open.files == 2;
        if (!begun) return false;
        if (const long long written = korvan.bytes_written(); written >= 0) {
          return static_cast<double>(written) >= wanted;
        }
        return open.files == 2 && static_cast<double>(open.bytes) >= wanted;
      };
      ASSERT_TRUE(korvan.wait_until(reached));
      korvan.send(signal);
      const ProcessResult r = korvan.finish();
      ASSERT_FALSE(r.timed_out);
      EXPECT_TRUE(f.unchanged());
      EXPECT_TRUE(nothing_left(f.dir(), signal));
      const std::string records = f.read("OUT.DAT");
      const std::string listed = f.read("PC.LST");
      EXPECT_TRUE(whole.listing.starts_with(listed));
      if (signal == SIGKILL) {
        EXPECT_EQ(r.signal, SIGKILL);
        // A new file killed midway once stood under its name, cut short.
        EXPECT_TRUE(!std::filesystem::exists(f.dir() / "PC.LST") || listed == whole.listing)
            << listed.size() << " bytes";
        EXPECT_TRUE(records == old_file || records == whole.records)
            << "the file written over is neither the old one nor the new one whole: "
            << records.size() << " bytes";
        continue;
      }
      EXPECT_EQ(r.exit_status, kSignalBase + signal);
      EXPECT_TRUE(r.screen.ends_with(kEnd));
      if (records == old_file) continue;  // stopped before any record was written
      // Whole lines of the new file only, a beginning of the whole run's,
      // holding exactly the stations the screen names.
      EXPECT_TRUE(records_well_formed(records));
      EXPECT_TRUE(listing_well_formed(listed));
      EXPECT_TRUE(whole.records.starts_with(records)) << records.size() << " bytes";
      const std::optional<std::size_t> told = stations_told(r.screen);
      if (!told) {
        EXPECT_EQ(records, whole.records) << "no station count, yet the run was not done";
        continue;
      }
      EXPECT_EQ(count_of(records, "*80*"), *told);
      if (*told > 0 && *told < kStations) ++midway;
    }
  }
  EXPECT_GT(midway, 0) << "no signal came while the records were being converted";
}

// Waits until the program has written `part` of the `whole` bytes of its
// run's files: counted by the kernel, so that a file written under another
// name until it is whole is counted too; where the kernel does not tell,
// by the size of the file `name` in `f`.
bool wait_for_part(const RunningKorvan& korvan, const Folder& f, const char* name, double part,
                   std::size_t whole) {
  const double wanted = part * static_cast<double>(whole);
  return korvan.wait_until([&] {
    if (const long long written = korvan.bytes_written(); written >= 0) {
      return static_cast<double>(written) >= wanted;
    }
    std::error_code none;
    const auto size = std::filesystem::file_size(f.dir() / name, none);
    return !none && static_cast<double>(size) >= wanted;
  });
}

// On four threads the second pass converts runs of records at once, and an
// interruption stops it between two runs: at a tenth of a large run it ends
// well before the last station, the records written ending with the
// station the screen names.
TEST(Interrupted, ThreadedRunStopsBeforeTheLastStation) {
  constexpr std::size_t kMany = 10 * kStations;
  const std::string input = large_input(kMany);
  const std::string old_file = old_records(10);
  ProcessOptions options;
  options.environment.push_back({"KORVAN_THREADS", "4"});
  std::size_t whole_files = 0;
  {
    Folder f;
    f.make("IN.DAT", input);
    f.make("OUT.DAT", old_file);
    ASSERT_TRUE(ended_in_order(run_korvan(kBatchKeys + "N\nN\n", options)));
    whole_files = f.read("PC.LST").size() + f.read("OUT.DAT").size();
  }
  ::signal(SIGPIPE, SIG_IGN);
  Folder f;
  f.make("IN.DAT", input);
  f.make("OUT.DAT", old_file);
  f.may_change("OUT.DAT");
  RunningKorvan korvan(options);
  ASSERT_TRUE(korvan.started());
  korvan.type(kBatchKeys);
  ASSERT_TRUE(wait_for_part(korvan, f, "PC.LST", 0.1, whole_files));
  korvan.send(SIGINT);
  const ProcessResult r = korvan.finish();
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, kSignalBase + SIGINT);
  EXPECT_TRUE(r.screen.ends_with(kEnd));
  const std::optional<std::size_t> told = stations_told(r.screen);
  ASSERT_TRUE(told) << "the run was not stopped: " << r.screen.substr(r.screen.size() - 300);
  EXPECT_LT(*told, kMany);
  const std::string records = f.read("OUT.DAT");
  EXPECT_TRUE(records_well_formed(records));
  EXPECT_EQ(count_of(records, "*80*"), *told);
  if (*told > 0) {
    const std::string last = records.substr(records.rfind('\n', records.size() - 2) + 1);
    EXPECT_EQ(last.substr(14, 30).find("STATION " + std::to_string(*told - 1) + " "), 0u) << last;
  }
  EXPECT_TRUE(listing_well_formed(f.read("PC.LST")));
}

// A batch started by nohup (SIGHUP ignored) is not ended by a hangup: the
// run goes on to its end, and its files are the whole run's.
TEST(Interrupted, ABatchStartedWithHangupIgnoredRunsToItsEnd) {
  const std::string input = large_input();
  ProcessOptions options;
  options.arguments = {"batch", "inverse", "IN.DAT", "-o", "OUT.DAT", "-l", "PC.LST"};
  std::string whole_records;
  std::string whole_listing;
  {
    Folder f;
    f.make("IN.DAT", input);
    const ProcessResult r = run_korvan("", options);
    ASSERT_EQ(r.exit_status, 0) << r.errors;
    whole_records = f.read("OUT.DAT");
    whole_listing = f.read("PC.LST");
  }
  options.hangup_ignored = true;
  Folder f;
  f.make("IN.DAT", input);
  RunningKorvan korvan(options);
  ASSERT_TRUE(korvan.started());
  ASSERT_TRUE(wait_for_part(korvan, f, "PC.LST", 0.1, whole_listing.size() + whole_records.size()));
  korvan.send(SIGHUP);
  const ProcessResult r = korvan.finish();
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, 0) << r.errors;
  EXPECT_EQ(r.errors.find("interrupted"), std::string::npos) << r.errors;
  EXPECT_TRUE(f.read("OUT.DAT") == whole_records) << "the records are not the whole run's";
  EXPECT_TRUE(f.read("PC.LST") == whole_listing) << "the listing is not the whole run's";
}

// korvan print stopped by SIGINT while the printer takes the listing: the
// printer gets no more, and the exit status names the signal. The printer
// is a named pipe the test reads, so the signal comes midway whatever the
// pace of the machine.
TEST(Interrupted, PrintEndsWithTheSignalsStatus) {
  Folder f;
  std::string listing;
  const std::string page = "1 A PAGE OF THE LISTING\n" + std::string(60, ' ') + "\n";
  while (listing.size() < 4'000'000) listing += page + " " + std::string(132, 'X') + "\n";
  f.make("BIG.LST", listing);
  const auto printer = f.dir() / "PRN";
  ASSERT_EQ(::mkfifo(printer.c_str(), 0600), 0);
  // Opened before the program, which opens its printer without waiting.
  const int reader = ::open(printer.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ProcessOptions options;
  options.arguments = {"print", "BIG.LST"};
  options.environment.push_back({"KORVAN_PRINTER", printer.string()});
  RunningKorvan korvan(options);
  ASSERT_TRUE(korvan.started());
  std::size_t printed = 0;
  bool sent = false;
  char chunk[65536];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (bool open = true; open && std::chrono::steady_clock::now() < deadline;) {
    pollfd ready{reader, POLLIN, 0};
    if (::poll(&ready, 1, 100) < 0 && errno != EINTR) break;
    const ssize_t n = ::read(reader, chunk, sizeof chunk);
    if (n > 0) printed += static_cast<std::size_t>(n);
    // No byte and no writer: the printer was closed (or not opened yet).
    open = n != 0 || printed == 0;
    if (!sent && printed >= 200'000) {
      korvan.send(SIGINT);
      sent = true;
    }
  }
  ::close(reader);
  const ProcessResult r = korvan.finish();
  ASSERT_FALSE(r.timed_out);
  EXPECT_TRUE(sent);
  EXPECT_EQ(r.exit_status, kSignalBase + SIGINT) << r.errors;
  EXPECT_TRUE(r.errors.ends_with("korvan: interrupted\n")) << r.errors;
  EXPECT_LT(printed, listing.size()) << "the whole listing was printed";
}

// The program stuck writing to a screen nobody reads: the first signal is
// noted, but the main flow cannot reach the point where it would end in
// order; the second ends the program at once, by the signal, and the file
// being written over is still the old one.
TEST(Interrupted, ASecondSignalEndsAtOnce) {
#if defined(__SANITIZE_THREAD__)
  // The thread sanitizer takes the signals itself and hands them on late,
  // and a signal raised again with its default action does not end the
  // program under it: what is tested here is the kernel's delivery.
  GTEST_SKIP() << "the thread sanitizer defers signals, so a second one cannot be timed";
#endif
  Folder f;
  f.make("IN.DAT", large_input());
  const std::string old_file = old_records(10);
  f.make("OUT.DAT", old_file);
  ProcessOptions options;
  options.screen_stalled = true;
  options.timeout_seconds = 30;
  ::signal(SIGPIPE, SIG_IGN);
  RunningKorvan korvan(options);
  ASSERT_TRUE(korvan.started());
  korvan.type("2\nN\nIN.DAT\nOUT.DAT\nY\nN\n1\nT\n");  // no listing: every station on the screen
  int held = -1;
  ASSERT_TRUE(korvan.wait_until([&] {
    const int before = held;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    held = korvan.screen_held();
    return held > 0 && held == before;
  }));
  korvan.send(SIGINT);
  // The second signal, sent again a few times: a program slowed by a
  // sanitizer takes its signals late, and a signal sent while the same one
  // is still pending is merged with it, as the kernel merges standard signals.
  // An ended program (a zombie until finish reaps it) ignores the rest.
  for (int again = 0; again < 10; ++again) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    korvan.send(SIGINT);
  }
  const ProcessResult r = korvan.finish();
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, SIGINT);
  EXPECT_TRUE(f.unchanged());
}

}  // namespace
}  // namespace korvan::testing
