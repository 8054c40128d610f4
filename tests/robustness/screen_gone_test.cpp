// A screen that nobody reads any more: `korvan < script | head` whose reader
// has ended. Writing to it must not end the program: the batch run goes on to
// the end of the script and its listing is the one a readable screen gets.
//
// Regression: the first line written to such a screen ended the program by
// SIGPIPE, and the listing lost the lines still in its buffer.
#include <gtest/gtest.h>

#include <string>

#include "robustness/hostile.h"

namespace korvan::testing {
namespace {

TEST(ScreenGone, BatchRunStillWritesItsWholeListing) {
  Folder f;
  f.make("IN.DAT", lines({kStation1, kStation2, kHeight1, kStation3}));
  const std::string keys = "1\nN\nIN.DAT\nGONE.LIS\n0404,0405\n1\nT\nN\n";
  ProcessOptions gone;
  gone.screen_gone = true;
  const ProcessResult r = run_korvan(keys, gone);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0) << "ended by signal " << r.signal;
  EXPECT_EQ(r.exit_status, 0);
  const std::string listing = f.read("GONE.LIS");
  ASSERT_TRUE(ended_in_order(run_korvan("1\nN\nIN.DAT\nSEEN.LIS\n0404,0405\n1\nT\nN\n")));
  EXPECT_EQ(listing, f.read("SEEN.LIS"));
  EXPECT_TRUE(listing_well_formed(listing));
}

}  // namespace
}  // namespace korvan::testing
