// Hostile file names typed to the real program: a folder, a path through a
// folder that does not exist, files without read or write permission, all
// blanks, exactly 30 characters and longer, leading blanks; and an output or
// listing that names the input file or the other output, also through a
// link. Each must get a clear message and the name asked again (or the
// try-again question), never a crash, a hang, or a file written over.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "robustness/hostile.h"

namespace korvan::testing {
namespace {

const std::string kTryAgain =
    "  FILE DOES NOT EXITS, DO YOU WANT TO \n  TRY AGAIN (Y/N)\n  TYPE ANSWER \n\n";
const std::string kWriteOver =
    "  FILE ALREADY EXIST, DO YOU WANT TO \n  WRITE OVER IT  (Y/N) \n  TYPE ANSWER : \n\n";
const std::string kListingPrompt = " NAME OF OUTPUT FILE-\n";
const std::string kTooLong = "0 FILE NAME LONGER THAN 30 CHARACTERS, TYPE ANOTHER NAME\n";
const std::string kIsInput = "0 THAT IS THE INPUT FILE, TYPE ANOTHER NAME\n";
const std::string kIsOutput = "0 THAT FILE IS ALREADY OPEN FOR OUTPUT, TYPE ANOTHER NAME\n";

// The batch forward run with `input_answers` for its input file and
// `listing_answers` for its listing; the run then converts IN.DAT.
std::string forward_keys(const std::string& input_answers, const std::string& listing_answers) {
  return "1\nN\n" + input_answers + listing_answers + "0404\n1\nT\nN\n";
}

void make_input(Folder& f) {
  f.make("IN.DAT", lines({kStation1, kStation2}));
}

// The run went on to list both stations of IN.DAT in `listing`.
::testing::AssertionResult converted_into(const Folder& f, const std::string& listing) {
  if (!f.has(listing)) return ::testing::AssertionFailure() << "no listing " << listing;
  const std::string text = f.read(listing);
  if (count_of(text, "PINE CREEK RM 3") != 1 || count_of(text, "SIERRA AZ MK") != 1) {
    return ::testing::AssertionFailure() << "the stations are not listed in " << listing << ":\n"
                                         << text;
  }
  return listing_well_formed(text);
}

struct NameCase {
  const char* what;
  std::string name;
  std::string says;  // the line with the cause before the question; none for the question's own
};

const std::string kCannotRead = "0 FILE CANNOT BE READ: ";
const std::string kCannotWrite = "0 FILE CANNOT BE WRITTEN: ";

// The try-again question names one cause, a file that does not exist; any
// other cause is told on the line before it.
TEST(HostileFileName, InputThatCannotBeOpenedAsksToTryAgain) {
  const NameCase cases[]{
      {"a folder", "SUBDIR", kCannotRead + "IT IS A DIRECTORY\n"},
      {"a path through a missing folder", "NODIR/IN.DAT", ""},
      {"all blanks", std::string(30, ' '), kCannotRead + "NO FILE NAME GIVEN\n"},
      {"an empty line", "", kCannotRead + "NO FILE NAME GIVEN\n"},
      {"leading blanks: another name", "  IN.DAT", ""},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    Folder f;
    make_input(f);
    std::filesystem::create_directory(f.dir() / "SUBDIR");
    const ProcessResult r = run_korvan(forward_keys(c.name + "\nY\nIN.DAT\n", "GP.LST\n"));
    EXPECT_TRUE(ended_in_order(r));
    EXPECT_NE(
        r.screen.find(" NAME OF INPUT FILE-\n" + c.says + kTryAgain + " NAME OF INPUT FILE-\n"),
        std::string::npos)
        << r.screen;
    EXPECT_TRUE(f.unchanged());
    EXPECT_TRUE(converted_into(f, "GP.LST"));
  }
}

TEST(HostileFileName, InputWithoutReadPermissionAsksToTryAgain) {
  Folder f;
  make_input(f);
  f.make("SECRET.DAT", lines({kStation3}));
  ::chmod((f.dir() / "SECRET.DAT").c_str(), 0);
  KORVAN_RUN_AS_NOBODY(f, forward_keys("SECRET.DAT\nY\nIN.DAT\n", "GP.LST\n"), r);
  EXPECT_TRUE(ended_in_order(r));
  EXPECT_NE(
      r.screen.find(" NAME OF INPUT FILE-\n" + kCannotRead + "PERMISSION DENIED\n" + kTryAgain),
      std::string::npos)
      << r.screen;
  EXPECT_TRUE(converted_into(f, "GP.LST"));
}

// Regression: a named pipe without a writer as the input made the program
// wait for ever at the open, and /dev/zero (one endless line) made it read
// until memory ran out. A batch input is read twice, so it must be a plain
// file; anything else gets the try-again question.
TEST(HostileFileName, InputThatIsNoPlainFileAsksToTryAgain) {
  Folder f;
  make_input(f);
  ASSERT_EQ(::mkfifo((f.dir() / "PIPE").c_str(), 0666), 0);
  for (const std::string name : {"PIPE", "/dev/zero", "/dev/null"}) {
    SCOPED_TRACE(name);
    const ProcessResult r =
        run_korvan(forward_keys(name + "\nY\nIN.DAT\n", "GP.LST\n"), {{}, {}, false, 30});
    EXPECT_TRUE(ended_in_order(r));
    EXPECT_NE(r.screen.find(" NAME OF INPUT FILE-\n" + kCannotRead + "IT IS NOT A PLAIN FILE\n" +
                            kTryAgain),
              std::string::npos)
        << r.screen;
    EXPECT_TRUE(converted_into(f, "GP.LST"));
    std::filesystem::remove(f.dir() / "GP.LST");
  }
}

// Regression: a named pipe that nobody reads, written over as the listing,
// made the program wait for ever at the open.
TEST(HostileFileName, ListingThatIsAPipeNobodyReadsIsAskedAgain) {
  Folder f;
  make_input(f);
  ASSERT_EQ(::mkfifo((f.dir() / "PIPE").c_str(), 0666), 0);
  const ProcessResult r =
      run_korvan(forward_keys("IN.DAT\n", "PIPE\nY\nGP.LST\n"), {{}, {}, false, 30});
  EXPECT_TRUE(ended_in_order(r));
  EXPECT_NE(r.screen.find(kWriteOver + "0 FILE CANNOT BE WRITTEN: NO SUCH DEVICE OR ADDRESS\n" +
                          kListingPrompt),
            std::string::npos)
      << r.screen;
  EXPECT_TRUE(converted_into(f, "GP.LST"));
}

TEST(HostileFileName, DecliningToTryAgainEndsTheRunWithoutAListing) {
  Folder f;
  const ProcessResult r = run_korvan("1\nN\nNOFILE.DAT\nN\nN\n");
  EXPECT_TRUE(ended_in_order(r));
  EXPECT_NE(r.screen.find(kTryAgain + "0END OF ROUTINE GPs TO SPCs\n"), std::string::npos)
      << r.screen;
  EXPECT_TRUE(std::filesystem::is_empty(f.dir()));
}

// A listing name that cannot be created: the reason, the write-over
// question (which names only the cause of a file that exists), and after "Y"
// the reason again; then the name is asked again.
TEST(HostileFileName, ListingThatCannotBeWrittenIsAskedAgain) {
  const NameCase cases[]{
      {"a folder", "SUBDIR", kCannotWrite + "IT IS A DIRECTORY\n"},
      {"a path through a missing folder", "NODIR/OUT.LST",
       kCannotWrite + "NO SUCH FILE OR DIRECTORY\n"},
      {"all blanks", std::string(30, ' '), kCannotWrite + "NO FILE NAME GIVEN\n"},
      {"an empty line", "", kCannotWrite + "NO FILE NAME GIVEN\n"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    Folder f;
    make_input(f);
    std::filesystem::create_directory(f.dir() / "SUBDIR");
    const ProcessResult r = run_korvan(forward_keys("IN.DAT\n", c.name + "\nY\nGP.LST\n"));
    EXPECT_TRUE(ended_in_order(r));
    EXPECT_NE(r.screen.find(kListingPrompt + c.says + kWriteOver + c.says + kListingPrompt),
              std::string::npos)
        << r.screen;
    EXPECT_TRUE(f.unchanged());
    EXPECT_TRUE(std::filesystem::is_empty(f.dir() / "SUBDIR"));
    EXPECT_TRUE(converted_into(f, "GP.LST"));
  }
}

TEST(HostileFileName, ListingWithoutWritePermissionIsKept) {
  Folder f;
  make_input(f);
  f.make("LOCKED.LST", "A LISTING THAT MUST STAY\n");
  ::chmod((f.dir() / "LOCKED.LST").c_str(), 0444);
  std::filesystem::create_directory(f.dir() / "RODIR");
  ::chmod((f.dir() / "RODIR").c_str(), 0555);
  KORVAN_RUN_AS_NOBODY(f, forward_keys("IN.DAT\n", "LOCKED.LST\nY\nRODIR/NEW.LST\nY\nGP.LST\n"), r);
  EXPECT_TRUE(ended_in_order(r));
  const std::string denied = kCannotWrite + "PERMISSION DENIED\n";
  // The locked file exists: the question, then the reason; the read-only
  // folder: the reason before the question too.
  EXPECT_EQ(count_of(r.screen, kListingPrompt + kWriteOver + denied + kListingPrompt), 1u)
      << r.screen;
  EXPECT_EQ(count_of(r.screen, kListingPrompt + denied + kWriteOver + denied + kListingPrompt), 1u)
      << r.screen;
  EXPECT_TRUE(f.unchanged());
  EXPECT_FALSE(f.has("RODIR/NEW.LST"));
  EXPECT_TRUE(converted_into(f, "GP.LST"));
}

TEST(HostileFileName, ThirtyCharactersAndLonger) {
  const std::string thirty = "L2345678901234567890123456789Z";
  ASSERT_EQ(thirty.size(), 30u);
  {
    SCOPED_TRACE("exactly 30 characters, and 30 with blanks after them");
    Folder f;
    make_input(f);
    EXPECT_TRUE(ended_in_order(run_korvan(forward_keys("IN.DAT\n", thirty + "\n"))));
    EXPECT_TRUE(converted_into(f, thirty));
    f.may_change(thirty);
    const ProcessResult again = run_korvan(forward_keys("IN.DAT\n", thirty + "     \nY\n"));
    EXPECT_TRUE(ended_in_order(again));
    EXPECT_NE(again.screen.find(kWriteOver), std::string::npos);  // the same file, written over
    EXPECT_TRUE(converted_into(f, thirty));
  }
  for (const std::string& longer : {thirty + "X", thirty + " X", thirty + std::string(200, 'Y')}) {
    SCOPED_TRACE(longer.size());
    Folder f;
    make_input(f);
    const ProcessResult r = run_korvan(forward_keys("IN.DAT\n", longer + "\nGP.LST\n"));
    EXPECT_TRUE(ended_in_order(r));
    EXPECT_NE(r.screen.find(kListingPrompt + kTooLong + kListingPrompt), std::string::npos)
        << r.screen;
    EXPECT_FALSE(f.has(thirty)) << "a file under a name the user did not type";
    EXPECT_TRUE(converted_into(f, "GP.LST"));
  }
  {
    SCOPED_TRACE("an input name longer than 30 characters");
    Folder f;
    make_input(f);
    const ProcessResult r = run_korvan(forward_keys(thirty + "IN.DAT\nIN.DAT\n", "GP.LST\n"));
    EXPECT_TRUE(ended_in_order(r));
    EXPECT_NE(r.screen.find(" NAME OF INPUT FILE-\n" + kTooLong + " NAME OF INPUT FILE-\n"),
              std::string::npos);
    EXPECT_TRUE(converted_into(f, "GP.LST"));
  }
}

TEST(HostileFileName, LeadingBlanksArePartOfTheName) {
  Folder f;
  f.make("  IN.DAT", lines({kStation1, kStation2}));
  const ProcessResult r = run_korvan(forward_keys("  IN.DAT\n", "   GP.LST\n"));
  EXPECT_TRUE(ended_in_order(r));
  EXPECT_TRUE(f.unchanged());
  EXPECT_TRUE(converted_into(f, "   GP.LST"));
  EXPECT_FALSE(f.has("GP.LST"));
}

// The listing of the forward run named as its input: by its name, another
// path, a symbolic link, a hard link. Refused, and the input unchanged.
TEST(HostileFileName, ListingNamedAsTheInputIsRefused) {
  Folder f;
  make_input(f);
  std::filesystem::create_symlink("IN.DAT", f.dir() / "SOFT.DAT");
  std::filesystem::create_hard_link(f.dir() / "IN.DAT", f.dir() / "HARD.DAT");
  std::filesystem::create_directory(f.dir() / "SUB");
  std::filesystem::create_symlink("../IN.DAT", f.dir() / "SUB" / "UP.DAT");
  const std::string absolute = (f.dir() / "IN.DAT").string();
  ASSERT_LE(absolute.size(), 30u);
  const std::string names[]{"IN.DAT",     "./IN.DAT",      "SOFT.DAT", "HARD.DAT",
                            "SUB/UP.DAT", "SUB/../IN.DAT", absolute};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const ProcessResult r = run_korvan(forward_keys("IN.DAT\n", name + "\nGP.LST\n"));
    EXPECT_TRUE(ended_in_order(r));
    EXPECT_NE(r.screen.find(kListingPrompt + kIsInput + kListingPrompt), std::string::npos)
        << r.screen;
    EXPECT_TRUE(f.unchanged());
    EXPECT_TRUE(converted_into(f, "GP.LST"));
    std::filesystem::remove(f.dir() / "GP.LST");
  }
}

// The inverse run: its output named as the input (through a link), its
// listing as the input or as its output (a link made before the output
// existed). Each refused; the input unchanged, the output its own file.
TEST(HostileFileName, InverseOutputsNamedAsTheInputOrEachOtherAreRefused) {
  Folder f;
  f.make("IN.DAT", lines({kGrid1, kHeight11}));
  std::filesystem::create_symlink("IN.DAT", f.dir() / "SOFT.DAT");
  std::filesystem::create_symlink("OUT.DAT",
                                  f.dir() / "LATER.LNK");  // dangling until OUT.DAT is made
  const std::string output_prompt = "0NAME OF KESTRAN OUTPUT FILE WITH *80* RECORDS-\n";
  const std::string listing_prompt = "0  OUTPUT FILE NAME: \n";
  const ProcessResult r = run_korvan(
      "2\nN\nIN.DAT\nIN.DAT\nSOFT.DAT\nOUT.DAT\nY\nSOFT.DAT\nOUT.DAT\nLATER.LNK\nPC."
      "LST\n1\nT\nN\n");
  EXPECT_TRUE(ended_in_order(r));
  EXPECT_EQ(count_of(r.screen, output_prompt + kIsInput), 2u) << r.screen;
  EXPECT_EQ(count_of(r.screen, listing_prompt + kIsInput), 1u) << r.screen;
  EXPECT_EQ(count_of(r.screen, listing_prompt + kIsOutput), 2u) << r.screen;
  EXPECT_TRUE(f.unchanged());
  EXPECT_EQ(records_of_file(f.read("OUT.DAT")), 2u);
  EXPECT_EQ(count_of(f.read("PC.LST"), "CA FOUR"), 1u);
}

// The interactive inverse dialogue: the record file named as its listing.
TEST(HostileFileName, RecordFileNamedAsTheListingIsRefused) {
  Folder f;
  const ProcessResult r = run_korvan(
      "2\nY\nY\nPC.LST\nY\nPC.LST\n./PC.LST\nPC.DAT\nP\n600000.0\n1950000.0\n0405\nN\nN\n");
  EXPECT_TRUE(ended_in_order(r));
  EXPECT_EQ(count_of(r.screen, "0 TYPE FILE NAME:\n\n" + kIsOutput), 2u) << r.screen;
  EXPECT_TRUE(listing_well_formed(f.read("PC.LST")));
  EXPECT_EQ(count_of(f.read("PC.LST"), "PC TO GP PROGRAM"), 1u);
  EXPECT_EQ(records_of_file(f.read("PC.DAT")), 1u);
}

}  // namespace
}  // namespace korvan::testing
