// Whole-program transcripts of the interactive forward and inverse dialogues.
// Expected numbers come from PROJ (cs2cs, invproj -V) for zone CA 5 (0405).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/program.h"
#include "support/scratch.h"
#include "support/screens.h"

namespace korvan {
namespace {

using testing::read_file;
using testing::run_program;
using testing::same_lines;
using testing::Scratch;
using testing::write_file;

const std::string& kMenu = testing::kMenuScreen;
const std::string& kAnother = testing::kAnotherFunction;
const std::string& kEnd = testing::kEndOfProgram;

const std::string kForwardStart =
    "0*** ROUTINE GPs TO SPCs ***\n\n DO YOU WANT TO RUN INTERACTIVELY (Y/N)?\n";
const std::string kForwardSaved = "0DO YOU WANT THE OUTPUT SAVED IN A FILE (Y/N)? \n";
const std::string kForwardFileName = "0OUTPUT FILE NAME: \n";
const std::string kForwardWriteOver =
    "0 FILE ALREADY EXIST, DO YOU WANT TO \n  WRITE OVER IT (Y/N) \n  TYPE ANSWER  \n\n";
const std::string kStationName = "0ENTER STATION NAME: \n";
const std::string kLatitude = "0ENTER LATITUDE:\n DD MM SS.SSSSS\n\n";
const std::string kLongitude =
    "0ENTER LONGITUDE: \n NOTE: IF THE DEGREES ARE LESS THAN ONE HUNDRED YOU\n"
    " MUST ENTER A ZERO FIRST. EXAMPLE 96 DEGREES SHOULD BE\n 096  \n DDD MM SS.SSSSS\n\n";
const std::string kDirection =
    "0ENTER THE DIRECTION OF LONGITUDE - E OR W : \n ENTER DIRECTION : \n\n";
const std::string kZones =
    "0ENTER ZONE CODES, AS MANY AS THREE.\n (4-DIGITS SEPARATED BY BLANKS OR COMMAS):\n";
const std::string kMore = "0ANY MORE COMPUTATIONS (Y/N)?\n";
const std::string kForwardEnd = "0END OF ROUTINE GPs TO SPCs\n";
const std::string kUnreadable = "0 THE ANSWER IS NOT A NUMBER, PLEASE TYPE IT AGAIN\n";

// 34 20 00 N, 118 30 00 W in CA 5: cs2cs EPSG:4269 -> EPSG:26945 gives
// 592551.8337 N, 1953991.3759 E; convergence -0 17 06.021, k 0.99994854.
const std::string kForwardResult =
    "   NORTH(Y)     EAST(X)   ZONE   CONVERGENCE  SCALE\n"
    "  592551.834 1953991.376  CA 5  -0 17  6.02   0.99994854\n";

const std::string kInverseStart =
    "0*** ROUTINE SPC TO GP  ***\n\n DO YOU WANT TO RUN INTERACTIVELY (Y/N)?\n TYPE ANSWER \n";
const std::string kInverseSaved = "0DO YOU WANT THE OUTPUT LISTING SAVED ON A FILE (Y/N)?\n";
const std::string kInverseRecords =
    "0 DO YOU WANT TO SAVE AN *80* RECORD \n  OUTPUT FILE  (Y/N)\n  TYPE ANSWER  \n\n";
const std::string kRecordsFileName = "0 TYPE FILE NAME:\n\n";
const std::string kRecordsWriteOver =
    "0 FILE ALREADY EXISTS, DO YOU WANT TO \n  WRITE OVER IT (Y/N) \n  TYPE ANSWER  \n\n";
const std::string kNorthing = "0ENTER NORTHING OR \"Y\" IN METERS:\n NNNNNNNN.NNN\n\n";
const std::string kEasting = "0ENTER EASTING OR \"X\" IN METERS:\n EEEEEEE.EEE\n\n";
const std::string kInverseEnd = "0END OF ROUTINE SPC TO GP\n";

// N 600000, E 1950000 in CA 5: cs2cs EPSG:26945 -> EPSG:4269 gives
// 34.4002928488 N, 118.5438134883 W; invproj -V: convergence -0 18 35.929,
// k 0.99994075.
const std::string kInverseResult =
    "0  LATITUDE        LONGITUDE        ZONE    CONVERGENCE    SCALE FACTOR\n"
    "   NORTH           WEST\n"
    "\n"
    " 34 24  1.05426   118 32 37.72856   CA 5    -0 18 35.93      0.99994075\n";

const std::string kTypicalForward = "1\nY\nN\n34 20 00.00000\n118 30 00.00000\nW\n0405\nN\nN\n";

TEST(ForwardDialogue, TypicalRequest) {
  const std::string want = kMenu + kForwardStart + kForwardSaved + kLatitude + kLongitude +
                           kDirection + kZones + kForwardResult + kMore + kForwardEnd + kAnother +
                           kEnd;
  EXPECT_TRUE(same_lines(want, run_program(kTypicalForward)));
}

TEST(ForwardDialogue, OnlyACapitalEMakesTheLongitudeEast) {
  const std::string west = run_program(kTypicalForward);
  auto with_direction = [](const std::string& direction) {
    std::string keyboard = kTypicalForward;
    return run_program(keyboard.replace(keyboard.find("\nW\n") + 1, 1, direction));
  };
  const std::string east = with_direction("E");
  EXPECT_NE(east, west);
  EXPECT_EQ(with_direction("EAST"), east);
  for (const char* direction : {"e", "w", " ", "X", "east"}) {
    EXPECT_TRUE(same_lines(west, with_direction(direction))) << "direction [" << direction << "]";
  }
}

TEST(ForwardDialogue, BlankAnswerToMoreGoesOnAndUnreadableAnswersAreAskedAgain) {
  const std::string keyboard =
      "1\nY\nN\n"
      "4a 20 00.00000\n34 20 00.00000\n118 30 00.00000\nW\n04x5\n0405\n"
      "\n"
      "34 20 00.00000\n118 30 00.00000\nW\n0405\nn\nN\n";
  const std::string station_after_latitude =
      kLongitude + kDirection + kZones + kUnreadable + kZones + kForwardResult + kMore;
  const std::string want = kMenu + kForwardStart + kForwardSaved + kLatitude + kUnreadable +
                           kLatitude + station_after_latitude + kLatitude + kLongitude +
                           kDirection + kZones + kForwardResult + kMore + kForwardEnd + kAnother +
                           kEnd;
  EXPECT_TRUE(same_lines(want, run_program(keyboard)));
}

TEST(ForwardDialogue, WriteOverQuestionNoAsksAgainYesWritesOver) {
  Scratch scratch;
  write_file("out.lis", std::string(5000, '#') + "\n");
  const std::string keyboard =
      "1\nY\nY\nout.lis\nN\nout.lis\ny\nSTATION A\n34 20 00.00000\n118 30 00.00000\nW\n0405\n"
      "N\nN\n";
  const std::string want = kMenu + kForwardStart + kForwardSaved + kForwardFileName +
                           kForwardWriteOver + kForwardFileName + kForwardWriteOver +
                           kStationName + kLatitude + kLongitude + kDirection + kZones + kMore +
                           kForwardEnd + kAnother + kEnd;
  EXPECT_TRUE(same_lines(want, run_program(keyboard)));
  const std::string listing = read_file("out.lis");
  EXPECT_TRUE(listing.starts_with("1\n")) << listing.substr(0, 40);
  EXPECT_EQ(listing.find('#'), std::string::npos) << "the old content must be gone";
  ASSERT_TRUE(listing.ends_with("\n"));
  const auto last = testing::lines_of(listing).back();
  ASSERT_EQ(last.size(), 132u);
  EXPECT_EQ(last.substr(0, 31), " STATION A                     ");
  EXPECT_EQ(last.substr(33, 14), "34 20  0.00000");
  EXPECT_EQ(last.substr(48, 15), "118 30  0.00000");
  EXPECT_EQ(last.substr(66, 23), " 592551.834 1953991.376");
  EXPECT_EQ(last.substr(90, 27), "CA 5 -0 17  6.02 0.99994854");
}

// A typed name of UTF-8 text beyond ASCII takes one column per character:
// the listing lines and the record are those of its ASCII twin, the name aside.
TEST(ForwardDialogue, TypedUtf8NameKeepsEveryLaterColumn) {
  const std::string wide = "JOS\u00C9 \u00D1AND\u00DA";  // 10 columns, 13 bytes
  const std::string twin = "JOSE NANDU";
  struct Files {
    std::string forward, inverse, record;
  };
  auto run = [](const std::string& name) {
    Scratch scratch;
    run_program("1\nY\nY\ngp.lis\n" + name + "\n34 20 00.00000\n118 30 00.00000\nW\n0405\nN\nN\n");
    run_program("2\nY\nY\npc.lis\nY\npc.dat\n" + name + "\n600000.000\n1950000.000\n0405\nN\nN\n");
    return Files{testing::lines_of(read_file("gp.lis")).back(),
                 testing::lines_of(read_file("pc.lis")).back(), read_file("pc.dat")};
  };
  const Files w = run(wide);
  const Files t = run(twin);
  EXPECT_EQ(w.forward, " " + wide + t.forward.substr(11));
  EXPECT_EQ(w.inverse, wide + t.inverse.substr(10));
  ASSERT_EQ(t.record.size(), 81u);
  EXPECT_EQ(w.record, t.record.substr(0, 14) + wide + t.record.substr(24));
}

TEST(ForwardDialogue, EndOfInputKeepsTheListingWrittenSoFar) {
  Scratch scratch;
  const std::string screen = run_program("1\nY\nY\nkept.lis\nSTATION A\n34 20 00\n");
  EXPECT_TRUE(screen.ends_with(kLongitude + kEnd));
  const std::string listing = read_file("kept.lis");
  EXPECT_TRUE(listing.starts_with("1\n")) << "the page header stays in the file";
}

TEST(InverseDialogue, OnePoint) {
  const std::string keyboard = "2\nY\nN\nN\n600000.000\n1950000.000\n0405\nN\nN\n";
  const std::string want = kMenu + kInverseStart + kInverseSaved + kInverseRecords + kNorthing +
                           kEasting + kZones + kInverseResult + kMore + kInverseEnd + kAnother +
                           kEnd;
  EXPECT_TRUE(same_lines(want, run_program(keyboard)));
}

TEST(InverseDialogue, RecordFileWithoutListingAndItsWriteOverQuestion) {
  Scratch scratch;
  write_file("pts.80", "OLD RECORDS\n");
  const std::string keyboard =
      "2\nY\nN\nY\npts.80\nN\npts.80\nY\n600000000\n1950000000\n0405\nN\nN\n";
  const std::string want = kMenu + kInverseStart + kInverseSaved + kInverseRecords +
                           kRecordsFileName + kRecordsWriteOver + kRecordsFileName +
                           kRecordsWriteOver + kNorthing + kEasting + kZones + kInverseResult +
                           kMore + kInverseEnd + kAnother + kEnd;
  EXPECT_TRUE(same_lines(want, run_program(keyboard)));
  // The *80* record of the point: blank name, latitude 34 24 01.05426 N,
  // longitude 118 32 37.72856 W.
  std::string record(80, ' ');
  record.replace(6, 4, "*80*");
  record.replace(44, 25, "34240105426N118323772856W");
  EXPECT_EQ(read_file("pts.80"), record + "\n");
}

TEST(InverseDialogue, ListingAndRecordFileMayNotBeTheSameFile) {
  Scratch scratch;
  const std::string keyboard =
      "2\nY\nY\nsame.out\nY\nsame.out\nother.80\nP1\n600000000\n1950000000\n0405\nN\nN\n";
  const std::string screen = run_program(keyboard);
  EXPECT_NE(screen.find("0 THAT FILE IS ALREADY OPEN FOR OUTPUT, TYPE ANOTHER NAME\n"),
            std::string::npos);
  EXPECT_TRUE(read_file("same.out").starts_with("1\n"));
  EXPECT_EQ(read_file("other.80").substr(6, 4), "*80*");
}

TEST(InverseDialogue, EndOfInputInsideThePointLoop) {
  const std::string screen = run_program("2\nY\nN\nN\n600000.000\n");
  EXPECT_TRUE(screen.ends_with(kEasting + kEnd));
}

TEST(Dialogues, FileNameLongerThanItsFieldIsRefused) {
  Scratch scratch;
  const std::string long_name(31, 'a');
  const std::string screen =
      run_program("1\nY\nY\n" + long_name + "\nshort.lis\nSTATION\n34 20 00\n");
  EXPECT_NE(screen.find("0 FILE NAME LONGER THAN 30 CHARACTERS, TYPE ANOTHER NAME\n"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(long_name.substr(0, 30)));
  EXPECT_TRUE(std::filesystem::exists("short.lis"));
}

}  // namespace
}  // namespace korvan
