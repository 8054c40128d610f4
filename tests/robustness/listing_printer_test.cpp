// The listing printer with a listing that does not exist or cannot be read,
// a printer that cannot be opened or fails while printing, the listing named
// as its own printer, and listings that are no listing at all. Each ends
// with a one-line message and the menu's question, or prints every line as
// 133 columns; the listing is never changed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "robustness/hostile.h"

namespace korvan::testing {
namespace {

// Runs the korvan program with scripted keys: 3 chooses the listing printer, the next line names
// the listing, and N declines another run. Each test puts its files in a Folder, names the printer
// through KORVAN_PRINTER or leaves it unset so that lp is wanted, and then searches the captured
// screen. Where the printer is the file PRN.OUT, its absence shows that no job was begun, and its
// bytes show the printed layout. The print helper serves the tests that need no special process
// options; the others build their own ProcessOptions.
const std::string kAnother = "0  DO YOU WANT TO GO TO ANOTHER \n";
// Column 1 of each line is carriage control: 1 starts a page, 0 leaves a blank line, a blank moves
// to the next line. The listing is a good one, so a test that uses it can fail only by its
// permissions or its printer.
const std::string kListing = "1\n0 FIRST PAGE\n LINE\n1\n SECOND PAGE\n";

// The checks are EXPECT because ASSERT leaves by a plain return, which a function with a result
// cannot have. Every caller thus also checks that the run ended in order and that the folder's
// files kept their content.
ProcessResult print(const Folder& f, const std::string& name, const std::string& printer,
                    std::vector<std::string> unset = {}) {
  ProcessOptions options;
  if (!printer.empty()) options.environment.push_back({"KORVAN_PRINTER", printer});
  options.unset = std::move(unset);
  const ProcessResult r = run_korvan("3\n" + name + "\nN\n", options);
  EXPECT_TRUE(ended_in_order(r));
  EXPECT_TRUE(f.unchanged());
  return r;
}

TEST(HostilePrinter, ListingThatCannotBeRead) {
  struct Case {
    const char* what;
    std::string name;
    std::string says;
  };
  const Case cases[]{
      {"no such file", "NOPE.LST", "0 FILE CANNOT BE READ: NO SUCH FILE OR DIRECTORY\n"},
      {"a folder", "SUBDIR", "0 FILE CANNOT BE READ: IT IS A DIRECTORY\n"},
      {"all blanks", std::string(80, ' '), "0 FILE CANNOT BE READ: NO FILE NAME GIVEN\n"},
      {"a path through a missing folder", "NODIR/LIST.TXT",
       "0 FILE CANNOT BE READ: NO SUCH FILE OR DIRECTORY\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so that a PRN.OUT from one case cannot be taken for the next
    // one's.
    Folder f;
    std::filesystem::create_directory(f.dir() / "SUBDIR");
    const ProcessResult r = print(f, c.name, (f.dir() / "PRN.OUT").string());
    // The blank and line feed in front pin the message to the start of a line, and kAnother right
    // behind it shows that nothing comes between message and question.
    EXPECT_NE(r.screen.find(" \n" + c.says + kAnother), std::string::npos) << r.screen;
    EXPECT_FALSE(f.has("PRN.OUT")) << "no print job for a listing that cannot be read";
  }
}

// Regression: a named pipe without a writer as the listing made the program
// wait for ever at the open.
TEST(HostilePrinter, ListingThatIsNoPlainFile) {
  Folder f;
  ASSERT_EQ(::mkfifo((f.dir() / "PIPE").c_str(), 0666), 0);
  // The two would hang in different places: the pipe at the open, as it has no writer, and
  // /dev/zero at the read, as it never comes to an end.
  for (const char* name : {"PIPE", "/dev/zero"}) {
    SCOPED_TRACE(name);
    ProcessOptions options{{{"KORVAN_PRINTER", (f.dir() / "PRN.OUT").string()}}, {}, false, 30};
    const ProcessResult r = run_korvan("3\n" + std::string(name) + "\nN\n", options);
    EXPECT_TRUE(ended_in_order(r));
    EXPECT_NE(r.screen.find("0 FILE CANNOT BE READ: IT IS NOT A PLAIN FILE\n" + kAnother),
              std::string::npos)
        << r.screen;
    EXPECT_FALSE(f.has("PRN.OUT"));
  }
}

TEST(HostilePrinter, ListingWithoutReadPermission) {
  Folder f;
  f.make("LIST.TXT", kListing);
  ::chmod((f.dir() / "LIST.TXT").c_str(), 0);
  // Needed for the run as nobody, who must be able to reach the folder; otherwise the refusal
  // could come from the folder and not from the listing's mode 0.
  f.open_to_all();
  // Root reads a file whatever its mode, so a test run by root starts the program as nobody; any
  // other user is already stopped by mode 0.
  ProcessOptions options{
      {{"KORVAN_PRINTER", (f.dir() / "PRN.OUT").string()}}, {}, ::geteuid() == 0, 120};
  const ProcessResult r = run_korvan("3\nLIST.TXT\nN\n", options);
  // An empty screen with this status means that the program never started, which says nothing
  // about the listing.
  if (r.exit_status == kCannotExecute && r.screen.empty())
    GTEST_SKIP() << "cannot run without root's rights";
  EXPECT_TRUE(ended_in_order(r));
  EXPECT_NE(r.screen.find("0 FILE CANNOT BE READ: PERMISSION DENIED\n" + kAnother),
            std::string::npos)
      << r.screen;
  EXPECT_FALSE(f.has("PRN.OUT"));
}

TEST(HostilePrinter, PrinterThatCannotBeOpened) {
  Folder f;
  f.make("LIST.TXT", kListing);
  // The link's target is relative to the link's own folder, so SOFT.TXT is LIST.TXT under a second
  // name, which a comparison of the two names alone would miss.
  std::filesystem::create_symlink("LIST.TXT", f.dir() / "SOFT.TXT");
  const std::string folder = f.dir().string();
  struct Case {
    std::string printer;
    std::string says;
  };
  const Case cases[]{
      {"/no/such/folder/prn",
       "0 PRINTER CANNOT BE REACHED: /no/such/folder/prn: NO SUCH FILE OR DIRECTORY\n"},
      {folder, "0 PRINTER CANNOT BE REACHED: " + folder + ": IS A DIRECTORY\n"},
      {folder + "/LIST.TXT",
       "0 PRINTER CANNOT BE REACHED: " + folder + "/LIST.TXT: IT IS THE FILE BEING PRINTED\n"},
      {folder + "/SOFT.TXT",
       "0 PRINTER CANNOT BE REACHED: " + folder + "/SOFT.TXT: IT IS THE FILE BEING PRINTED\n"},
  };
  // One folder serves all cases, since print checks after each run that the listing is unchanged:
  // a printer opened for writing before the comparison would have emptied it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    const ProcessResult r = print(f, "LIST.TXT", c.printer);
    EXPECT_NE(r.screen.find(c.says + kAnother), std::string::npos) << r.screen;
    EXPECT_EQ(r.screen.find("JOB COMPLETED"), std::string::npos);
  }
}

// A named pipe that nobody reads, set as the printer, made the printer's open
// wait for ever (the program hung after "TYPE NAME:"); it is refused now.
TEST(HostilePrinter, PrinterThatIsAPipeNobodyReads) {
  Folder f;
  f.make("LIST.TXT", kListing);
  ASSERT_EQ(::mkfifo((f.dir() / "PIPE").c_str(), 0666), 0);
  ProcessOptions options{{{"KORVAN_PRINTER", (f.dir() / "PIPE").string()}}, {}, false, 20};
  const ProcessResult r = run_korvan("3\nLIST.TXT\nN\n", options);
  EXPECT_TRUE(ended_in_order(r));
  // Only the start of the message is checked; the reason that follows is left open.
  EXPECT_NE(r.screen.find("0 PRINTER CANNOT BE REACHED: "), std::string::npos) << r.screen;
}

TEST(HostilePrinter, NoPrintCommand) {
  Folder f;
  f.make("LIST.TXT", kListing);
  // With KORVAN_PRINTER unset, a setting inherited from the tester's shell cannot stand in for lp,
  // and the PATH leads to no folder where lp could be found.
  ProcessOptions options{{{"PATH", "/nonexistent"}}, {"KORVAN_PRINTER"}, false, 120};
  const ProcessResult r = run_korvan("3\nLIST.TXT\nN\n", options);
  EXPECT_TRUE(ended_in_order(r));
  EXPECT_NE(r.screen.find("0 PRINTER CANNOT BE REACHED: THE PRINT COMMAND lp IS NOT INSTALLED\n" +
                          kAnother),
            std::string::npos)
      << r.screen;
  EXPECT_TRUE(f.unchanged());
}

TEST(HostilePrinter, PrinterThatFailsWhilePrinting) {
  // /dev/full opens like any device but refuses each write with ENOSPC, so the failure comes after
  // the printer has been accepted.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Folder f;
  std::string listing;
  // 2000 lines of 24 bytes make 48000 bytes, so that the output does not just sit in a small
  // buffer until the close.
  for (int i = 0; i < 2000; ++i) listing += " LINE OF A LONG LISTING\n";
  f.make("LIST.TXT", listing);
  const ProcessResult r = print(f, "LIST.TXT", "/dev/full");
  EXPECT_NE(r.screen.find("0 PRINTING FAILED: NO SPACE LEFT ON DEVICE\n" + kAnother),
            std::string::npos)
      << r.screen;
  EXPECT_EQ(r.screen.find("JOB COMPLETED"), std::string::npos);
}

// Whatever the file holds, each printed line is a form feed alone or 133
// columns, and there are two form feeds at the end.
TEST(HostilePrinter, ListingsThatAreNoListing) {
  std::string random(20000, ' ');
  unsigned state = 12345;
  // The fixed start value gives the same bytes on every run, so a failure can be repeated. The top
  // byte is taken because the low bits of such a generator repeat after a short period; the first
  // state is 3554416254, which gives the byte 211.
  for (char& c : random) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
  const std::pair<const char*, std::string> files[]{
      {"empty", ""},
      {"one line of 1 MB", std::string(1 << 20, 'Q')},
      {"NUL bytes", std::string(3000, '\0') + "\n\0\n"},
      {"random bytes", random},
      {"CRLF line ends", "1\r\n0 FIRST\r\n LINE\r\n"},
  };
  for (const auto& [what, text] : files) {
    SCOPED_TRACE(what);
    Folder f;
    f.make("LIST.TXT", text);
    const ProcessResult r = print(f, "LIST.TXT", (f.dir() / "PRN.OUT").string());
    EXPECT_NE(r.screen.find("  JOB COMPLETED   \n"), std::string::npos) << r.screen;
    const std::string printed = f.read("PRN.OUT");
    // Must hold before the walk below: it also proves that the text ends in a line feed, so each
    // search for one succeeds.
    ASSERT_TRUE(printed.ends_with("\f\r\n\f\r\n")) << what;
    // Walks from line feed to line feed. For a form feed line at 0, end is 2, the line is the one
    // byte before the CR, and the next start is 3.
    for (std::size_t start = 0; start < printed.size();) {
      const std::size_t end = printed.find('\n', start);
      ASSERT_NE(end, std::string::npos);
      // The test end > start comes first: on an empty line, printed[end - 1] would be the line
      // feed before it, or lie outside the text when end is 0.
      ASSERT_TRUE(end > start && printed[end - 1] == '\r') << "a line feed without its CR";
      const std::string line = printed.substr(start, end - 1 - start);
      // A full line takes 135 bytes with its CR and LF, which are not counted here. EXPECT lets
      // the walk go on, so every line of a wrong width is reported.
      EXPECT_TRUE(line == "\f" || line.size() == 133) << line.size() << " columns";
      start = end + 1;
    }
  }
}

}  // namespace
}  // namespace korvan::testing
