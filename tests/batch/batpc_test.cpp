// The batch inverse run on a whole field-record file: the output file of
// records and the listing compared byte for byte with golden files whose
// positions come from PROJ (tools/make_batch_golden.py), the screen line by line.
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

// inverse.dat: an *80* record, *81* records in CA 4 and NV C with elevation
// codes B, R, E (trailing code 4), M and T, *84* records after their stations,
// a *99* record, an *81* record in zone 9999 and one in zone 5300 (no constants).
// The driver's messages for the last two, in file order:
std::string zone_messages() {
  return golden("inverse_messages.txt");
}

// Menu choice 2, batch, the answers of a run, then no other function.
std::string inverse_run(const std::string& answers) {
  return "2\nN\n" + answers;
}

const std::string kWithListing = "inverse.dat\ninverse.out\nY\ninverse.lis\n2\nGPS-1234\nN\n";

std::string inverse_screen(const std::string& names, const std::string& during_run) {
  return kMenu + kInverseStart + names + kListingKind + kProjectNumber + kExecuting + during_run +
         kInverseEnd + kAnother + kEnd;
}

const std::string kNamesAccepted =
    kInverseInputName + kOutputName + kListingWanted + kInverseListingName;

TEST(BatchInverse, OutputRecordsInInputOrderAndListingWithGeoidHeights) {
  Scratch scratch;
  copy_fixtures({"inverse.dat"});
  const std::string screen = run_program(inverse_run(kWithListing));
  EXPECT_TRUE(same_lines(inverse_screen(kNamesAccepted, zone_messages()), screen));
  EXPECT_TRUE(same_bytes(golden("inverse.out"), read_file("inverse.out")));
  EXPECT_TRUE(same_bytes(golden("inverse.lis"), read_file("inverse.lis")));
  EXPECT_TRUE(same_bytes(golden("inverse.dat"), read_file("inverse.dat")));
}

TEST(BatchInverse, RecordsWithAnImproperOrUnavailableZoneAreKeptUnchangedInTheirPlaces) {
  // Mended fault: leaving such a record out of the output lost the station
  // from the data set. It stays, unchanged, between its neighbours.
  Scratch scratch;
  copy_fixtures({"inverse.dat"});
  run_program(inverse_run(kWithListing));
  const auto in = records_of(golden("inverse.dat"));
  const auto out = testing::lines_of(read_file("inverse.out"));
  ASSERT_EQ(out.size(), in.size());
  for (const std::size_t i : {3u, 9u}) {
    ASSERT_EQ(in[i].substr(6, 4), "*81*");
    EXPECT_EQ(out[i], in[i]) << "record " << i + 1 << " in zone " << in[i].substr(65, 4);
    EXPECT_EQ(out[i - 1], in[i - 1]) << "the *84* record before it";
    EXPECT_EQ(out[i + 1].substr(6, 4), "*80*") << "the converted record after it";
  }
}

TEST(BatchInverse, FaultyThirdRecordEndsTheRunWithTheRecordsBeforeIt) {
  // inverse_faulty.dat: an *80* record, an *81* record, an *81* record with an
  // X in its northing, then an *84* record for the second and one more *81*.
  Scratch scratch;
  copy_fixtures({"inverse_faulty.dat"});
  const std::string screen =
      run_program(inverse_run("inverse_faulty.dat\nout.dat\nY\nout.lis\n1\nFAULT 81\nN\n"));
  EXPECT_TRUE(
      same_lines(inverse_screen(kNamesAccepted, golden("inverse_faulty_messages.txt")), screen));
  EXPECT_TRUE(same_bytes(golden("inverse_faulty.out"), read_file("out.dat")));
  EXPECT_TRUE(same_bytes(golden("inverse_faulty.lis"), read_file("out.lis")));
}

TEST(BatchInverse, WithoutAListingEachStationShowsItsScreenBlock) {
  Scratch scratch;
  copy_fixtures({"inverse.dat"});
  const std::string screen =
      run_program(inverse_run("inverse.dat\ninverse.out\nN\n3\nGPS-1234\nN\n"));
  EXPECT_TRUE(same_lines(inverse_screen(kInverseInputName + kOutputName + kListingWanted,
                                        golden("inverse_screen.txt")),
                         screen));
  EXPECT_TRUE(same_bytes(golden("inverse.out"), read_file("inverse.out")));
  EXPECT_EQ(files_here(), (std::vector<std::string>{"inverse.dat", "inverse.out"}));
}

TEST(BatchInverse, EveryRunStartsItsListingOnAFreshPage) {
  // Ten runs of inverse.dat's five converted stations in one program run: had
  // the listing line counter carried over, the tenth listing would break its
  // page after three lines.
  Scratch scratch;
  copy_fixtures({"inverse.dat"});
  std::string keyboard;
  for (int run = 1; run <= 10; ++run) {
    const std::string name = "run" + std::to_string(run);
    keyboard += inverse_run("inverse.dat\n" + name + ".out\nY\n" + name + ".lis\n2\nGPS-1234\n" +
                            (run < 10 ? "Y\n" : "N\n"));
  }
  run_program(keyboard);
  for (int run = 1; run <= 10; ++run) {
    SCOPED_TRACE(run);
    const std::string name = "run" + std::to_string(run);
    EXPECT_TRUE(same_bytes(golden("inverse.out"), read_file(name + ".out")));
    EXPECT_TRUE(same_bytes(golden("inverse.lis"), read_file(name + ".lis")));
  }
}

TEST(BatchInverse, SecondRunStartsWithAnEmptyGeoidTable) {
  // The second file holds MAZOURKA's *81* record without the *84* record of
  // inverse.dat: the first run's -28.50 must not reach the second listing.
  Scratch scratch;
  copy_fixtures({"inverse.dat"});
  const std::string mazourka = testing::lines_of(golden("inverse.dat"))[1];
  write_file("plain.dat", mazourka + "\n");
  run_program(inverse_run("inverse.dat\nfirst.out\nY\nfirst.lis\n2\nGPS-1234\nY\n") +
              inverse_run("plain.dat\nsecond.out\nY\nsecond.lis\n2\nGPS-1234\nN\n"));
  auto line_of = [](const std::string& listing) {
    for (const std::string& line : testing::lines_of(listing)) {
      if (line.starts_with("MAZOURKA")) return line;
    }
    return std::string();
  };
  const std::string first = line_of(read_file("first.lis"));
  const std::string second = line_of(read_file("second.lis"));
  ASSERT_GT(first.size(), 126u);
  EXPECT_EQ(first.substr(126), "-28.50");
  EXPECT_EQ(second, first.substr(0, 126) + std::string(6, ' '));
}

TEST(BatchInverse, MissingInputFileTryAgainYesThenAGoodName) {
  Scratch scratch;
  copy_fixtures({"inverse.dat"});
  const std::string screen = run_program(inverse_run("missing.dat\ny\n" + kWithListing));
  EXPECT_TRUE(same_lines(
      inverse_screen(kInverseInputName + kInverseTryAgain + kNamesAccepted, zone_messages()),
      screen));
  EXPECT_TRUE(same_bytes(golden("inverse.out"), read_file("inverse.out")));
  EXPECT_TRUE(same_bytes(golden("inverse.lis"), read_file("inverse.lis")));
}

TEST(BatchInverse, MissingInputFileTryAgainNoCreatesNoFile) {
  Scratch scratch;
  copy_fixtures({"inverse.dat"});
  const std::string screen = run_program(inverse_run("missing.dat\nN\nN\n"));
  EXPECT_TRUE(same_lines(
      kMenu + kInverseStart + kInverseInputName + kInverseTryAgain + kInverseEnd + kAnother + kEnd,
      screen));
  EXPECT_EQ(files_here(), std::vector<std::string>{"inverse.dat"});
}

TEST(BatchInverse, WriteOverQuestionsNoAsksForTheNameAgainYesWritesOver) {
  // Both old files are longer than the new ones: written over, each must end
  // where its new content ends.
  Scratch scratch;
  copy_fixtures({"inverse.dat"});
  write_file("old.out", std::string(9000, '#') + "\n");
  write_file("old.lis", std::string(9000, '#') + "\n");
  const std::string screen =
      run_program(inverse_run("inverse.dat\nold.out\nN\nold.out\nY\nY\nold.lis\nN\nold.lis\ny\n2\n"
                              "GPS-1234\nN\n"));
  const std::string names = kInverseInputName + kOutputName + kInverseWriteOver + kOutputName +
                            kInverseWriteOver + kListingWanted + kInverseListingName +
                            kInverseWriteOver + kInverseListingName + kInverseWriteOver;
  EXPECT_TRUE(same_lines(inverse_screen(names, zone_messages()), screen));
  EXPECT_TRUE(same_bytes(golden("inverse.out"), read_file("old.out")));
  EXPECT_TRUE(same_bytes(golden("inverse.lis"), read_file("old.lis")));
}

TEST(BatchInverse, OutputOrListingNamedAsAnotherFileOfTheRunIsRefused) {
  // An output file or listing that is the input file (by its own name, another
  // path, a symbolic or a hard link), or a listing that is the run's output
  // file, is refused before any write-over question; the input is unchanged.
  struct Case {
    std::string what;
    std::string keyboard;
    std::string names;
  };
  const std::string refused_output = kInverseInputName + kOutputName + kThatIsInput + kOutputName;
  const std::string listing_asked = kListingWanted + kInverseListingName;
  std::vector<Case> cases;
  for (const std::string name : {"inverse.dat", "./inverse.dat", "link.dat", "hard.dat"}) {
    cases.push_back({"output as " + name,
                     "inverse.dat\n" + name + "\ninverse.out\nY\ninverse.lis\n2\nGPS-1234\nN\n",
                     refused_output + listing_asked});
  }
  cases.push_back(
      {"listing as input",
       "inverse.dat\ninverse.out\nY\nlink.dat\ninverse.lis\n2\n"
       "GPS-1234\nN\n",
       kInverseInputName + kOutputName + listing_asked + kThatIsInput + kInverseListingName});
  cases.push_back(
      {"listing as output",
       "inverse.dat\ninverse.out\nY\n./inverse.out\n"
       "inverse.lis\n2\nGPS-1234\nN\n",
       kInverseInputName + kOutputName + listing_asked + kAlreadyOpen + kInverseListingName});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    copy_fixtures({"inverse.dat"});
    std::filesystem::create_symlink("inverse.dat", "link.dat");
    std::filesystem::create_hard_link("inverse.dat", "hard.dat");
    const std::string screen = run_program(inverse_run(c.keyboard));
    EXPECT_TRUE(same_lines(inverse_screen(c.names, zone_messages()), screen));
    EXPECT_TRUE(same_bytes(golden("inverse.dat"), read_file("inverse.dat")));
    EXPECT_TRUE(same_bytes(golden("inverse.out"), read_file("inverse.out")));
    EXPECT_TRUE(same_bytes(golden("inverse.lis"), read_file("inverse.lis")));
  }
}

TEST(BatchInverse, EndOfKeyboardInputInsideTheDialogue) {
  // Each case stops typing at one question of the run; the program ends in an
  // orderly way right after it, the input is untouched, and the files created
  // so far are kept.
  struct Case {
    const char* where;
    std::string keyboard;
    std::string screen_after_menu;
    std::vector<std::string> files;
  };
  const std::vector<std::string> before{"inverse.dat", "old.out"};
  const std::vector<std::string> with_output{"inverse.dat", "new.out", "old.out"};
  const std::vector<std::string> with_both{"inverse.dat", "new.lis", "new.out", "old.out"};
  const std::string start = kInverseStart + kInverseInputName;
  const std::string output_asked = start + kOutputName;
  const std::string listing_asked = output_asked + kListingWanted;
  const std::string named = listing_asked + kInverseListingName;
  const std::string both = "2\nN\ninverse.dat\nnew.out\nY\nnew.lis\n";
  const std::vector<Case> cases{
      {"input file name", "2\nN\n", start, before},
      {"try again", "2\nN\nmissing.dat\n", start + kInverseTryAgain, before},
      {"output name", "2\nN\ninverse.dat\n", output_asked, before},
      {"write over", "2\nN\ninverse.dat\nold.out\n", output_asked + kInverseWriteOver, before},
      {"listing question", "2\nN\ninverse.dat\nnew.out\n", listing_asked, with_output},
      {"listing name", "2\nN\ninverse.dat\nnew.out\nY\n", named, with_output},
      {"listing kind", both, named + kListingKind, with_both},
      {"project number", both + "1\n", named + kListingKind + kProjectNumber, with_both},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Scratch scratch;
    copy_fixtures({"inverse.dat"});
    write_file("old.out", "an old output file\n");
    EXPECT_TRUE(same_lines(kMenu + c.screen_after_menu + kEnd, run_program(c.keyboard)));
    EXPECT_EQ(files_here(), c.files);
    EXPECT_TRUE(same_bytes(golden("inverse.dat"), read_file("inverse.dat")));
    EXPECT_EQ(read_file("old.out"), "an old output file\n");
  }
}

}  // namespace
}  // namespace korvan
