// The commands around the filters, run as the real program: help, version,
// usage errors, the zone table, and the batch runs, whose files must be the
// dialogue's to the byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_fixture.h"
#include "cli/cli_process.h"
#include "support/open_files.h"
#include "support/program.h"

namespace korvan {
namespace {

using testing::read_file;
using testing::run_cli;
using testing::run_program;
using testing::Scratch;
using testing::batch::copy_fixtures;
using testing::batch::same_bytes;

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
  Scratch scratch;
  const auto version = run_cli({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "korvan 5.2\n");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"-h"}}) {
    const auto r = run_cli(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("Usage: korvan")) << r.out;
    for (const char* command : {"forward", "inverse", "zones", "batch", "print"}) {
      EXPECT_NE(r.out.find(command), std::string::npos) << command;
    }
    EXPECT_EQ(r.err, "");
  }
  for (const char* command : {"forward", "inverse", "zones", "batch", "print"}) {
    const auto r = run_cli({command, "--help"});
    EXPECT_EQ(r.status, 0) << command;
    EXPECT_TRUE(r.out.starts_with(std::string("Usage: korvan ") + command)) << r.out;
  }
  // Written to /dev/full, these once ended with status 0 and no word: the
  // failed write came at exit, after the status was settled.
  for (const char* args : {"--version", "--help", "zones", "zones --csv", "forward --help"}) {
    const int raw = std::system(
        ("'" KORVAN_BINARY "' " + std::string(args) + " >/dev/full 2>full.err").c_str());
    EXPECT_EQ(WEXITSTATUS(raw), 1) << args;
    EXPECT_EQ(read_file("full.err"),
              "korvan: the results could not all be written to standard output\n")
        << args;
  }
}

TEST(CommandLine, UsageErrorsExitTwoWithAHint) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
    const char* hint;
  };
  const Case cases[]{
      {{"frobnicate"}, "unknown command 'frobnicate'", "korvan --help"},
      {{"forward"}, "forward needs -z CODES (or -z auto)", "korvan forward --help"},
      {{"forward", "-z"}, "option -z needs a value", "korvan forward --help"},
      {{"forward", "-z", "0405", "--units", "yd"},
       "unknown unit 'yd' (m, us-ft or ft)",
       "korvan forward --help"},
      {{"forward", "-z", "9999"},
       "unknown zone code 9999 (korvan zones lists them)",
       "korvan forward --help"},
      {{"forward", "-z", "0405,0404,0403,0402"}, "at most 3 zones", "korvan forward --help"},
      {{"forward", "-z", "04o5"}, "not a zone code: '04o5'", "korvan forward --help"},
      {{"forward", "-z", "EPSG:4326"},
       "EPSG:4326 is not a NAD 83 state plane zone",
       "korvan forward --help"},
      {{"forward", "-z", "EPSG:2229", "--units", "m"},
       "--units differs from the unit of the EPSG code",
       "korvan forward --help"},
      {{"inverse", "-z", "auto"}, "inverse needs a zone code, not auto", "korvan inverse --help"},
      {{"zones", "--force"}, "zones takes no option --force", "korvan zones --help"},
      {{"batch", "sideways", "in.dat"},
       "batch takes forward or inverse and one input file",
       "korvan batch --help"},
      {{"batch", "forward", "in.dat", "-z", "0405", "-l", "x.lis", "--kind", "draft"},
       "--kind is preliminary or final",
       "korvan batch --help"},
      {{"print"}, "print takes one listing file", "korvan print --help"},
      // "-" made a file of that name.
      {{"batch", "forward", "in.dat", "-z", "0405", "-l", "-"},
       "batch reads and writes named files, not '-'",
       "korvan batch --help"},
      {{"batch", "inverse", "-", "-o", "x.out"},
       "batch reads and writes named files, not '-'",
       "korvan batch --help"},
      // The second value once replaced the first without a word.
      {{"forward", "-z", "0405", "--zone=0406"},
       "option --zone is given twice",
       "korvan forward --help"},
      {{"inverse", "--units", "ft", "--units", "us-ft"},
       "option --units is given twice",
       "korvan inverse --help"},
      // A foot code was refused, the listing being in metres alone.
      {{"batch", "forward", "in.dat", "-z", "EPSG:2229", "-l", "x.lis", "--units", "m"},
       "--units differs from the unit of the EPSG code",
       "korvan batch --help"},
  };
  Scratch scratch;
  for (const auto& c : cases) {
    const auto r = run_cli(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.err, std::string("korvan: ") + c.message + "\nTry '" + c.hint +
                         "' for more information.\n");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(std::filesystem::exists("-"));
}

TEST(CommandLine, EpsgCodesChooseTheZoneAndItsUnit) {
  Scratch scratch;
  const auto feet = run_cli({"forward", "-z", "EPSG:2229"}, "34.3375 -118.5\n");
  const auto same = run_cli({"forward", "-z", "0405", "--units", "us-ft"}, "34.3375 -118.5\n");
  EXPECT_EQ(feet.status, 0) << feet.err;
  EXPECT_EQ(feet.out, same.out);
  EXPECT_TRUE(feet.out.starts_with("1945580.1179 6410727.5816 0405")) << feet.out;
  const auto metres = run_cli({"forward", "-z", "EPSG:26945"}, "34.3375 -118.5\n");
  EXPECT_TRUE(metres.out.starts_with("593014.006 1953993.675 0405")) << metres.out;
}

TEST(CommandLine, ZonesListsEveryZoneWithItsEpsgCodesAndArea) {
  Scratch scratch;
  const auto r = run_cli({"zones"});
  EXPECT_EQ(r.status, 0);
  const auto lines = testing::lines_of(r.out);
  EXPECT_EQ(lines.size(), 1u + 125u);
  EXPECT_NE(r.out.find("\n0405 CA 5  NAD83 / California zone 5"), std::string::npos);
  const auto csv = run_cli({"zones", "--csv"});
  EXPECT_NE(csv.out.find("\n0405,CA 5,\"NAD83 / California zone 5\",lambert,26945,2229,-,"
                         "32.76,-121.42,35.81,-114.12\n"),
            std::string::npos);
  EXPECT_NE(csv.out.find("\n5400,GU,\"NAD83 / Guam\",transverse-mercator,-,-,-,"
                         "13.00,144.25,14.00,145.25\n"),
            std::string::npos);
  EXPECT_NE(csv.out.find("\n0201,AZ E,\"NAD83 / Arizona East\",transverse-mercator,26948,-,2222,"),
            std::string::npos);
}

// Starts the program with `args`, standard output and error to files of the
// working folder; the caller signals it and waits.
pid_t start_cli(const std::vector<std::string>& args) {
  return testing::start_in_group(args, "/dev/null", "cli.stdout", "cli.stderr",
                                 {{"KORVAN_THREADS", "1"}});
}

// A batch command stopped by SIGTERM ends as the dialogue does: the file
// written over holds the first stations of the run in whole records, never
// the old file's tail, and the exit status names the signal.
TEST(BatchCommand, ASignalEndsTheRunInOrder) {
  Scratch scratch;
  const std::string mazourka =
      "      *81* 21 MAZOURKA                      2089584601006299212970404012345B\n";
  const std::string waucoba =
      "      *81* 23 WAUCOBA                       0433217812062498144472702156789R\n";
  std::string input;
  for (int i = 0; i < 100000; ++i) input += mazourka + waucoba;
  testing::write_file("IN.DAT", input);
  const std::string old_file(input.size() + 8100, 'x');  // longer than the new file
  const auto whole = run_cli({"batch", "inverse", "IN.DAT", "-o", "WHOLE.DAT", "-l", "WHOLE.LST"});
  ASSERT_EQ(whole.status, 0) << whole.err;
  const std::string records = read_file("WHOLE.DAT");
  testing::write_file("OUT.DAT", old_file);
  const pid_t pid =
      start_cli({"batch", "inverse", "IN.DAT", "-o", "OUT.DAT", "-l", "OUT.LST", "--force", "-v"});
  ASSERT_GT(pid, 0);
  // Signalled once the files, written to temporaries, are under way.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  const auto under_way = [&] {
    return testing::open_temporaries(pid, scratch.dir()).bytes >= 100000;
  };
  while (!under_way() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(pid, SIGTERM);
  bool timed_out = false;
  const int status = testing::wait_for_group(pid, timed_out);
  ASSERT_FALSE(timed_out);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  // The screen's count, with --verbose, is the command's own last line too.
  const std::string errors = read_file("cli.stderr");
  const std::size_t at = errors.find("0 INTERRUPTED AFTER STATION ");
  ASSERT_NE(at, std::string::npos) << errors;
  const std::string count = errors.substr(at + 28, errors.find('\n', at) - at - 28);
  EXPECT_TRUE(errors.ends_with("\nkorvan: interrupted after station " + count + "\n")) << errors;
  const std::string written = read_file("OUT.DAT");
  EXPECT_NE(written, old_file) << "the stations converted before the signal were lost";
  EXPECT_LT(written.size(), records.size()) << "the run was not stopped midway";
  EXPECT_TRUE(records.starts_with(written)) << "not a beginning of the whole run's records";
  EXPECT_TRUE(written.ends_with('\n'));
}

// The lines of standard error that the command writes itself, apart from
// the dialogue's screen lines, which go there too with --verbose.
std::vector<std::string> own_lines(const std::string& err) {
  std::vector<std::string> own;
  for (const std::string& line : testing::lines_of(err)) {
    if (line.starts_with("korvan: ")) own.push_back(line);
  }
  return own;
}

// Waits until the run `pid` has written `bytes` to its temporaries in `folder`.
bool written_so_far(pid_t pid, const std::filesystem::path& folder, std::uintmax_t bytes) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (testing::open_temporaries(pid, folder).bytes < bytes) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A program started by start_cli, killed and waited for at the end of the
// test unless waited for before, so that a failed assertion leaves none running.
struct Started {
  pid_t pid;
  ~Started() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  int wait() {
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return status;
  }
};

bool hidden_files_in(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(".")) return true;
  }
  return false;
}

// New files were opened in place: a run killed midway left them cut short
// under their names, and a file another program made meanwhile was written
// into. They take their names at the end now, and only names still free.
TEST(BatchCommand, NewFilesTakeTheirNamesAtTheEndOnlyIfStillFree) {
  Scratch scratch;
  const std::string mazourka =
      "      *81* 21 MAZOURKA                      2089584601006299212970404012345B\n";
  std::string input;
  for (int i = 0; i < 200000; ++i) input += mazourka;
  testing::write_file("IN.DAT", input);
  const auto whole = run_cli({"batch", "inverse", "IN.DAT", "-o", "WHOLE.DAT"});
  ASSERT_EQ(whole.status, 0) << whole.err;

  {
    Started killed{start_cli({"batch", "inverse", "IN.DAT", "-o", "K.DAT", "-l", "K.LST"})};
    ASSERT_GT(killed.pid, 0);
    ASSERT_TRUE(written_so_far(killed.pid, scratch.dir(), 100000));
    EXPECT_FALSE(std::filesystem::exists("K.DAT")) << "a new file under its name midway";
  }  // killed with SIGKILL
  EXPECT_FALSE(std::filesystem::exists("K.DAT"));
  EXPECT_FALSE(std::filesystem::exists("K.LST"));

  Started run{start_cli({"batch", "inverse", "IN.DAT", "-o", "OUT.DAT", "-l", "OUT.LST"})};
  ASSERT_GT(run.pid, 0);
  ASSERT_TRUE(written_so_far(run.pid, scratch.dir(), 100000));
  testing::write_file("OUT.LST", "made by another program\n");
  const int status = run.wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(read_file("cli.stderr"),
            "korvan: OUT.LST was made by another program during the run; "
            "the run's file was not kept (--force writes over it)\n"
            "korvan: 200000 of 200000 stations converted\n");
  EXPECT_EQ(read_file("OUT.LST"), "made by another program\n");
  EXPECT_TRUE(read_file("OUT.DAT") == read_file("WHOLE.DAT")) << "the other output not whole";
  EXPECT_FALSE(hidden_files_in(scratch.dir()));
}

TEST(BatchCommand, ForwardListingIsTheDialoguesToTheByte) {
  Scratch scratch;
  copy_fixtures({"forward.dat"});
  run_program("1\nN\nforward.dat\ndialogue.lis\n0404,2702\n1\nGPS-1234\nN\n");
  const auto r = run_cli({"batch", "forward", "forward.dat", "-z", "0404,2702", "-l", "cli.lis",
                          "--kind", "preliminary", "--project", "GPS-1234"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(same_bytes(read_file("dialogue.lis"), read_file("cli.lis")));
  EXPECT_FALSE(read_file("cli.lis").empty());
}

TEST(BatchCommand, InverseRecordsAndListingAreTheDialoguesToTheByte) {
  Scratch scratch;
  copy_fixtures({"inverse.dat"});
  run_program("2\nN\ninverse.dat\ndialogue.out\nY\ndialogue.lis\n2\nG-12345\nN\n");
  const auto r = run_cli({"batch", "inverse", "inverse.dat", "-o", "cli.out", "-l", "cli.lis",
                          "--kind", "final", "--project", "G-12345"});
  // Two of its *81* records name a zone that converts nothing.
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(r.err.ends_with("korvan: 5 of 7 stations converted\n")) << r.err;
  EXPECT_TRUE(same_bytes(read_file("dialogue.out"), read_file("cli.out")));
  EXPECT_TRUE(same_bytes(read_file("dialogue.lis"), read_file("cli.lis")));
  EXPECT_FALSE(read_file("cli.lis").empty());
}

TEST(BatchCommand, AnExistingOutputNeedsForceAndTheInputIsNeverAnOutput) {
  Scratch scratch;
  copy_fixtures({"forward.dat"});
  testing::write_file("kept.lis", "keep me\n");
  const std::vector<std::string> run{"batch", "forward", "forward.dat", "-z",
                                     "0404",  "-l",      "kept.lis"};
  const auto refused = run_cli(run);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "korvan: kept.lis exists; --force writes over it\n");
  EXPECT_EQ(read_file("kept.lis"), "keep me\n");

  auto forced_run = run;
  forced_run.push_back("--force");
  const auto forced = run_cli(forced_run);
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_NE(read_file("kept.lis").find("GP TO PC PROGRAM"), std::string::npos);

  const std::string input = read_file("forward.dat");
  const auto self =
      run_cli({"batch", "forward", "forward.dat", "-z", "0404", "-l", "./forward.dat", "--force"});
  EXPECT_EQ(self.status, 1);
  EXPECT_EQ(self.err, "korvan: ./forward.dat is the input; give another name\n");
  EXPECT_EQ(read_file("forward.dat"), input);

  const auto missing = run_cli({"batch", "forward", "absent.dat", "-z", "0404", "-l", "a.lis"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(missing.err.starts_with("korvan: cannot open absent.dat")) << missing.err;
  EXPECT_FALSE(std::filesystem::exists("a.lis"));

  // A refused listing once left the records file made empty before it, so
  // that the next run found it existing.
  copy_fixtures({"inverse.dat"});
  struct Refusal {
    std::vector<std::string> outputs;
    const char* err;
  };
  const Refusal refusals[]{
      {{"-o", "new.out", "-l", "kept.lis"}, "korvan: kept.lis exists; --force writes over it\n"},
      {{"-o", "new.out", "-l", "./new.out"},
       "korvan: ./new.out is another output; give another name\n"},
      {{"-o", "new.out", "-l", "new.out", "--force"},
       "korvan: new.out is another output; give another name\n"},
  };
  for (const auto& [outputs, err] : refusals) {
    std::vector<std::string> args{"batch", "inverse", "inverse.dat"};
    args.insert(args.end(), outputs.begin(), outputs.end());
    const auto r = run_cli(args);
    EXPECT_EQ(r.status, 1) << outputs[3];
    EXPECT_EQ(r.err, err);
    EXPECT_FALSE(std::filesystem::exists("new.out")) << outputs[3];
  }
}

// An 80-column record with its fields at their columns (from 1).
std::string record_of(std::initializer_list<std::pair<std::size_t, std::string_view>> fields) {
  std::string r(80, ' ');
  for (const auto& [column, text] : fields) r.replace(column - 1, text.size(), text);
  return r + "\n";
}

std::string position_record(std::string_view serial, std::string_view name,
                            std::string_view position) {
  return record_of({{7, "*80*"}, {11, serial}, {15, name}, {45, position}});
}

std::string grid_record(std::string_view serial, std::string_view name, std::string_view grid) {
  return record_of({{7, "*81*"}, {11, serial}, {15, name}, {45, grid}});
}

// A station not converted once gave exit status 0 and no word a script could
// read: each is a line naming the input line and the station, then the count.
TEST(BatchCommand, StationsNotConvertedAreToldAndExitOne) {
  const std::string good80 = position_record(" 31", "FIRST", "36123372538N118441024320W");
  const std::string last80 = position_record(" 35", "LAST", "35554290911N119454983817W");
  const std::string good81 = grid_record(" 21", "MAZOURKA", "2089584601006299212970404");
  const std::string last81 = grid_record(" 23", "WAUCOBA", "0433217812062498144472702");
  struct Case {
    const char* what;
    std::string faulty;  // the station record between a good one and the last
    std::vector<std::string> told;
  };
  const std::string at = "korvan: IN.DAT: line 2: station ";
  const Case forward[]{
      {"an X in the seconds",
       position_record(" 33", "THIRD", "363000X0000N119000000000W"),
       {at + "33 THIRD: faulty position (unreadable, out of range or south); the run ends here",
        "korvan: 1 of 3 stations converted"}},
      // Column 56 was not read: S was taken as north.
      {"a south latitude",
       position_record(" 34", "SOUTH", "36123372538S118441024320W"),
       {at + "34 SOUTH: faulty position (unreadable, out of range or south); the run ends here",
        "korvan: 1 of 3 stations converted"}},
      {"no serial number or name",
       position_record("", "", "9912337253 N118441024320W"),
       {"korvan: IN.DAT: line 2: a station without serial number or name: faulty position "
        "(unreadable, out of range or south); the run ends here",
        "korvan: 1 of 3 stations converted"}},
  };
  const Case inverse[]{
      {"no zone code",
       grid_record(" 24", "NO ZONE", "2089584601006299212970000"),
       {at + "24 NO ZONE: no state zone code, record kept unchanged",
        "korvan: 2 of 3 stations converted"}},
      {"an improper zone",
       grid_record(" 25", "NOT A ZONE", "2101234567006111112229999"),
       {at + "25 NOT A ZONE: improper state zone code 9999, record kept unchanged",
        "korvan: 2 of 3 stations converted"}},
      {"a zone without constants",
       grid_record(" 26", "NO CONSTANTS", "0500000000002000000005300"),
       {at + "26 NO CONSTANTS: the zone constants are not yet available for 5300, record kept "
             "unchanged",
        "korvan: 2 of 3 stations converted"}},
      // The latitude beyond two digits was kept; one south of the equator
      // became an *80* record with an S, which the forward run read as north.
      {"a grid far outside",
       grid_record(" 27", "FAR", "9999999999999999999995002"),
       {at + "27 FAR: no position computed, record kept unchanged",
        "korvan: 2 of 3 stations converted"}},
      {"a south latitude",
       grid_record(" 28", "SOUTH", "0200000000-50000000000101"),
       {at + "28 SOUTH: no position computed, record kept unchanged",
        "korvan: 2 of 3 stations converted"}},
      {"a faulty grid",
       grid_record(" 29", "X GRID", "20895846010062992X29700404"),
       {at + "29 X GRID: the grid cannot be read; the run ends here",
        "korvan: 1 of 3 stations converted"}},
  };
  Scratch scratch;
  for (const char* threads : {"1", "3"}) {
    ::setenv("KORVAN_THREADS", threads, 1);
    for (const bool is_forward : {true, false}) {
      for (const Case& c : is_forward ? std::span<const Case>(forward) : std::span(inverse)) {
        SCOPED_TRACE(std::string(c.what) + " on threads " + threads);
        const std::string input =
            is_forward ? good80 + c.faulty + last80 : good81 + c.faulty + last81;
        testing::write_file("IN.DAT", input);
        std::filesystem::remove("OUT");
        const auto r = is_forward
                           ? run_cli({"batch", "forward", "IN.DAT", "-z", "0404", "-l", "OUT"})
                           : run_cli({"batch", "inverse", "IN.DAT", "-o", "OUT"});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(own_lines(r.err), c.told) << r.err;
        const bool kept = !c.told.front().ends_with("the run ends here");
        if (!is_forward && kept) {
          const std::string out = read_file("OUT");
          EXPECT_NE(out.find(c.faulty), std::string::npos) << "not kept unchanged:\n" << out;
          EXPECT_EQ(out.find("*81*"), out.find(c.faulty) + 6) << out;
        }
      }
    }
    // Far into the file, past the first of the runs that threads share out:
    // the line is counted from the file's start.
    std::string far;
    for (int i = 0; i < 3000; ++i) far += good81;
    testing::write_file("IN.DAT", far + inverse[1].faulty + last81);
    std::filesystem::remove("OUT");
    const auto deep = run_cli({"batch", "inverse", "IN.DAT", "-o", "OUT"});
    EXPECT_EQ(own_lines(deep.err), (std::vector<std::string>{
                                       "korvan: IN.DAT: line 3001: station 25 NOT A ZONE: improper "
                                       "state zone code 9999, record kept unchanged",
                                       "korvan: 3001 of 3002 stations converted"}))
        << threads;
    // Every station converted: exit 0, and the count alone.
    testing::write_file("IN.DAT", good81 + last81);
    std::filesystem::remove("OUT");
    const auto clean = run_cli({"batch", "inverse", "IN.DAT", "-o", "OUT"});
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(clean.err, "korvan: 2 of 2 stations converted\n");
  }
  ::unsetenv("KORVAN_THREADS");
}

// Standard error once held the dialogue's screen (padded blank lines,
// "PROGRAM IS EXCUTING NOW", the inverse screen table) around the command's
// own lines, and nothing of a run that converted every station: it holds the
// command's lines and the count alone, and the screen before them with
// --verbose.
TEST(BatchCommand, StandardErrorHoldsTheCommandsLinesAndTheScreenOnlyWithVerbose) {
  const std::string good80 = position_record(" 31", "FIRST", "36123372538N118441024320W");
  const std::string good81 = grid_record(" 21", "MAZOURKA", "2089584601006299212970404");
  const std::string no_zone = grid_record(" 24", "NO ZONE", "2089584601006299212970000");
  std::string long81 = good81;
  long81.insert(80, "  EXTRA");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string told;    // the whole standard error without --verbose
    const char* screen;  // a text of the screen that --verbose adds before it
  };
  const std::vector<std::string> forward{"batch", "forward", "IN.DAT", "-z", "0404", "-l", "OUT"};
  const std::vector<std::string> inverse{"batch", "inverse", "IN.DAT", "-o", "OUT"};
  const Case cases[]{
      {"forward, every station", forward, good80 + good80, 0, "korvan: 2 of 2 stations converted\n",
       "   PROGRAM IS EXCUTING NOW !!!!!!! "},
      {"forward, a faulty record", forward,
       good80 + position_record(" 33", "THIRD", "363000X0000N119000000000W"), 1,
       "korvan: IN.DAT: line 2: station 33 THIRD: faulty position (unreadable, out of range or "
       "south); the run ends here\nkorvan: 1 of 2 stations converted\n",
       "ERROR IN KESTRAN INPUT RECORD"},
      {"inverse, every station", inverse, good81 + good81, 0, "korvan: 2 of 2 stations converted\n",
       "\n0  LATITUDE        LONGITUDE        ZONE"},
      {"inverse, a station kept", inverse, good81 + no_zone, 1,
       "korvan: IN.DAT: line 2: station 24 NO ZONE: no state zone code, record kept unchanged\n"
       "korvan: 1 of 2 stations converted\n",
       "0 STATION 24 NO ZONE: NO STATE ZONE CODE, RECORD KEPT UNCHANGED"},
      // Told on the screen alone, it was lost without --verbose.
      {"inverse, a long record", inverse, long81 + good81, 0,
       "korvan: IN.DAT: 1 record longer than 80 columns: only columns 1-80 were read\n"
       "korvan: 2 of 2 stations converted\n",
       "0 1 RECORDS LONGER THAN 80 COLUMNS: ONLY COLUMNS 1-80 WERE READ"},
  };
  Scratch scratch;
  for (const Case& c : cases) {
    testing::write_file("IN.DAT", c.input);
    std::filesystem::remove("OUT");
    const auto quiet = run_cli(c.args);
    EXPECT_EQ(quiet.status, c.status) << c.what;
    EXPECT_EQ(quiet.err, c.told) << c.what;
    const std::string written = read_file("OUT");
    std::filesystem::remove("OUT");
    auto verbose_args = c.args;
    verbose_args.emplace_back("--verbose");
    const auto verbose = run_cli(verbose_args);
    EXPECT_EQ(verbose.status, c.status) << c.what;
    EXPECT_TRUE(verbose.err.ends_with(c.told)) << c.what << ":\n" << verbose.err;
    const std::string screen = verbose.err.substr(0, verbose.err.size() - c.told.size());
    EXPECT_NE(screen.find(c.screen), std::string::npos) << c.what << ":\n" << verbose.err;
    EXPECT_EQ(read_file("OUT"), written) << c.what << ": --verbose changed the output";
  }
}

// A unit of the batch listings in feet: its option, feet in a metre, and the
// words that name it.
struct FeetUnit {
  const char* option;
  double per_metre;
  const char* column;     // over the northing and easting columns
  const char* given;      // the header line below the datum
  const char* explained;  // on the explanation page
};
const FeetUnit kFeetUnits[]{
    {"us-ft", 3937.0 / 1200.0, "US FT", "U.S. SURVEY FEET", "U.S. survey feet"},
    {"ft", 1.0 / 0.3048, "INT FT", "INTERNATIONAL FEET", "international feet"},
};

// The columns (from 1, both ends held) of a listing's northing and easting,
// and of the word over each.
struct GridColumns {
  std::pair<std::size_t, std::size_t> north;
  std::pair<std::size_t, std::size_t> east;
  std::size_t north_word;
  std::size_t east_word;
};
constexpr GridColumns kForwardColumns{{67, 77}, {79, 89}, 68, 80};
constexpr GridColumns kInverseColumns{{33, 44}, {46, 56}, 34, 48};

std::string columns(const std::string& line, std::pair<std::size_t, std::size_t> span) {
  return line.size() < span.first ? std::string()
                                  : line.substr(span.first - 1, span.second - span.first + 1);
}

// `line` with `text` written from `column` on over `blanked` columns made blank.
std::string overwritten(std::string line, std::size_t column, std::size_t blanked,
                        std::string_view text) {
  line.resize(std::max(line.size(), column - 1 + std::max(blanked, text.size())), ' ');
  line.replace(column - 1, blanked, std::string(blanked, ' '));
  line.replace(column - 1, text.size(), text);
  return line;
}

// A feet grid field against the metre field of the same line: the metre
// value in feet to the printed digit (half a hundredth of a foot, and half a
// millimetre of the metre listing in feet), and two decimals.
::testing::AssertionResult same_grid(const std::string& metres, const std::string& feet,
                                     double per_metre) {
  const auto point = feet.find('.');
  if (point == std::string::npos || feet.size() - point - 1 != 2 ||
      feet.find('*') != std::string::npos) {
    return ::testing::AssertionFailure() << "not feet to the hundredth: [" << feet << "]";
  }
  const double want = std::stod(metres) * per_metre;
  const double got = std::stod(feet);
  if (std::fabs(got - want) <= 0.005 + 0.0005 * per_metre + 1e-9) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "[" << feet << "] for [" << metres << "] m, want " << want;
}

// A line's columns `span` made blank.
std::string without(const std::string& line, std::pair<std::size_t, std::size_t> span) {
  return overwritten(line, span.first, span.second - span.first + 1, "");
}

// Whether `text` is a number and blanks around it.
bool is_number(const std::string& text) {
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return end != text.c_str() && std::string_view(end).find_first_not_of(' ') == std::string::npos;
}

// Compares a listing in feet with the same run's listing in metres, line
// by line, by what each line of the metre listing is: the header lines that
// name the unit say feet, each northing and easting is the metre one in
// feet, and every other line is the same. Returns the count of grid lines.
std::size_t expect_listing_in_feet(const std::string& metre_listing,
                                   const std::string& feet_listing, const FeetUnit& unit,
                                   const GridColumns& at) {
  const auto metres = testing::lines_of(metre_listing);
  const auto feet = testing::lines_of(feet_listing);
  EXPECT_EQ(metres.size(), feet.size());
  const std::string given =
      std::string(42, ' ') + "NORTHING AND EASTING GIVEN IN " + std::string(unit.given);
  std::size_t grids = 0;
  std::size_t explained = 0;
  std::size_t words = 0;
  std::size_t givens = 0;
  for (std::size_t i = 0; i < std::min(metres.size(), feet.size()); ++i) {
    const std::string& m = metres[i];
    const std::string& f = feet[i];
    SCOPED_TRACE("line " + std::to_string(i + 1) + ":\n  m:  [" + m + "]\n  ft: [" + f + "]");
    if (m.find("METER") == at.north_word - 1) {
      EXPECT_EQ(f, overwritten(overwritten(m, at.east_word, 5, unit.column), at.north_word, 5,
                               unit.column));
      ++words;
    } else if (const auto meters = m.find("given in meters"); meters != std::string::npos) {
      EXPECT_EQ(f, std::string(m).replace(meters + 9, 6, unit.explained));
      ++explained;
    } else if (i > 0 && m.empty() && metres[i - 1].ends_with("1983 DATUM")) {
      EXPECT_EQ(f, given);
      ++givens;
    } else if (is_number(columns(m, at.north)) && is_number(columns(m, at.east))) {
      EXPECT_TRUE(same_grid(columns(m, at.north), columns(f, at.north), unit.per_metre));
      EXPECT_TRUE(same_grid(columns(m, at.east), columns(f, at.east), unit.per_metre));
      EXPECT_EQ(without(without(f, at.north), at.east), without(without(m, at.north), at.east));
      ++grids;
    } else {
      EXPECT_EQ(f, m);
    }
  }
  EXPECT_EQ(explained, 1u) << "the explanation page names no unit";
  EXPECT_GT(givens, 0u) << "no page header says the unit";
  EXPECT_EQ(words, givens) << "a page header names no unit over the columns";
  return grids;
}

// The batch listings were in metres alone, and an EPSG foot code was refused.
TEST(BatchCommand, ForwardListingInFeetIsTheMetreListingInFeet) {
  Scratch scratch;
  copy_fixtures({"forward.dat"});
  // The widest zones in feet: a northing of Nevada East past 28 million US
  // survey feet, an easting of Michigan North past 27 million.
  testing::write_file("wide.dat",
                      position_record(" 41", "JARBIDGE", "42000000000N114300000000W") +
                          position_record(" 42", "DRUMMOND", "46000000000N083300000000W"));
  struct Case {
    const char* input;
    const char* zones;
    std::size_t grid_lines;
  };
  const Case cases[]{{"forward.dat", "0404,2702", 14}, {"wide.dat", "2701,2111", 4}};
  for (const Case& c : cases) {
    std::filesystem::remove("m.lis");
    const auto metre_run = run_cli({"batch", "forward", c.input, "-z", c.zones, "-l", "m.lis"});
    ASSERT_EQ(metre_run.status, 0) << metre_run.err;
    for (const FeetUnit& unit : kFeetUnits) {
      SCOPED_TRACE(std::string(c.input) + " in " + unit.option);
      std::filesystem::remove("ft.lis");
      const auto r = run_cli(
          {"batch", "forward", c.input, "-z", c.zones, "-l", "ft.lis", "--units", unit.option});
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(
          expect_listing_in_feet(read_file("m.lis"), read_file("ft.lis"), unit, kForwardColumns),
          c.grid_lines);
    }
  }
  // An EPSG code in feet chooses the listing's unit, as --units does.
  const auto by_code =
      run_cli({"batch", "forward", "forward.dat", "-z", "EPSG:2228,EPSG:3422", "-l", "code.lis"});
  const auto by_units = run_cli({"batch", "forward", "forward.dat", "-z", "0404,2702", "-l",
                                 "units.lis", "--units", "us-ft"});
  EXPECT_EQ(by_code.status, 0) << by_code.err;
  EXPECT_TRUE(same_bytes(read_file("units.lis"), read_file("code.lis")));
  EXPECT_NE(read_file("code.lis").find("GIVEN IN U.S. SURVEY FEET\n"), std::string::npos);
}

// The grid of an *81* record was read in metres alone.
TEST(BatchCommand, InverseReadsGridsInFeetToTheSamePositions) {
  // Points on a grid of 152.4 m, which is 499.999 US survey feet and 500
  // international feet: exact in the records of every unit. The third has
  // Nevada East's northing of eight whole digits in feet.
  struct Point {
    const char* serial;
    const char* name;
    long long north_steps;
    long long east_steps;
    const char* zone;
    const char* tail;  // columns 70-80: the elevation in each of its forms
  };
  const Point points[]{{" 21", "MAZOURKA", 4133, 13711, "0404", "012345B"},
                       {" 23", "WAUCOBA", 41009, 2843, "2702", "156789R"},
                       {" 24", "JARBIDGE", 57777, 1901, "2701", "012345M  2"},
                       {" 25", "PAPOOSE", 3858, 13880, "0404", "224466E  4"}};
  const auto records = [&](long long thousandths_a_step) {
    std::string text;
    for (const Point& p : points) {
      char grid[32];
      std::snprintf(grid, sizeof grid, "%010lld%011lld%s", p.east_steps * thousandths_a_step,
                    p.north_steps * thousandths_a_step, p.zone);
      text += record_of({{7, "*81*"}, {11, p.serial}, {15, p.name}, {45, grid}, {70, p.tail}});
    }
    return text;
  };
  Scratch scratch;
  testing::write_file("m.dat", records(152400));
  const auto metre_run = run_cli({"batch", "inverse", "m.dat", "-o", "m.out", "-l", "m.lis"});
  ASSERT_EQ(metre_run.status, 0) << metre_run.err;
  const long long thousandths[]{499999, 500000};
  for (std::size_t u = 0; u < std::size(kFeetUnits); ++u) {
    const FeetUnit& unit = kFeetUnits[u];
    SCOPED_TRACE(unit.option);
    testing::write_file("ft.dat", records(thousandths[u]));
    for (const char* name : {"ft.out", "ft.lis"}) std::filesystem::remove(name);
    const auto r = run_cli(
        {"batch", "inverse", "ft.dat", "-o", "ft.out", "-l", "ft.lis", "--units", unit.option});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(same_bytes(read_file("m.out"), read_file("ft.out")));
    EXPECT_EQ(read_file("ft.out").find("*81*"), std::string::npos);
    EXPECT_EQ(
        expect_listing_in_feet(read_file("m.lis"), read_file("ft.lis"), unit, kInverseColumns),
        std::size(points));
  }
}

// A file the system fails to read once ended with "an unforeseen fault" and
// no cause; the dialogue said "AN UNFORESEEN FAULT" and went no further.
TEST(BatchCommand, AFileThatCannotBeReadIsToldWithItsCause) {
  Scratch scratch;
  for (const char* threads : {"1", "3"}) {
    ::setenv("KORVAN_THREADS", threads, 1);
    const auto forward =
        run_cli({"batch", "forward", "/proc/self/mem", "-z", "0404", "-l", "a", "--force", "-v"});
    const auto inverse =
        run_cli({"batch", "inverse", "/proc/self/mem", "-o", "b", "--force", "-v"});
    ::unsetenv("KORVAN_THREADS");
    for (const auto& r : {forward, inverse}) {
      EXPECT_EQ(r.status, 1) << threads;
      EXPECT_EQ(
          own_lines(r.err),
          std::vector<std::string>{"korvan: /proc/self/mem: cannot be read: Input/output error"})
          << r.err;
      EXPECT_NE(r.err.find("\n0 FILE CANNOT BE READ: INPUT/OUTPUT ERROR\n"), std::string::npos)
          << r.err;
    }
  }
  // The listing printer too, which shares the dialogue's message.
  ::setenv("KORVAN_PRINTER", (scratch.dir() / "printed.txt").c_str(), 1);
  const auto printed = run_cli({"print", "/proc/self/mem", "--verbose"});
  ::unsetenv("KORVAN_PRINTER");
  EXPECT_EQ(printed.status, 1);
  EXPECT_EQ(printed.err,
            "0 FILE CANNOT BE READ: INPUT/OUTPUT ERROR\n"
            "korvan: /proc/self/mem: cannot be read: INPUT/OUTPUT ERROR\n");
  // The dialogue tells it in its own words, ends the run and goes on.
  const std::string screen = run_program("1\nN\n/proc/self/mem\nd.lis\n0404\n1\nP\nN\n");
  EXPECT_NE(
      screen.find("\n0 FILE CANNOT BE READ: INPUT/OUTPUT ERROR\n0END OF ROUTINE GPs TO SPCs\n"),
      std::string::npos)
      << screen;
  EXPECT_TRUE(screen.ends_with("0END OF PROGRAM KORVAN\n")) << screen;
}

TEST(PrintCommand, PrintsWhatTheDialoguesPrintingPrints) {
  Scratch scratch;
  copy_fixtures({"forward.lis"});
  const std::string printer = (scratch.dir() / "printed.txt").string();
  ::setenv("KORVAN_PRINTER", printer.c_str(), 1);
  run_cli({}, "3\nforward.lis\nN\n");
  const std::string by_dialogue = read_file("printed.txt");
  std::filesystem::remove("printed.txt");
  const auto r = run_cli({"print", "forward.lis"});
  const auto missing = run_cli({"print", "absent.lis"});
  ::unsetenv("KORVAN_PRINTER");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(by_dialogue.empty());
  EXPECT_TRUE(same_bytes(by_dialogue, read_file("printed.txt")));
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "korvan: absent.lis: cannot be read: NO SUCH FILE OR DIRECTORY\n");
}

// A print once said "JOB COMPLETED" on success, its faults as "0 PRINTING
// FAILED: ..." with the carriage-control column, and threw lp's request id
// away: it says nothing on success but the id, and its faults start korvan:.
// A stand-in lp on the PATH answers as lp does.
TEST(PrintCommand, SaysTheRequestIdAndItsFaultsInItsOwnWords) {
  Scratch scratch;
  copy_fixtures({"forward.lis"});
  const std::string path = ::getenv("PATH") ? ::getenv("PATH") : "";
  std::filesystem::create_directory("bin");
  std::filesystem::create_directory("empty");
  const auto lp = [](const std::string& script) {
    testing::write_file("bin/lp", "#!/bin/sh\n" + script);
    std::filesystem::permissions("bin/lp", std::filesystem::perms::owner_all);
  };
  struct Case {
    const char* what;
    const char* lp;  // the stand-in's script; nullptr: no lp on the PATH
    bool verbose;
    int status;
    std::string err;
  };
  const Case cases[]{
      {"taken", "cat > job.prn; echo 'request id is plotroom-12 (1 file(s))'\n", false, 0,
       "korvan: request id is plotroom-12\n"},
      {"taken, verbose", "cat > job.prn; echo 'request id is plotroom-13 (1 file(s))'\n", true, 0,
       "   JOB COMPLETED   \n                   \nkorvan: request id is plotroom-13\n"},
      {"refused",
       "cat > /dev/null; echo 'lp: Error - The printer or class does not exist.' >&2; exit 1\n",
       false, 1, "korvan: printing failed: lp: Error - The printer or class does not exist.\n"},
      {"refused, verbose",
       "cat > /dev/null; echo 'lp: Error - The printer or class does not exist.' >&2; exit 1\n",
       true, 1,
       "0 PRINTING FAILED: lp: Error - The printer or class does not exist.\n"
       "korvan: printing failed: lp: Error - The printer or class does not exist.\n"},
      {"no lp", nullptr, false, 1,
       "korvan: the printer cannot be reached: THE PRINT COMMAND lp IS NOT INSTALLED\n"},
  };
  for (const Case& c : cases) {
    if (c.lp) lp(c.lp);
    // The stand-in comes first; the tools it runs are found after it.
    const std::string in_front = (scratch.dir() / "bin").string() + ":" + path;
    ::setenv("PATH", c.lp ? in_front.c_str() : (scratch.dir() / "empty").c_str(), 1);
    std::vector<std::string> args{"print", "forward.lis"};
    if (c.verbose) args.emplace_back("-v");
    const auto r = run_cli(args);
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
  }

  // A printer file or device gives no request id: a print that worked says nothing.
  ::setenv("KORVAN_PRINTER", (scratch.dir() / "printed.txt").c_str(), 1);
  const auto quiet = run_cli({"print", "forward.lis"});
  ::unsetenv("KORVAN_PRINTER");
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  EXPECT_FALSE(read_file("printed.txt").empty());
  EXPECT_TRUE(same_bytes(read_file("printed.txt"), read_file("job.prn"))) << "lp got another job";
}

}  // namespace
}  // namespace korvan
