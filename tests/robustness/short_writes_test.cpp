// Writes that the system takes only in part, or that a signal interrupts
// before they write a byte (EINTR), are every file system's right: the
// files of a run must be the same, byte for byte, whatever each write took.
// A small preloaded writev (support/short_writes.cpp) makes every write to a
// file short, or every other one interrupted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "robustness/hostile.h"

namespace korvan::testing {
namespace {

std::string many_grid_records(std::size_t count) {
  std::string text;
  std::string line = kGrid1;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = "GRID " + std::to_string(i);
    name.resize(30, ' ');
    line.replace(14, name.size(), name);
    (text += i % 50 == 7 ? kHeight11 : line) += '\n';
  }
  return text;
}

struct Files {
  std::string records;
  std::string listing;
};

TEST(ShortWrites, FilesAreTheSameWhateverEachWriteTakes) {
  const std::string input = many_grid_records(20000);
  const std::vector<std::string> command{"batch",   "inverse", "IN.DAT", "-o",
                                         "OUT.DAT", "-l",      "PC.LST", "--force"};
  Files want;
  {
    Folder f;
    f.make("IN.DAT", input);
    ProcessOptions options;
    options.arguments = command;
    const ProcessResult r = run_korvan("", options);
    ASSERT_EQ(r.exit_status, 0) << r.errors;
    want = {f.read("OUT.DAT"), f.read("PC.LST")};
    ASSERT_GT(want.listing.size(), 1u << 20);
  }
  for (const char* mode : {"short", "eintr"}) {
    for (const char* threads : {"1", "4"}) {
      SCOPED_TRACE(::testing::Message() << mode << " writes, threads " << threads);
      Folder f;
      f.make("IN.DAT", input);
      f.make("OUT.DAT", "AN OLD FILE, WRITTEN OVER\n");
      f.may_change("OUT.DAT");
      const std::string log = (f.dir() / "faults.log").string();
      ProcessOptions options;
      options.arguments = command;
      options.timeout_seconds = 60;  // a write that never ends writes on and on
      options.environment = {{"LD_PRELOAD", KORVAN_SHORT_WRITES},
                             {"KORVAN_SHORT_WRITES", mode},
                             {"KORVAN_SHORT_WRITES_LOG", log},
                             {"KORVAN_THREADS", threads}};
      // The address sanitizer wants its runtime first of all libraries, and
      // the preloaded one comes before it: it is told that this is meant.
      const char* asan = std::getenv("ASAN_OPTIONS");
      options.environment.push_back(
          {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0"});
      const ProcessResult r = run_korvan("", options);
      ASSERT_FALSE(r.timed_out) << "the run did not end";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
      if (!f.has("faults.log")) {
        GTEST_SKIP() << "the preloaded writev cannot be used with this sanitizer: " << r.errors;
      }
#endif
      ASSERT_TRUE(f.has("faults.log")) << "the preloaded writev was not used: " << r.errors;
      EXPECT_GT(std::stol(f.read("faults.log")), 0) << "no write was made short or interrupted";
      EXPECT_EQ(r.exit_status, 0) << r.errors;
      EXPECT_TRUE(f.unchanged());
      EXPECT_TRUE(f.read("OUT.DAT") == want.records) << "the records differ";
      EXPECT_TRUE(same_screen(want.listing, f.read("PC.LST"))) << "the listing differs";
      EXPECT_TRUE(nothing_hidden(f.dir()));
    }
  }
}

}  // namespace
}  // namespace korvan::testing
