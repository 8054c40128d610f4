// Whole-program transcripts of the interactive forward and inverse dialogues.
// Expected numbers come from PROJ (cs2cs, invproj -V) for zone CA 5 (0405).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "batch/batch_fixture.h"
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
const std::string kMisplaced = "0 THE ANSWER IS OUT OF ITS COLUMNS, PLEASE TYPE IT AGAIN\n";
const std::string kNotADirection = "0 THE DIRECTION IS E OR W, PLEASE TYPE IT AGAIN\n";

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

// The direction is the letter in column 1: E or e east, W or w west, and a
// blank line west; any other answer, a letter after a blank column 1 too,
// gets its message and the question again, and the answer typed then is the
// one converted.
// Regression: a small e meant west, and a station in Guam was converted on
// the wrong side of the world.
TEST(ForwardDialogue, TheDirectionIsEOrWInEitherCase) {
  auto with_direction = [](const std::string& direction) {
    std::string keyboard = kTypicalForward;
    return run_program(keyboard.replace(keyboard.find("\nW\n") + 1, 1, direction));
  };
  const std::string west = run_program(kTypicalForward);
  const std::string east = with_direction("E");
  EXPECT_NE(east, west);
  for (const char* direction : {"e", "EAST", "east"}) {
    EXPECT_TRUE(same_lines(east, with_direction(direction))) << "direction [" << direction << "]";
  }
  for (const char* direction : {"w", "WEST", " ", ""}) {
    EXPECT_TRUE(same_lines(west, with_direction(direction))) << "direction [" << direction << "]";
  }
  // Refused, then answered W: the west screen with the question asked twice.
  const std::string asked_again = kDirection + kNotADirection + kDirection;
  std::string want = west;
  want.replace(want.find(kDirection), kDirection.size(), asked_again);
  for (const char* refused : {"X", " E", "  w", "0", "-"}) {
    EXPECT_TRUE(same_lines(want, with_direction(std::string(refused) + "\nW")))
        << "direction [" << refused << "]";
  }
}

// The Guam zone's origin, 13 30 N 144 45 E, is its false northing and
// easting, 200000 m and 100000 m, with no convergence and a scale of 1.
TEST(ForwardDialogue, ASmallEPutsGuamOnItsOrigin) {
  const std::string screen =
      run_program("1\nY\nN\n13 30 00.00000\n144 45 00.00000\ne\n5400\nN\nN\n");
  EXPECT_NE(screen.find("  200000.000  100000.000  GU     0  0  0.00   1.00000000\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("OUTSIDE THE AREA"), std::string::npos) << screen;
}

// 0 E is the meridian of Greenwich, as 0 W is: the same screen, and the
// northing that korvan forward and PROJ give for 34 20 N 0 E in CA 5
// (cs2cs EPSG:4269 -> EPSG:26945: 6266640.9645 N).
// Regression: 0 E was taken as 360 W, and converted with asterisks.
TEST(ForwardDialogue, ZeroDegreesEastIsZeroDegreesWest) {
  const std::string keyboard = "1\nY\nN\n34 20 00.00000\n000 00 00.00000\nW\n0405\nN\nN\n";
  const std::string west = run_program(keyboard);
  EXPECT_NE(west.find("\n 6266640.965 "), std::string::npos) << west;
  for (const char* direction : {"E", "e", ""}) {
    std::string other = keyboard;
    other.replace(other.find("\nW\n") + 1, 1, direction);
    EXPECT_TRUE(same_lines(west, run_program(other))) << "direction [" << direction << "]";
  }
}

// Every answer is read by columns, so one typed a column off (a longitude
// without its leading zero, 118.5 for 118 30) is refused with its message
// and asked again; the answer typed then is the one converted. Commas end a
// field early and move the fields after it, as a read takes them.
// Regression: 86 30 00 was read as 86 00, 118.5 as 118 05, 404,2702 as zones
// 404, 702 and 703.
TEST(ForwardDialogue, AnAnswerOutOfItsColumnsIsAskedAgain) {
  struct Case {
    const char* answer;
    const std::string& prompt;  // the question it answers
  };
  const Case cases[]{
      {"3420 00.00000", kLatitude},    // no blank after the degrees
      {"34 200 00.00000", kLatitude},  // minutes that spill over
      {"-34 20 00.00000", kLatitude},  // a sign before two columns of degrees
      {"34.3333", kLatitude},          // decimal degrees
      {"86 30 00.00000", kLongitude},  // no leading zero
      {"118.5", kLongitude},           // decimal degrees
      {"118 3000.00000", kLongitude},  // no blank after the minutes
      {"118,3,00.00000", kLongitude},  // a comma after one digit moves the next field
      {"405 0406", kZones},            // three digits
      {"404,2702,2703", kZones},      {"0405+0406", kZones},
  };
  const std::string typical = run_program(kTypicalForward);
  const std::string answers[]{"34 20 00.00000", "118 30 00.00000", "W", "0405"};
  for (const Case& c : cases) {
    std::string keyboard = "1\nY\nN\n";
    for (const std::string& answer : answers) {
      const bool refused_here = (&c.prompt == &kLatitude && answer == answers[0]) ||
                                (&c.prompt == &kLongitude && answer == answers[1]) ||
                                (&c.prompt == &kZones && answer == answers[3]);
      if (refused_here) keyboard += std::string(c.answer) + "\n";
      keyboard += answer + "\n";
    }
    std::string want = typical;
    want.replace(want.find(c.prompt), c.prompt.size(), c.prompt + kMisplaced + c.prompt);
    EXPECT_TRUE(same_lines(want, run_program(keyboard + "N\nN\n")))
        << "answer [" << c.answer << "]";
  }
}

// Answers in their columns read as they always have: short lines, trailing
// text past the last field, commas between whole fields, blanks for zeros.
TEST(ForwardDialogue, AnswersInTheirColumnsReadAsBefore) {
  const std::string typical = run_program(kTypicalForward);
  const std::pair<const char*, const char*> same_station[]{
      {"34 20 00.00000\n118 30 00.00000\nW\n0405\n", "the typical answers"},
      {"34,20,00.00000\n118,30,00.00000\nW\n0405,\n", "commas between the fields"},
      {"34 20\n118 30\nW\n0405\n", "seconds left blank"},
      {"34 20   .     \n118 30 00\nW\n 405\n", "blanks for zeros"},
      {"34 20 00.00000 N\n118 30 00.00000 W\nW\n0405 0000 0000\n", "text past the fields"},
  };
  for (const auto& [answers, what] : same_station) {
    EXPECT_TRUE(same_lines(typical, run_program("1\nY\nN\n" + std::string(answers) + "N\nN\n")))
        << what;
  }
}

// The rule is the reading's, so the zone codes of the inverse dialogue and of
// a batch run are held to it too: the screen of the same run answered in its
// columns, with the message and the question again, and the same listing.
TEST(Dialogues, ZoneCodesOutOfTheirColumnsAreAskedAgain) {
  struct Case {
    const char* what;
    std::string before, after;  // the answers around the zone codes
    const std::string& prompt;
    const char* listing;  // the file the run writes, or none
  };
  const Case cases[]{
      {"inverse dialogue", "2\nY\nN\nN\n600000.000\n1950000.000\n", "N\nN\n", kZones, nullptr},
      {"batch forward", "1\nN\nforward.dat\nforward.lis\n", "1\nGPS-1234\nN\n",
       testing::batch::kZones, "forward.lis"},
  };
  for (const Case& c : cases) {
    Scratch scratch;
    testing::batch::copy_fixtures({"forward.dat"});
    const std::string screen = run_program(c.before + "0404,2702\n" + c.after);
    const std::string listing = c.listing ? read_file(c.listing) : "";
    if (c.listing) std::filesystem::remove(c.listing);
    std::string want = screen;
    want.replace(want.find(c.prompt), c.prompt.size(), c.prompt + kMisplaced + c.prompt);
    EXPECT_TRUE(same_lines(want, run_program(c.before + "404,2702\n0404,2702\n" + c.after)))
        << c.what;
    if (c.listing) {
      EXPECT_EQ(read_file(c.listing), listing) << c.what;
    }
  }
}

// A point outside its zone's area is converted as before, and the dialogue
// says so after the result lines, on the screen, for each such zone: in the
// inverse dialogue by the position each zone computes. 33 N 86 W lies in AL
// E and outside CA 5 (cs2cs EPSG:4269 -> EPSG:26945: 916725.5484 N,
// 4941372.4687 E); 600000 N 1950000 E is in CA 5 and, in AK 10, a point of
// the Bering Sea outside its area.
// Regression: the convergence came out as asterisks, without a word.
TEST(Dialogues, APointOutsideItsZonesAreaIsConvertedAndTold) {
  const std::string forward = kForwardSaved + kLatitude + kLongitude + kDirection + kZones;
  const std::string ca5 =
      "   NORTH(Y)     EAST(X)   ZONE   CONVERGENCE  SCALE\n"
      "  916725.548 4941372.469  CA 5   * 14 25.37   1.00038387\n";
  const std::string al_e =
      "   NORTH(Y)     EAST(X)   ZONE   CONVERGENCE  SCALE\n"
      "  277207.560  184425.078  AL E  -0  5 26.78   0.99996299\n";
  const std::string inverse = kInverseSaved + kInverseRecords + kNorthing + kEasting + kZones;
  const std::string ak10 =
      "0  LATITUDE        LONGITUDE        ZONE    CONVERGENCE    SCALE FACTOR\n"
      "   NORTH           WEST\n"
      "\n"
      " 55 29 21.95045   160 52 27.08167   AK10     *  3 14.75      1.00094067\n";
  const std::string outside = "0 THE POSITION LIES OUTSIDE THE AREA OF ZONE ";
  struct Case {
    const char* what;
    std::string keyboard;
    std::string screen;  // between the routine's first line and its question for more
  };
  const Case cases[]{
      {"forward, one zone", "1\nY\nN\n33 00 00.00000\n086 00 00.00000\nW\n0405\n",
       forward + ca5 + outside + "CA 5\n"},
      {"forward, the zone it is in after the one it is not",
       "1\nY\nN\n33 00 00.00000\n086 00 00.00000\nW\n0405 0101\n",
       forward + ca5 + al_e + outside + "CA 5\n"},
      {"forward, an improper code is told once",
       "1\nY\nN\n33 00 00.00000\n086 00 00.00000\nW\n0405 0999\n",
       forward + ca5 + " IMPROPER STATE ZONE CODE- 999\n" + outside + "CA 5\n"},
      {"forward, into a listing: the screen still tells",
       "1\nY\nY\nout.lis\nSTATION A\n33 00 00.00000\n086 00 00.00000\nW\n0405\n",
       kForwardSaved + kForwardFileName + kStationName + kLatitude + kLongitude + kDirection +
           kZones + outside + "CA 5\n"},
      {"inverse, inside one zone and outside the other",
       "2\nY\nN\nN\n600000.000\n1950000.000\n0405 5010\n",
       inverse + kInverseResult + ak10 + outside + "AK10\n"},
  };
  for (const Case& c : cases) {
    Scratch scratch;
    const std::string& start = c.keyboard[0] == '1' ? kForwardStart : kInverseStart;
    const std::string& end = c.keyboard[0] == '1' ? kForwardEnd : kInverseEnd;
    EXPECT_TRUE(same_lines(kMenu + start + c.screen + kMore + end + kAnother + kEnd,
                           run_program(c.keyboard + "N\nN\n")))
        << c.what;
  }
}

// A keyboard script's lines may end with LF, CR LF or a lone CR, or a mix:
// the same screen and the same listing. A CR LF is one line end, not an
// empty answer after the line.
// Regression: a script of lone CRs stopped after its first answer and wrote
// no file.
TEST(Dialogues, KeyboardLinesEndAtLfCrLfOrALoneCr) {
  const std::string script =
      "1\nY\nY\nout.lis\nSTATION A\n34 20 00.00000\n118 30 00.00000\nW\n0405\nN\nN\n";
  auto run = [](const std::string& keyboard) {
    Scratch scratch;
    const std::string screen = run_program(keyboard);
    return std::pair(screen, read_file("out.lis"));
  };
  auto ended_by = [&script](const char* end, std::size_t every) {
    std::string keyboard;
    std::size_t line = 0;
    for (const char c : script) {
      if (c != '\n')
        keyboard += c;
      else
        keyboard += line++ % every == 0 ? end : "\n";
    }
    return keyboard;
  };
  const auto want = run(script);
  ASSERT_NE(want.second.find(" STATION A "), std::string::npos) << want.second;
  const std::pair<const char*, std::string> endings[]{
      {"lone CR", ended_by("\r", 1)},
      {"CR LF", ended_by("\r\n", 1)},
      {"CR LF and LF mixed", ended_by("\r\n", 2)},
      {"lone CR and LF mixed", ended_by("\r", 3)},
  };
  for (const auto& [what, keyboard] : endings) {
    const auto got = run(keyboard);
    EXPECT_TRUE(same_lines(want.first, got.first)) << what;
    EXPECT_EQ(got.second, want.second) << what;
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
                           kForwardWriteOver + kForwardFileName + kForwardWriteOver + kStationName +
                           kLatitude + kLongitude + kDirection + kZones + kMore + kForwardEnd +
                           kAnother + kEnd;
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
