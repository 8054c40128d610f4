// The batch forward run on whole field-record files: listings compared byte for
// byte with golden files whose numbers come from PROJ (tools/make_batch_golden.py),
// and the screen of each run compared line by line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch/batch_fixture.h"

namespace korvan {
namespace {

using namespace testing::batch;
using testing::read_file;
using testing::run_program;
using testing::same_lines;
using testing::Scratch;
using testing::write_file;

// Menu choice 1, batch, the answers of a run, then no other function.
std::string forward_run(const std::string& answers) {
  return "1\nN\n" + answers;
}

// The screen of a complete run whose file names were accepted at once.
std::string forward_screen(const std::string& during_run = "") {
  return kMenu + kForwardStart + kInputName + kListingName + kZones + kListingKind +
         kProjectNumber + kExecuting + during_run + kForwardEnd;
}

TEST(BatchForward, StationsInTwoZonesWithGeoidHeightsBeforeAndAfterTheirStations) {
  // forward.dat: *80* records with elevation codes B, R, P, M, X and a blank
  // serial number; *84* records before and after their stations, two for one
  // station (the last counts); a *10*, an *8O* and an *81* record passed over.
  Scratch scratch;
  copy_fixtures({"forward.dat"});
  const std::string screen =
      run_program(forward_run("forward.dat\nforward.lis\n0404,2702\n1\nGPS-1234\nN\n"));
  EXPECT_TRUE(same_lines(forward_screen() + kAnother + kEnd, screen));
  EXPECT_TRUE(same_bytes(golden("forward.lis"), read_file("forward.lis")));
  EXPECT_TRUE(same_bytes(golden("forward.dat"), read_file("forward.dat")));
}

TEST(BatchForward, FaultyThirdRecordOfFiveEndsTheRunAfterTwoStations) {
  Scratch scratch;
  copy_fixtures({"faulty.dat"});
  const std::string screen =
      run_program(forward_run("faulty.dat\nfaulty.lis\n0404\n2\nG-12345\nN\n"));
  const std::string third = records_of(golden("faulty.dat")).at(2);
  ASSERT_EQ(third.substr(48, 7), "00X0000") << "the fixture's fault is in the latitude seconds";
  EXPECT_TRUE(same_lines(forward_screen(kFaultyForward + third + "\n") + kAnother + kEnd, screen));
  EXPECT_TRUE(same_bytes(golden("faulty.lis"), read_file("faulty.lis")));
}

TEST(BatchForward, SecondRunStartsWithAnEmptyGeoidTable) {
  // forward_plain.dat holds forward.dat's stations without its *84* records:
  // no geoid height of the first run may appear in the second listing, whose
  // header (listing kind 3) has neither the preliminary nor the final line.
  Scratch scratch;
  copy_fixtures({"forward.dat", "forward_plain.dat"});
  const std::string screen =
      run_program(forward_run("forward.dat\nfirst.lis\n0404,2702\n1\nGPS-1234\nY\n") +
                  forward_run("forward_plain.dat\nsecond.lis\n0404 2702\n3\nSECOND\nN\n"));
  const std::string run = forward_screen() + kAnother;
  EXPECT_TRUE(same_lines(run + run + kEnd, screen));
  EXPECT_TRUE(same_bytes(golden("forward.lis"), read_file("first.lis")));
  EXPECT_TRUE(same_bytes(golden("forward_plain.lis"), read_file("second.lis")));
}

TEST(BatchForward, EmptyZoneAnswerListsNoStation) {
  // All three codes are 0: every *80* record is read and none converted, so
  // the listing is the explanation page and the plain header (listing kind 3)
  // that open forward_plain.lis.
  Scratch scratch;
  copy_fixtures({"forward.dat"});
  const std::string screen = run_program(forward_run("forward.dat\nempty.lis\n\n3\n\nN\n"));
  EXPECT_TRUE(same_lines(forward_screen() + kAnother + kEnd, screen));
  const auto plain = testing::lines_of(golden("forward_plain.lis"));
  std::string want;
  for (std::size_t i = 0; i < 26 + 14; ++i) want += plain.at(i) + "\n";
  EXPECT_TRUE(same_bytes(want, read_file("empty.lis")));
}

TEST(BatchForward, EveryRunStartsItsListingOnAFreshPage) {
  // Eight runs of forward.dat's seven stations in one program run: had the
  // listing line counter carried over, the eighth listing would break its page
  // after one station.
  Scratch scratch;
  copy_fixtures({"forward.dat"});
  std::string keyboard;
  for (int run = 1; run <= 8; ++run) {
    keyboard += forward_run("forward.dat\nrun" + std::to_string(run) +
                            ".lis\n0404,2702\n1\nGPS-1234\n" + (run < 8 ? "Y\n" : "N\n"));
  }
  run_program(keyboard);
  for (int run = 1; run <= 8; ++run) {
    SCOPED_TRACE(run);
    EXPECT_TRUE(same_bytes(golden("forward.lis"), read_file("run" + std::to_string(run) + ".lis")));
  }
}

TEST(BatchForward, UnreadableZonesAndListingKindAreAskedAgain) {
  Scratch scratch;
  copy_fixtures({"forward.dat"});
  const std::string screen = run_program(
      forward_run("forward.dat\nforward.lis\n04o4,2702\n0404,2702\nP\n1\nGPS-1234\nN\n"));
  const std::string unreadable = "0 THE ANSWER IS NOT A NUMBER, PLEASE TYPE IT AGAIN\n";
  const std::string want = kMenu + kForwardStart + kInputName + kListingName + kZones + unreadable +
                           kZones + kListingKind + unreadable + kListingKind + kProjectNumber +
                           kExecuting + kForwardEnd + kAnother + kEnd;
  EXPECT_TRUE(same_lines(want, screen));
  EXPECT_TRUE(same_bytes(golden("forward.lis"), read_file("forward.lis")));
}

TEST(BatchForward, InteractiveListingAfterABatchRunShowsThatRunsProjectNumber) {
  // The header shows the run's preliminary kind and GPS-1234; the typed
  // station (serial number 0) meets forward.dat's *84* record with blank serial
  // columns, which the geoid-height table still holds.
  Scratch scratch;
  copy_fixtures({"forward.dat"});
  run_program(forward_run("forward.dat\nforward.lis\n0404,2702\n1\nGPS-1234\nY\n") +
              "1\nY\nY\ntyped.lis\nTYPED STATION\n36 40 12.34567\n118 21 45.67891\nW\n0404\n"
              "N\nN\n");
  EXPECT_TRUE(same_bytes(golden("forward.lis"), read_file("forward.lis")));
  EXPECT_TRUE(same_bytes(golden("interactive.lis"), read_file("typed.lis")));
}

TEST(BatchForward, MissingInputFileTryAgainYesThenAGoodName) {
  Scratch scratch;
  copy_fixtures({"forward.dat"});
  const std::string screen = run_program(
      forward_run("missing.dat\nY\nforward.dat\nforward.lis\n0404,2702\n1\nGPS-1234\nN\n"));
  const std::string want = kMenu + kForwardStart + kInputName + kTryAgain +
                           forward_screen().substr(kMenu.size() + kForwardStart.size()) + kAnother +
                           kEnd;
  EXPECT_TRUE(same_lines(want, screen));
  EXPECT_TRUE(same_bytes(golden("forward.lis"), read_file("forward.lis")));
}

TEST(BatchForward, MissingInputFileTryAgainNoCreatesNoListing) {
  Scratch scratch;
  copy_fixtures({"forward.dat"});
  const std::string screen = run_program(forward_run("missing.dat\nN\nN\n"));
  EXPECT_TRUE(same_lines(
      kMenu + kForwardStart + kInputName + kTryAgain + kForwardEnd + kAnother + kEnd, screen));
  EXPECT_EQ(files_here(), std::vector<std::string>{"forward.dat"});
}

TEST(BatchForward, WriteOverQuestionNoAsksForANameYesWritesOver) {
  // The old listing is longer than the new one: written over, it must end
  // where the new listing ends.
  Scratch scratch;
  copy_fixtures({"forward.dat"});
  const std::string old = std::string(20000, '#') + "\n";
  write_file("old.lis", old);
  const std::string screen =
      run_program(forward_run("forward.dat\nold.lis\nN\nold.lis\nY\n0404,2702\n1\nGPS-1234\nN\n"));
  const std::string want = kMenu + kForwardStart + kInputName + kListingName + kWriteOver +
                           kListingName + kWriteOver + kZones + kListingKind + kProjectNumber +
                           kExecuting + kForwardEnd + kAnother + kEnd;
  EXPECT_TRUE(same_lines(want, screen));
  EXPECT_TRUE(same_bytes(golden("forward.lis"), read_file("old.lis")));
}

TEST(BatchForward, ListingNamedAsTheInputFileIsRefused) {
  // The same file through its own name, another path, a symbolic link and a
  // hard link: each refused before any write-over question, input unchanged.
  for (const std::string name :
       {"forward.dat", "./forward.dat", "link.dat", "hard.dat", "sub/../forward.dat"}) {
    SCOPED_TRACE(name);
    Scratch scratch;
    copy_fixtures({"forward.dat"});
    std::filesystem::create_symlink("forward.dat", "link.dat");
    std::filesystem::create_hard_link("forward.dat", "hard.dat");
    std::filesystem::create_directory("sub");
    const std::string screen =
        run_program(forward_run("forward.dat\n" + name + "\nout.lis\n0404,2702\n1\nGPS-1234\nN\n"));
    const std::string want = kMenu + kForwardStart + kInputName + kListingName + kThatIsInput +
                             kListingName + kZones + kListingKind + kProjectNumber + kExecuting +
                             kForwardEnd + kAnother + kEnd;
    EXPECT_TRUE(same_lines(want, screen));
    EXPECT_TRUE(same_bytes(golden("forward.dat"), read_file("forward.dat")));
    EXPECT_TRUE(same_bytes(golden("forward.lis"), read_file("out.lis")));
  }
}

TEST(BatchForward, EndOfKeyboardInputInsideTheDialogue) {
  // Each case stops typing at one question of the run; the program ends in an
  // orderly way right after that question, the input is untouched and a
  // listing file already created is kept.
  struct Case {
    const char* where;
    std::string keyboard;
    std::string screen_after_menu;
    std::vector<std::string> files;
  };
  const std::string asked = kForwardStart + kInputName + kListingName;
  const std::vector<Case> cases{
      {"input file name", "1\nN\n", kForwardStart + kInputName, {"forward.dat", "old.lis"}},
      {"try again",
       "1\nN\nmissing.dat\n",
       kForwardStart + kInputName + kTryAgain,
       {"forward.dat", "old.lis"}},
      {"listing name", "1\nN\nforward.dat\n", asked, {"forward.dat", "old.lis"}},
      {"write over",
       "1\nN\nforward.dat\nold.lis\n",
       asked + kWriteOver,
       {"forward.dat", "old.lis"}},
      {"zones",
       "1\nN\nforward.dat\nnew.lis\n",
       asked + kZones,
       {"forward.dat", "new.lis", "old.lis"}},
      {"listing kind",
       "1\nN\nforward.dat\nnew.lis\n0404\n",
       asked + kZones + kListingKind,
       {"forward.dat", "new.lis", "old.lis"}},
      {"project number",
       "1\nN\nforward.dat\nnew.lis\n0404\n1\n",
       asked + kZones + kListingKind + kProjectNumber,
       {"forward.dat", "new.lis", "old.lis"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Scratch scratch;
    copy_fixtures({"forward.dat"});
    write_file("old.lis", "an old listing\n");
    EXPECT_TRUE(same_lines(kMenu + c.screen_after_menu + kEnd, run_program(c.keyboard)));
    EXPECT_EQ(files_here(), c.files);
    EXPECT_TRUE(same_bytes(golden("forward.dat"), read_file("forward.dat")));
    EXPECT_EQ(read_file("old.lis"), "an old listing\n");
  }
}

}  // namespace
}  // namespace korvan
