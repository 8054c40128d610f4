// Output files on a device that is full (/dev/full takes no byte): nothing
// can be saved there, but what is lost must not be lost in silence. Every
// listing and record file that could not be written in full is named on the
// screen with the reason when it is closed, also at the end of the keyboard
// input; a file written over that is no plain file (/dev/null) is no fault.
//
// Regression: these runs used to end as if the listing had been written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_process.h"
#include "robustness/hostile.h"

namespace korvan::testing {
namespace {

const std::string kLost = "0 FILE WAS NOT WRITTEN IN FULL: /dev/full: NO SPACE LEFT ON DEVICE\n";

class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    folder_.make("IN.DAT", lines({kStation1, kGrid1, kStation2, kGrid3}));
  }
  ProcessResult run(const std::string& keys) {
    const ProcessResult r = run_korvan(keys);
    EXPECT_TRUE(ended_in_order(r));
    EXPECT_TRUE(folder_.unchanged());
    return r;
  }
  Folder folder_;
};

TEST_F(FullDisk, BatchForwardListing) {
  const ProcessResult r = run("1\nN\nIN.DAT\n/dev/full\nY\n0404\n1\nT\nN\n");
  EXPECT_NE(r.screen.find(kLost + "0END OF ROUTINE GPs TO SPCs\n"), std::string::npos) << r.screen;
}

// A listing of many buffers, made on several threads: the file writes each
// full buffer behind the thread that fills it, and the failure of those
// writes is told at the close all the same.
TEST_F(FullDisk, BatchForwardListingOfManyBuffersOnThreads) {
  std::string many;
  for (int i = 0; i < 5000; ++i) many += lines({kStation1, kStation2});
  folder_.make("MANY.DAT", many);
  ProcessOptions options;
  options.environment = {{"KORVAN_THREADS", "3"}};
  const ProcessResult r =
      run_korvan("1\nN\nMANY.DAT\n/dev/full\nY\n0404,0405,0403\n1\nT\nN\n", options);
  EXPECT_TRUE(ended_in_order(r));
  EXPECT_TRUE(folder_.unchanged());
  EXPECT_NE(r.screen.find(kLost + "0END OF ROUTINE GPs TO SPCs\n"), std::string::npos)
      << r.screen.substr(r.screen.size() - std::min<std::size_t>(r.screen.size(), 2000));
}

TEST_F(FullDisk, BatchInverseOutputAndListing) {
  const ProcessResult records = run("2\nN\nIN.DAT\n/dev/full\nY\nY\nPC.LST\n1\nT\nN\n");
  EXPECT_EQ(count_of(records.screen, kLost), 1u) << records.screen;
  EXPECT_EQ(count_of(folder_.read("PC.LST"), "NEVADA C"), 1u);
  const ProcessResult listing = run("2\nN\nIN.DAT\nOUT.DAT\nY\n/dev/full\nY\n1\nT\nN\n");
  EXPECT_EQ(count_of(listing.screen, kLost), 1u) << listing.screen;
  EXPECT_EQ(records_of_file(folder_.read("OUT.DAT")), 4u);
}

TEST_F(FullDisk, InteractiveListingAndRecordFile) {
  const ProcessResult forward =
      run("1\nY\nY\n/dev/full\nY\nS\n34 20 00\n118 30 00\nW\n0405\nN\nN\n");
  EXPECT_NE(forward.screen.find(kLost + "0END OF ROUTINE GPs TO SPCs\n"), std::string::npos)
      << forward.screen;
  const ProcessResult inverse = run("2\nY\nN\nY\n/dev/full\nY\n600000.0\n1950000.0\n0405\nN\nN\n");
  EXPECT_NE(inverse.screen.find(kLost + "0END OF ROUTINE SPC TO GP\n"), std::string::npos)
      << inverse.screen;
}

TEST_F(FullDisk, EndOfInputWithTheListingOpen) {
  const ProcessResult r = run("1\nY\nY\n/dev/full\nY\nS\n34 20 00\n118 30 00\nW\n0405\n");
  EXPECT_TRUE(r.screen.ends_with(kLost + "0END OF PROGRAM KORVAN\n")) << r.screen;
}

TEST_F(FullDisk, WritingOverDevNullIsNoFault) {
  const ProcessResult r = run("1\nN\nIN.DAT\n/dev/null\nY\n0404\n1\nT\nN\n");
  EXPECT_EQ(r.screen.find("NOT WRITTEN IN FULL"), std::string::npos) << r.screen;
}

// The batch commands, run in the folder, tell a file lost on a full disk
// with its name and reason, and fail the run; the other output is still written.
TEST_F(FullDisk, BatchCommandsFailTheRun) {
  struct Case {
    std::vector<std::string> args;
    const char* written;  // the output that is not on the full disk, or ""
  };
  const Case cases[]{
      {{"batch", "forward", "IN.DAT", "-z", "0404", "-l", "/dev/full", "--force"}, ""},
      {{"batch", "inverse", "IN.DAT", "-o", "/dev/full", "--force"}, ""},
      {{"batch", "inverse", "IN.DAT", "-o", "/dev/full", "-l", "PC.LST", "--force"}, "PC.LST"},
      {{"batch", "inverse", "IN.DAT", "-o", "OUT.DAT", "-l", "/dev/full", "--force"}, "OUT.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[5]);
    const CliResult r = run_cli(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("/dev/full"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    if (*c.written != 0) {
      EXPECT_TRUE(folder_.read(c.written).find("NEVADA C") != std::string::npos) << c.written;
    }
  }
  EXPECT_TRUE(folder_.unchanged());
}

}  // namespace
}  // namespace korvan::testing
