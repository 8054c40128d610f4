// Hostile keyboards for the real program: a script made on Windows, answers
// followed by a megabyte of junk, NUL bytes, and random bytes. The screen
// must be the one of the plain script where the typed columns are the same,
// and the program must end in order on any input.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "robustness/hostile.h"

namespace korvan::testing {
namespace {

// The typical forward request: one point in CA 5, no listing.
const std::vector<std::string> kTypical{"1",    "Y", "N", "34 20 00.00000", "118 30 00.00000", "W",
                                        "0405", "N", "N"};

std::string script(const std::vector<std::string>& answers, const std::string& after,
                   const std::string& end) {
  std::string text;
  for (std::string a : answers) {
    a.resize(30, ' ');
    text += a + after + end;
  }
  return text;
}

TEST(HostileKeyboard, CrlfJunkAndNulAfterTheAnswersChangeNothing) {
  Folder f;
  const ProcessResult plain = run_korvan(script(kTypical, "", "\n"));
  ASSERT_TRUE(ended_in_order(plain));
  ASSERT_NE(plain.screen.find("  592551.834 1953991.376  CA 5  -0 17  6.02   0.99994854\n"),
            std::string::npos);
  const std::pair<const char*, std::string> variants[]{
      {"CRLF", script(kTypical, "", "\r\n")},
      {"a megabyte of junk after column 30", script(kTypical, std::string(1 << 20, 'x'), "\n")},
      {"NUL bytes after column 30", script(kTypical, std::string(100, '\0'), "\n")},
      {"no line end after the last answer",
       script(kTypical, "", "\n").substr(0, script(kTypical, "", "\n").size() - 1)},
  };
  for (const auto& [what, keys] : variants) {
    SCOPED_TRACE(what);
    const ProcessResult r = run_korvan(keys);
    EXPECT_TRUE(ended_in_order(r));
    EXPECT_TRUE(same_screen(plain.screen, r.screen));
  }
  EXPECT_TRUE(std::filesystem::is_empty(f.dir()));
}

// Random bytes at the keyboard ("/" taken out, so no name leaves the
// scratch folder): every run ends in order, and whatever files it made are
// well formed.
// A typed line can hold more distinct characters beyond ASCII than the
// layout engine has marker bytes (128): such an answer is read one column
// per byte, as an answer that is no UTF-8, and the station name is its first
// 30 bytes, kept as they are. With fewer, the name is 30 characters.
TEST(HostileKeyboard, NameOfMoreThan128DistinctCharactersIsKeptByteForByte) {
  const auto typed = [](unsigned last) {  // JOSÉ ÑANDÚ, then U+0100 up to `last`
    std::string name = "JOS\u00C9 \u00D1AND\u00DA";
    for (unsigned c = 0x100; c <= last; ++c) {
      name += static_cast<char>(0xC0 | (c >> 6));
      name += static_cast<char>(0x80 | (c & 0x3F));
    }
    return name;
  };
  struct Case {
    const char* what;
    std::string name;
    std::size_t bytes;  // the name's bytes in the record's 30 columns
  };
  const Case cases[]{
      {"131 distinct characters", typed(0x17F), 30},           // 3 + 128
      {"128 distinct characters", typed(0x17C), 13 + 2 * 20},  // 3 + 125: 30 characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder f;
    const ProcessResult r = run_korvan("2\nY\nY\nPC.LST\nY\nPC.DAT\n" + c.name +
                                       "\n600000.0\n1950000.0\n0405\nN\nN\nN\n");
    EXPECT_TRUE(ended_in_order(r));
    const std::string records = f.read("PC.DAT");
    ASSERT_GT(records.size(), 14 + c.bytes);
    EXPECT_EQ(records.substr(14, c.bytes), c.name.substr(0, c.bytes));
    EXPECT_EQ(records.substr(14 + c.bytes, 11), "34240105426");  // the latitude follows
    const std::string listed = std::string("\n").append(c.name, 0, c.bytes).append("  ");
    EXPECT_NE(f.read("PC.LST").find(listed), std::string::npos);
  }
}

TEST(HostileKeyboard, RandomBytes) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::string keys(2000 + random() % 6000, ' ');
    const std::string menu = seed % 2 ? "1\n" : "2\n";
    for (char& c : keys) {
      const std::mt19937::result_type r = random();
      c = r % 7 == 0 ? '\n' : r % 11 == 0 ? 'Y' : static_cast<char>(r >> 8);
      if (c == '/') c = 'x';
    }
    Folder f;
    f.make("IN.DAT", lines({kStation1, kGrid1, kHeight1}));
    const ProcessResult r = run_korvan(menu + keys);
    EXPECT_TRUE(ended_in_order(r));
    EXPECT_TRUE(f.unchanged());
    for (const auto& entry : std::filesystem::directory_iterator(f.dir())) {
      if (entry.path().filename() == "IN.DAT" || !entry.is_regular_file()) continue;
      EXPECT_TRUE(listing_well_formed(read_file(entry.path()))) << entry.path();
    }
  }
}

// An endless keyboard line (/dev/zero as the keyboard) is taken as the end
// of the input once it passes 16 MiB, with a message; the memory stays bounded.
// Regression: the line was held whole, and grew until the memory ran out.
TEST(HostileKeyboard, EndlessLineEndsTheInput) {
  Folder f;
  const ProcessResult r = run_korvan("1\n" + std::string((std::size_t{1} << 24) + 1, '\0'));
  EXPECT_TRUE(ended_in_order(r));
  EXPECT_NE(r.screen.find("0 KEYBOARD LINE LONGER THAN 16777216 CHARACTERS, TAKEN AS THE END OF "
                          "THE INPUT\n0END OF PROGRAM KORVAN\n"),
            std::string::npos);
}

}  // namespace
}  // namespace korvan::testing
