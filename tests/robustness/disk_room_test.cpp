// Files of many megabytes: the disk room a file takes ahead of its writes is
// given back when it is closed, so that each file holds the room of its bytes
// and no more, whether written on one thread or behind threads that convert,
// made new or written over; and its bytes are those of the one-thread run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "robustness/hostile.h"

namespace korvan::testing {
namespace {

// More than the room a file holds of a few pages: the blocks of its last
// bytes, and a block or two of the file system's own.
constexpr std::uintmax_t kSlack = 64 * 1024;

std::uintmax_t disk_room(const std::filesystem::path& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return static_cast<std::uintmax_t>(status.st_blocks) * 512;
}

std::string many_stations() {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += lines({kStation1, kGrid1, kStation2});
  return text;
}

struct Written {
  std::string listing;
  std::string records;
};

// The inverse run of `input` with its record file and listing, on `threads`,
// each file either new or written over an older one.
Written inverse(const std::string& input, const char* threads, bool over) {
  Folder f;
  f.make("IN.DAT", input);
  if (over) {
    f.make("OUT.DAT", "OLD\n");
    f.make("PC.LST", "OLD\n");
    f.may_change("OUT.DAT");
    f.may_change("PC.LST");
  }
  ProcessOptions options;
  options.environment = {{"KORVAN_THREADS", threads}};
  const std::string keys = over ? "2\nN\nIN.DAT\nOUT.DAT\nY\nY\nPC.LST\nY\n1\nG-1\nN\n"
                                : "2\nN\nIN.DAT\nOUT.DAT\nY\nPC.LST\n1\nG-1\nN\n";
  const ProcessResult r = run_korvan(keys, options);
  EXPECT_TRUE(ended_in_order(r)) << r.screen.substr(0, 2000);
  EXPECT_TRUE(f.unchanged());
  for (const char* name : {"OUT.DAT", "PC.LST"}) {
    const std::filesystem::path path = f.dir() / name;
    const std::uintmax_t size = std::filesystem::file_size(path);
    EXPECT_GT(size, 2u << 20) << name;
    EXPECT_LE(disk_room(path), size + kSlack) << name << " on " << threads << " threads";
  }
  return {f.read("PC.LST"), f.read("OUT.DAT")};
}

TEST(DiskRoom, LargeFilesHoldTheRoomOfTheirBytesOnly) {
  const std::string input = many_stations();
  const Written one = inverse(input, "1", false);
  EXPECT_TRUE(listing_well_formed(one.listing));
  EXPECT_TRUE(records_well_formed(one.records));
  for (const char* threads : {"1", "3"}) {
    for (const bool over : {false, true}) {
      const Written w = inverse(input, threads, over);
      EXPECT_EQ(w.listing, one.listing) << threads << " threads, over " << over;
      EXPECT_EQ(w.records, one.records) << threads << " threads, over " << over;
    }
  }
}

}  // namespace
}  // namespace korvan::testing
