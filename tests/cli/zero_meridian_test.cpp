// Longitude 0 on the command line: east, west or unsigned, the meridian of
// Greenwich, converted by the same rule as the dialogue's 000 00 00 E.
#include <gtest/gtest.h>

#include <string>

#include "cli/cli_process.h"
#include "support/program.h"
#include "support/scratch.h"

namespace korvan {
namespace {

using testing::run_cli;
using testing::Scratch;

// 34 20 N 0 E in CA 5: cs2cs EPSG:4269 -> EPSG:26945 gives 6266640.9645 N,
// 10530442.4600 E. A longitude 0 E taken as 360 W would be a turn away.
TEST(ForwardFilter, ZeroLongitudeIsGreenwichEastOrWest) {
  Scratch scratch;
  const std::string want = "6266640.965 10530442.460 0405 67:15:41.05 0.99994854";
  for (const char* lon : {"0", "0E", "0W", "-0", "+0", "0:00:00.0E", "0e"}) {
    const auto r = run_cli({"forward", "-z", "0405"}, std::string("34:20:00 ") + lon + "\n");
    EXPECT_EQ(r.out, want + "\n") << lon << "\n" << r.err;
  }
}

}  // namespace
}  // namespace korvan
