// The thread setting of a batch run, KORVAN_THREADS, read by the real program:
// a value it cannot use is named in one line on standard error and the run
// goes on with the default, the processors the program may run on.
//
// Regression: unusable values were ignored in silence, and the default counted
// every processor of the machine, so under `taskset -c 0` four workers shared
// one processor.
#include <gtest/gtest.h>
#include <sched.h>

#include <cstddef>
#include <string>

#include "batch/record_runs.h"
#include "robustness/hostile.h"

namespace korvan::testing {
namespace {

const std::string kInput = lines({kStation1, kStation2, kHeight1, kStation3});
const std::string kKeys = "1\nN\nIN.DAT\nRUN.LIS\n0404,0405\n1\nT\nN\n";

std::string message(const std::string& setting, int threads) {
  return "korvan: KORVAN_THREADS=" + setting + " is not a number from 1 to 64; using " +
         std::to_string(threads) + "\n";
}

int default_for(const cpu_set_t& allowed) {
  return std::min(CPU_COUNT(&allowed), 64);
}

struct Outcome {
  std::string errors, listing;
};

Outcome run_with(Folder& f, const std::string& setting) {
  ProcessOptions options;
  options.environment = {{"KORVAN_THREADS", setting}};
  const ProcessResult r = run_korvan(kKeys, options);
  EXPECT_TRUE(ended_in_order(r)) << setting;
  Outcome run{r.errors, f.read("RUN.LIS")};
  std::remove("RUN.LIS");
  return run;
}

// A folder with a small batch file, and the processors this test may use.
class ThreadSetting : public ::testing::Test {
 protected:
  void SetUp() override {
    f.make("IN.DAT", kInput);
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  }
  Folder f;
  cpu_set_t allowed{};
};

TEST_F(ThreadSetting, UnusableValueIsNamedOnceAndTheRunGoesOnWithTheDefault) {
  ProcessOptions plain;
  plain.unset = {"KORVAN_THREADS"};
  const ProcessResult reference = run_korvan(kKeys, plain);
  ASSERT_TRUE(ended_in_order(reference));
  EXPECT_EQ(reference.errors, "");
  const std::string listing = f.read("RUN.LIS");
  std::remove("RUN.LIS");
  const std::pair<const char*, bool> cases[]{
      // the setting, and whether it is usable
      {"0", false},  {"-1", false}, {"65", false}, {"1000", false}, {"abc", false}, {"4x", false},
      {" 2", false}, {"", false},   {"1", true},   {"3", true},     {"64", true},
  };
  for (const auto& [setting, usable] : cases) {
    const Outcome run = run_with(f, setting);
    EXPECT_EQ(run.errors, usable ? "" : message(setting, default_for(allowed)))
        << "[" << setting << "]";
    EXPECT_EQ(run.listing, listing) << "[" << setting << "]";
  }
}

// The default follows the processors the program may use, which the child
// inherits from this test: one, then two where the machine has them.
TEST_F(ThreadSetting, DefaultIsTheProcessorsThisProcessMayUse) {
  cpu_set_t narrow;
  CPU_ZERO(&narrow);
  std::size_t cpu = 0;
  for (int taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    CPU_SET(cpu, &narrow);
    ++taken;
    ASSERT_EQ(::sched_setaffinity(0, sizeof narrow, &narrow), 0);
    const Outcome run = run_with(f, "none");
    EXPECT_EQ(run.errors, message("none", taken));
  }
  ASSERT_EQ(::sched_setaffinity(0, sizeof allowed, &allowed), 0);
}

}  // namespace
}  // namespace korvan::testing
