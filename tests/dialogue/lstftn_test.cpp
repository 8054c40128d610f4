// Menu choice 3 run on a scripted keyboard, with KORVAN_PRINTER naming a file
// that stands in for the printer device: the screen is compared line by line
// and the printer's bytes exactly.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "dialogue/printer_fixture.h"
#include "support/compiler_bugs.h"
#include "support/program.h"

namespace korvan {
namespace {

using testing::kJobCompleted;
using testing::print_screen;
using testing::read_bytes;
using testing::run_program;
using testing::same_lines;
using testing::ScopedEnvironment;
using testing::ScratchFolder;
using testing::write_bytes;

std::string blanks(std::size_t n) {
  return std::string(n, ' ');
}

// One printed line: the text blank-padded to 133 columns and the printer's
// line end, carriage return and line feed.
std::string printed(const std::string& text) {
  return text + blanks(133 - text.size()) + "\r\n";
}

const std::string kPage = "\f\r\n";

class ListingPrinter : public ::testing::Test {
 protected:
  void SetUp() override { environment.set("KORVAN_PRINTER", printer); }

  // Prints the file typed as `typed_name` at menu choice 3 and ends the program.
  std::string print(const std::string& typed_name) {
    return run_program("3\n" + typed_name + "\nN\n");
  }

  ScratchFolder folder;
  const std::string printer = folder / "printer";
  const std::string listing = folder / "listing";
  ScopedEnvironment environment;
};

TEST_F(ListingPrinter, ForwardListingReachesThePrinterAsPagesOf133Columns) {
  std::filesystem::copy_file(testing::test_data("listing.lst"), listing);
  EXPECT_TRUE(same_lines(print_screen(kJobCompleted), print(listing)));
  const std::string want = read_bytes(testing::test_data("listing.prn"));
  const std::string got = read_bytes(printer);
  ASSERT_EQ(want.size(), got.size());
  // The first differing byte, shown by its line and column.
  const auto [w, g] = std::mismatch(want.begin(), want.end(), got.begin());
  if (w != want.end()) {
    const auto at = w - want.begin();
    const auto line = std::count(want.begin(), w, '\n') + 1;
    const auto column = at - static_cast<long>(want.rfind('\n', static_cast<std::size_t>(at)) + 1);
    ADD_FAILURE() << "printer bytes differ at line " << line << ", column " << column + 1;
  }
}

TEST_F(ListingPrinter, LinesAndPageMarks) {
  struct Case {
    const char* name;
    std::string listing;
    std::string printer;
  };
  KORVAN_GCC_BUG_105329_BEGIN
  const std::string long_line = "0" + std::string(140, 'X');
  KORVAN_GCC_BUG_105329_END
  const Case cases[] = {
      {"an empty listing prints two form feeds and nothing else", "", kPage + kPage},
      {"a 1 in column 1 is a form feed alone; the rest of its line is not printed",
       "1PAGE HEADER TEXT\n", kPage + kPage + kPage},
      {"a 0 in column 1 is printed with the 0", "0SECOND\n", printed("0SECOND") + kPage + kPage},
      {"a 1 further right is no page mark", " 1 STATION\n", printed(" 1 STATION") + kPage + kPage},
      {"an empty line prints 133 blanks", "\n", printed("") + kPage + kPage},
      {"a longer line is cut after column 133", long_line + "\n",
       long_line.substr(0, 133) + "\r\n" + kPage + kPage},
      {"trailing blanks are kept and padded", "A   \n", printed("A") + kPage + kPage},
      {"a carriage return before the line feed is dropped", "ONE\r\nTWO\r\n",
       printed("ONE") + printed("TWO") + kPage + kPage},
      {"a last line without its terminator is printed", "LAST", printed("LAST") + kPage + kPage},
      {"three page headers give three form feeds in their places",
       "1\n HEAD A\n1\n HEAD B\n1\n HEAD C\n",
       kPage + printed(" HEAD A") + kPage + printed(" HEAD B") + kPage + printed(" HEAD C") +
           kPage + kPage},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(printer);
    write_bytes(listing, c.listing);
    EXPECT_TRUE(same_lines(print_screen(kJobCompleted), print(listing))) << c.name;
    EXPECT_EQ(read_bytes(printer), c.printer) << c.name;
  }
}

TEST_F(ListingPrinter, NameTypedWithTrailingBlanksOpensTheFileWithout) {
  write_bytes(listing, "0ONE\n");
  EXPECT_TRUE(same_lines(print_screen(kJobCompleted), print(listing + "    ")));
  EXPECT_EQ(read_bytes(printer), printed("0ONE") + kPage + kPage);
}

TEST_F(ListingPrinter, ANameLongerThan80ColumnsIsRefusedAndAskedAgain) {
  // A name of exactly 80 characters is read whole; typed with more after it,
  // it would name another file than the one typed, so it is asked again.
  if (listing.size() >= 80) GTEST_SKIP() << "the scratch folder's name is too long";
  const std::string name = listing + std::string(80 - listing.size(), 'n');
  write_bytes(name, "0ONE\n");
  const std::string refused =
      "0 FILE NAME LONGER THAN 80 CHARACTERS, TYPE ANOTHER NAME\n" +
      testing::kPrinterPrompt.substr(testing::kPrinterPrompt.find("    NAME OF INPUT"));
  EXPECT_TRUE(same_lines(print_screen(refused + kJobCompleted), print(name + "EXTRA\n" + name)));
  EXPECT_EQ(read_bytes(printer), printed("0ONE") + kPage + kPage);
}

TEST_F(ListingPrinter, APrinterFileCollectsTheJobsOneAfterTheOther) {
  write_bytes(listing, "0ONE\n");
  const std::string one_print =
      testing::kMenuScreen + testing::kPrinterPrompt + kJobCompleted + testing::kAnotherFunction;
  EXPECT_TRUE(same_lines(one_print + one_print + testing::kEndOfProgram,
                         run_program("3\n" + listing + "\nY\n3\n" + listing + "\nN\n")));
  const std::string job = printed("0ONE") + kPage + kPage;
  EXPECT_EQ(read_bytes(printer), job + job);
}

TEST_F(ListingPrinter, FailuresGiveOneLineAndNoJob) {
  struct Case {
    const char* name;
    std::string printer_setting;
    std::string typed_name;
    std::string message;
  };
  write_bytes(listing, "0ONE\n");
  const std::string missing = folder / "missing";
  const std::string pipe = folder / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const Case cases[] = {
      {"a listing file that does not exist", printer, missing,
       "0 FILE CANNOT BE READ: NO SUCH FILE OR DIRECTORY\n"},
      {"a folder typed as the listing", printer, folder.path().string(),
       "0 FILE CANNOT BE READ: IT IS A DIRECTORY\n"},
      {"an empty name", printer, "", "0 FILE CANNOT BE READ: NO FILE NAME GIVEN\n"},
      // A named pipe kept the open waiting for a writer that never came.
      {"a named pipe typed as the listing", printer, pipe,
       "0 FILE CANNOT BE READ: IT IS NOT A PLAIN FILE\n"},
      {"a printer path in a folder that does not exist", missing + "/lp0", listing,
       "0 PRINTER CANNOT BE REACHED: " + missing + "/lp0: NO SUCH FILE OR DIRECTORY\n"},
      {"the listing itself named as the printer", listing, listing,
       "0 PRINTER CANNOT BE REACHED: " + listing + ": IT IS THE FILE BEING PRINTED\n"},
  };
  for (const auto& c : cases) {
    environment.set("KORVAN_PRINTER", c.printer_setting);
    EXPECT_TRUE(same_lines(print_screen(c.message), print(c.typed_name))) << c.name;
    EXPECT_FALSE(std::filesystem::exists(printer)) << c.name;
    EXPECT_EQ(read_bytes(listing), "0ONE\n") << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(ListingPrinter, AFailedWriteIsReported) {
  // /dev/full takes the open and refuses every write: a printer out of paper.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  environment.set("KORVAN_PRINTER", "/dev/full");
  write_bytes(listing, "0ONE\n");
  EXPECT_TRUE(
      same_lines(print_screen("0 PRINTING FAILED: NO SPACE LEFT ON DEVICE\n"), print(listing)));
}

TEST_F(ListingPrinter, EndOfInputAtTheNameStartsNoJob) {
  write_bytes(listing, "0ONE\n");
  const std::string want = testing::kMenuScreen + testing::kPrinterPrompt + testing::kEndOfProgram;
  EXPECT_TRUE(same_lines(want, run_program("3\n")));
  EXPECT_FALSE(std::filesystem::exists(printer));
  EXPECT_FALSE(is_open(kListing));
  EXPECT_FALSE(is_open(kPrinter));
}

TEST_F(ListingPrinter, WithoutLpTheSpoolerCannotBeReached) {
  // The default printer is the lp command; with no lp on the search path the
  // job cannot start.
  ScratchFolder empty;
  environment.set("KORVAN_PRINTER", std::nullopt);
  environment.set("PATH", empty.path().string());
  write_bytes(listing, "0ONE\n");
  EXPECT_TRUE(same_lines(
      print_screen("0 PRINTER CANNOT BE REACHED: THE PRINT COMMAND lp IS NOT INSTALLED\n"),
      print(listing)));
  EXPECT_FALSE(is_open(kPrinter));
}

// A TMPDIR that names no folder made the program end with an uncaught
// filesystem error when it set up the print command's message file.
TEST_F(ListingPrinter, TemporaryFolderThatDoesNotExistIsNoFailure) {
  ScratchFolder empty;
  environment.set("KORVAN_PRINTER", std::nullopt);
  environment.set("PATH", empty.path().string());
  environment.set("TMPDIR", (empty.path() / "missing").string());
  write_bytes(listing, "0ONE\n");
  EXPECT_TRUE(same_lines(
      print_screen("0 PRINTER CANNOT BE REACHED: THE PRINT COMMAND lp IS NOT INSTALLED\n"),
      print(listing)));
}

}  // namespace
}  // namespace korvan
