// Files written over: the new file takes the old one's place whole, with
// the old one's permission bits; a symbolic link keeps pointing at the file
// it named, which is the file replaced; a file that gets no line, or whose
// write-over is declined, keeps its old content. Nothing is left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_process.h"
#include "robustness/hostile.h"

namespace korvan::testing {
namespace {

const std::string kOld = lines({record({{7, "*81*"}, {15, "OLD RECORD ONE"}}),
                                record({{7, "*81*"}, {15, "OLD RECORD TWO"}}),
                                record({{7, "*81*"}, {15, "OLD RECORD THREE"}})});

mode_t permission_bits(const std::filesystem::path& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

TEST(WriteOver, ReplacesTheFileWholeWithItsPermissionBitsAndKeepsALink) {
  Folder f;
  f.make("IN.DAT", lines({kGrid1, kHeight11, kGrid3}));
  f.make("OUT.DAT", kOld);
  f.may_change("OUT.DAT");
  ::chmod((f.dir() / "OUT.DAT").c_str(), 0640);
  // The listing is reached through a link to a file in another folder.
  std::filesystem::create_directory(f.dir() / "SUB");
  f.make("SUB/REAL.LST", std::string(20000, '#') + "\n");
  f.may_change("SUB/REAL.LST");
  ::chmod((f.dir() / "SUB" / "REAL.LST").c_str(), 0604);
  std::filesystem::create_symlink("SUB/REAL.LST", f.dir() / "LINK.LST");

  const ProcessResult r = run_korvan("2\nN\nIN.DAT\nOUT.DAT\nY\nY\nLINK.LST\nY\n1\nT\nN\nN\n");
  EXPECT_TRUE(ended_in_order(r));
  EXPECT_TRUE(f.unchanged());
  const std::string records = f.read("OUT.DAT");
  EXPECT_EQ(records_of_file(records), 3u);
  EXPECT_EQ(records.find("OLD RECORD"), std::string::npos) << records;
  EXPECT_EQ(permission_bits(f.dir() / "OUT.DAT"), 0640u);

  EXPECT_TRUE(std::filesystem::is_symlink(f.dir() / "LINK.LST"));
  EXPECT_EQ(std::filesystem::read_symlink(f.dir() / "LINK.LST"), "SUB/REAL.LST");
  const std::string listing = f.read("SUB/REAL.LST");
  EXPECT_TRUE(listing_well_formed(listing));
  EXPECT_EQ(count_of(listing, "NEVADA C"), 1u);
  EXPECT_EQ(listing.find('#'), std::string::npos);
  EXPECT_EQ(permission_bits(f.dir() / "SUB" / "REAL.LST"), 0604u);
  EXPECT_TRUE(nothing_hidden(f.dir()));
  EXPECT_TRUE(nothing_hidden(f.dir() / "SUB"));
}

// An input with no record writes no line to the output written over, and a
// declined write-over writes nothing: the old file stays, bytes and bits.
TEST(WriteOver, AFileThatGetsNoLineKeepsItsOldContent) {
  struct Case {
    const char* what;
    std::string input;
    std::string keys;
  };
  const Case cases[]{
      {"no record in the input", "", "2\nN\nIN.DAT\nOUT.DAT\nY\nN\n1\nT\nN\nN\n"},
      {"write-over declined", lines({kGrid1}),
       "2\nN\nIN.DAT\nOUT.DAT\nN\nNEW.DAT\nN\n1\nT\nN\nN\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder f;
    f.make("IN.DAT", c.input);
    f.make("OUT.DAT", kOld);
    ::chmod((f.dir() / "OUT.DAT").c_str(), 0640);
    const ProcessResult r = run_korvan(c.keys);
    EXPECT_TRUE(ended_in_order(r));
    EXPECT_TRUE(f.unchanged());
    EXPECT_EQ(permission_bits(f.dir() / "OUT.DAT"), 0640u);
    EXPECT_TRUE(nothing_hidden(f.dir()));
  }
}

// A file of another user written over by root keeps its owner and group:
// root's new file takes the old one's place, not its ownership.
TEST(WriteOver, KeepsTheOwnerOfTheFileItReplaces) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can write over a file another user owns";
  struct Case {
    const char* how;
    std::vector<std::string> args;  // the batch command, or none for the dialogue
  };
  const Case cases[]{
      {"the dialogue", {}},
      {"batch inverse --force", {"batch", "inverse", "IN.DAT", "-o", "OUT.DAT", "--force"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Folder f;
    f.make("IN.DAT", lines({kGrid1, kGrid3}));
    f.make("OUT.DAT", kOld);
    f.may_change("OUT.DAT");
    const auto path = f.dir() / "OUT.DAT";
    if (::chown(path.c_str(), kNobody, kNobody) != 0) {
      GTEST_SKIP() << "root cannot give a file to another user here";
    }
    ::chmod(path.c_str(), 0640);
    if (c.args.empty()) {
      EXPECT_TRUE(ended_in_order(run_korvan("2\nN\nIN.DAT\nOUT.DAT\nY\nN\n1\nT\nN\nN\n")));
    } else {
      const CliResult r = run_cli(c.args);
      EXPECT_EQ(r.status, 0) << r.err;
    }
    EXPECT_EQ(records_of_file(f.read("OUT.DAT")), 2u);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, kNobody);
    EXPECT_EQ(status.st_gid, kNobody);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_TRUE(f.unchanged());
    EXPECT_TRUE(nothing_hidden(f.dir()));
  }
}

}  // namespace
}  // namespace korvan::testing
