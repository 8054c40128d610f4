// A limit on the number of processes that lets a batch run start none of its
// threads (RLIMIT_NPROC, as on a crowded shared machine): the run converts
// its records on the program's own thread and writes the same listing.
//
// Regression: the run ended with a program error and a listing without stations.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "robustness/hostile.h"

namespace korvan::testing {
namespace {

TEST(ProcessLimit, BatchRunThatCanStartNoThreadConvertsOnItsOwn) {
  if (::geteuid() != 0) GTEST_SKIP() << "the limit is set for the user nobody, which needs root";
  Folder f;
  f.make("IN.DAT", lines({kStation1, kStation2, kHeight1, kStation3}));
  f.open_to_all();
  ProcessOptions limited;
  // Under the address sanitizer the leak check at the end needs a thread of
  // its own, which the limit forbids; it is left out for this run only.
  limited.environment = {{"KORVAN_THREADS", "4"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
  limited.as_nobody = true;
  limited.process_limit = 1;  // the program itself: no thread more
  const ProcessResult r = run_korvan("1\nN\nIN.DAT\nLIMITED.LIS\n0404,0405\n1\nT\nN\n", limited);
  if (r.exit_status == kCannotExecute && r.screen.empty()) {
    GTEST_SKIP() << "the program cannot be run without root's rights here";
  }
  EXPECT_TRUE(ended_in_order(r));
  ASSERT_TRUE(ended_in_order(run_korvan("1\nN\nIN.DAT\nSEEN.LIS\n0404,0405\n1\nT\nN\n")));
  EXPECT_EQ(f.read("LIMITED.LIS"), f.read("SEEN.LIS"));
}

}  // namespace
}  // namespace korvan::testing
