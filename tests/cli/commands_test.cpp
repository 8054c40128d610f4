// The commands around the filters, run as the real program: help, version,
// usage errors, the zone table, and the batch runs, whose files must be the
// dialogue's to the byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_fixture.h"
#include "cli/cli_process.h"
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
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}}) {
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
    const int raw = std::system(("'" KORVAN_BINARY "' " + std::string(args) +
                                 " >/dev/full 2>full.err").c_str());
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
      {{"forward", "-z", "0405", "--units", "yd"}, "unknown unit 'yd' (m, us-ft or ft)",
       "korvan forward --help"},
      {{"forward", "-z", "9999"}, "unknown zone code 9999 (korvan zones lists them)",
       "korvan forward --help"},
      {{"forward", "-z", "0405,0404,0403,0402"}, "at most 3 zones", "korvan forward --help"},
      {{"forward", "-z", "04o5"}, "not a zone code: '04o5'", "korvan forward --help"},
      {{"forward", "-z", "EPSG:4326"}, "EPSG:4326 is not a NAD 83 state plane zone",
       "korvan forward --help"},
      {{"forward", "-z", "EPSG:2229", "--units", "m"},
       "--units differs from the unit of the EPSG code", "korvan forward --help"},
      {{"inverse", "-z", "auto"}, "inverse needs a zone code, not auto", "korvan inverse --help"},
      {{"zones", "--force"}, "zones takes no option --force", "korvan zones --help"},
      {{"batch", "sideways", "in.dat"}, "batch takes forward or inverse and one input file",
       "korvan batch --help"},
      {{"batch", "forward", "in.dat", "-z", "0405", "-l", "x.lis", "--kind", "draft"},
       "--kind is preliminary or final", "korvan batch --help"},
      {{"print"}, "print takes one listing file", "korvan print --help"},
      // "-" made a file of that name.
      {{"batch", "forward", "in.dat", "-z", "0405", "-l", "-"},
       "batch reads and writes named files, not '-'", "korvan batch --help"},
      {{"batch", "inverse", "-", "-o", "x.out"}, "batch reads and writes named files, not '-'",
       "korvan batch --help"},
      // The second value once replaced the first without a word.
      {{"forward", "-z", "0405", "--zone=0406"}, "option --zone is given twice",
       "korvan forward --help"},
      {{"inverse", "--units", "ft", "--units", "us-ft"}, "option --units is given twice",
       "korvan inverse --help"},
      {{"batch", "forward", "in.dat", "-z", "EPSG:2229", "-l", "x.lis"},
       "the batch listing is in metres: give the zone's metre EPSG code", "korvan batch --help"},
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
  const pid_t pid = start_cli({"batch", "inverse", "IN.DAT", "-o", "OUT.DAT", "-l", "OUT.LST",
                               "--force"});
  ASSERT_GT(pid, 0);
  // Signalled once the listing, a new file written in place, is under way.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  const auto under_way = [] {
    std::error_code none;
    const auto size = std::filesystem::file_size("OUT.LST", none);
    return !none && size >= 100000;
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
  const std::string errors = read_file("cli.stderr");
  EXPECT_NE(errors.find("0 INTERRUPTED AFTER STATION "), std::string::npos) << errors;
  EXPECT_TRUE(errors.ends_with("korvan: interrupted\n")) << errors;
  const std::string written = read_file("OUT.DAT");
  EXPECT_NE(written, old_file) << "the stations converted before the signal were lost";
  EXPECT_LT(written.size(), records.size()) << "the run was not stopped midway";
  EXPECT_TRUE(records.starts_with(written)) << "not a beginning of the whole run's records";
  EXPECT_TRUE(written.ends_with('\n'));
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
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(same_bytes(read_file("dialogue.out"), read_file("cli.out")));
  EXPECT_TRUE(same_bytes(read_file("dialogue.lis"), read_file("cli.lis")));
  EXPECT_FALSE(read_file("cli.lis").empty());
}

TEST(BatchCommand, AnExistingOutputNeedsForceAndTheInputIsNeverAnOutput) {
  Scratch scratch;
  copy_fixtures({"forward.dat"});
  testing::write_file("kept.lis", "keep me\n");
  const std::vector<std::string> run{"batch", "forward", "forward.dat", "-z", "0404",
                                     "-l",    "kept.lis"};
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
  const auto self = run_cli({"batch", "forward", "forward.dat", "-z", "0404", "-l",
                             "./forward.dat", "--force"});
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
  EXPECT_NE(missing.err.find("FILE CANNOT BE READ: NO SUCH FILE OR DIRECTORY"), std::string::npos)
      << missing.err;
}

}  // namespace
}  // namespace korvan
