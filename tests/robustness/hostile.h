// What every hostile case checks about the files: inputs unchanged, and
// every file the program wrote made of whole lines of the right width.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "robustness/korvan_process.h"
#include "support/program.h"
#include "support/scratch.h"

namespace korvan::testing {

inline constexpr std::size_t kListingColumns = 133;
inline constexpr std::size_t kRecordColumns = 80;

// The columns of a line: its characters when it is UTF-8 beyond ASCII (no
// byte of 0x80 or more outside a sequence, no overlong form, no surrogate,
// nothing past U+10FFFF), else its bytes.
inline std::size_t columns_of(std::string_view line) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < line.size(); ++characters) {
    const auto lead = static_cast<unsigned char>(line[i]);
    const std::size_t length = lead < 0x80    ? 1
                               : lead > 0xF4  ? 0
                               : lead >= 0xF0 ? 4
                               : lead >= 0xE0 ? 3
                               : lead >= 0xC2 ? 2
                                              : 0;
    if (length == 0 || i + length > line.size()) return line.size();
    // The second byte's bounds: E0 and F0 begin no overlong form, ED no
    // surrogate, F4 nothing past U+10FFFF.
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (length > 1) {
      const auto second = static_cast<unsigned char>(line[i + 1]);
      if (second < low || second > high) return line.size();
    }
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(line[i + k]) & 0xC0) != 0x80) return line.size();
    }
    i += length;
  }
  return characters;
}

// A listing: every line ended, none wider than 133 columns.
inline ::testing::AssertionResult listing_well_formed(const std::string& text) {
  if (!text.empty() && text.back() != '\n')
    return ::testing::AssertionFailure() << "last line not ended";
  std::size_t number = 0;
  for (std::size_t start = 0; start < text.size(); ++number) {
    const std::size_t end = text.find('\n', start);
    if (columns_of(std::string_view(text).substr(start, end - start)) > kListingColumns) {
      return ::testing::AssertionFailure()
             << "line " << number + 1 << " has " << end - start << " columns: ["
             << text.substr(start, end - start) << "]";
    }
    start = end + 1;
  }
  return ::testing::AssertionSuccess();
}

// What the printer got: every line ended by CR LF, none wider than 133
// columns before the CR.
inline ::testing::AssertionResult printout_well_formed(const std::string& text) {
  if (!text.empty() && !text.ends_with("\r\n"))
    return ::testing::AssertionFailure() << "last line not ended by CR LF";
  std::size_t number = 0;
  for (std::size_t start = 0; start < text.size(); ++number) {
    const std::size_t end = text.find('\n', start);
    if (end == start || text[end - 1] != '\r')
      return ::testing::AssertionFailure() << "line " << number + 1 << " not ended by CR LF";
    if (end - 1 - start > kListingColumns) {
      return ::testing::AssertionFailure()
             << "line " << number + 1 << " has " << end - 1 - start << " columns";
    }
    start = end + 1;
  }
  return ::testing::AssertionSuccess();
}

// A file of field records: every line ended and exactly 80 columns.
inline ::testing::AssertionResult records_well_formed(const std::string& text) {
  if (!text.empty() && text.back() != '\n')
    return ::testing::AssertionFailure() << "last line not ended";
  std::size_t number = 0;
  for (std::size_t start = 0; start < text.size(); ++number) {
    const std::size_t end = text.find('\n', start);
    if (columns_of(std::string_view(text).substr(start, end - start)) != kRecordColumns) {
      return ::testing::AssertionFailure()
             << "record " << number + 1 << " has " << end - start << " columns: ["
             << text.substr(start, end - start) << "]";
    }
    start = end + 1;
  }
  return ::testing::AssertionSuccess();
}

// The number of records in a well-formed file of field records.
inline std::size_t records_of_file(const std::string& text) {
  EXPECT_TRUE(records_well_formed(text));
  return count_of(text, "\n");
}

// Two screens compared line by line, the first difference shown.
inline ::testing::AssertionResult same_screen(const std::string& want, const std::string& got) {
  std::size_t a = 0;
  std::size_t b = 0;
  for (std::size_t number = 1; a < want.size() || b < got.size(); ++number) {
    const std::size_t ea = std::min(want.find('\n', a), want.size());
    const std::size_t eb = std::min(got.find('\n', b), got.size());
    if (want.compare(a, ea - a, got, b, eb - b) != 0) {
      return ::testing::AssertionFailure()
             << "line " << number << " differs\n  want: [" << want.substr(a, ea - a)
             << "]\n  got:  [" << got.substr(b, std::min<std::size_t>(eb - b, 200)) << "]";
    }
    a = ea + 1;
    b = eb + 1;
  }
  return ::testing::AssertionSuccess();
}

// An 80-column record from (first column, text) pieces; every other column blank.
inline std::string record(std::initializer_list<std::pair<int, std::string_view>> pieces) {
  std::string text(kRecordColumns, ' ');
  for (const auto& [column, piece] : pieces)
    text.replace(static_cast<std::size_t>(column - 1), piece.size(), piece);
  return text.substr(0, kRecordColumns);
}

// Real stations: two in CA 4 and CA 5 by position, the same two by grid, an
// Alaska skew-axis point and a Nevada one, their geoid heights, and a record
// of a code no run interprets.
inline const std::string kStation1 = record({{1, "KV0001"},
                                             {7, "*80*"},
                                             {11, "  1"},
                                             {15, "PINE CREEK RM 3"},
                                             {45, "35123156789N118330512345W012355B"},
                                             {79, "80"}});
inline const std::string kStation2 = record({{1, "KV0002"},
                                             {7, "*80*"},
                                             {11, "  2"},
                                             {15, "SIERRA AZ MK"},
                                             {45, "34450000000N118000000000W-12.35R"},
                                             {79, "80"}});
inline const std::string kStation3 = record({{1, "KV0003"},
                                             {7, "*80*"},
                                             {11, "  3"},
                                             {15, "THIRD STATION"},
                                             {45, "34200000000N118300000000W001200M"}});
inline const std::string kGrid1 = record({{1, "CA0011"},
                                          {7, "*81*"},
                                          {11, " 11"},
                                          {15, "CA FOUR"},
                                          {45, "2000000000006000000000404012345B"},
                                          {79, "80"}});
inline const std::string kGrid2 = record({{1, "AK0012"},
                                          {7, "*81*"},
                                          {11, " 12"},
                                          {15, "SKEW AXIS STATION"},
                                          {45, "0738749389006315568885001045678R"},
                                          {79, " 4"}});
inline const std::string kGrid3 = record({{1, "NV0013"},
                                          {7, "*81*"},
                                          {11, " 13"},
                                          {15, "NEVADA C"},
                                          {45, "0500000000060000000002702000100E"}});
inline const std::string kNoZone =
    record({{7, "*81*"}, {11, " 99"}, {15, "NO SUCH ZONE"}, {45, "0100000000001000000009999"}});
inline const std::string kHeight1 =
    record({{1, "KV0001"}, {7, "*84*"}, {11, "  1"}, {72, " -285"}});
inline const std::string kHeight11 = record({{7, "*84*"}, {11, " 11"}, {72, "  605"}});
inline const std::string kOther = record({{7, "*82*"}, {11, "  7"}, {15, "NOT A STATION RECORD"}});

inline std::string lines(std::initializer_list<std::string_view> items,
                         std::string_view end = "\n") {
  std::string text;
  for (const std::string_view item : items) (text += item) += end;
  return text;
}

inline bool present(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

// No file left behind in `folder` under a hidden name (a replacement of a
// file written over that never took its place).
inline ::testing::AssertionResult nothing_hidden(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(".")) {
      return ::testing::AssertionFailure() << "left behind: " << entry.path();
    }
  }
  return ::testing::AssertionSuccess();
}

// A scratch folder with the files a case starts from; `unchanged` tells
// whether every one of them still holds what it was made with.
class Folder {
 public:
  Folder() = default;
  void make(const std::string& name, const std::string& text) {
    write_file(scratch_.dir() / name, text);
    made_[name] = text;
  }
  // The program may write over `name`: it is no longer checked as an input.
  void may_change(const std::string& name) { made_.erase(name); }
  std::string read(const std::string& name) const { return read_file(scratch_.dir() / name); }
  bool has(const std::string& name) const { return present(scratch_.dir() / name); }
  const std::filesystem::path& dir() const { return scratch_.dir(); }

  // Lets a process without root's rights work here.
  void open_to_all() const { ::chmod(scratch_.dir().c_str(), 0777); }

  ::testing::AssertionResult unchanged() const {
    for (const auto& [name, text] : made_) {
      if (read(name) != text) return ::testing::AssertionFailure() << name << " was changed";
    }
    return ::testing::AssertionSuccess();
  }

 private:
  Scratch scratch_;
  std::map<std::string, std::string> made_;
};

// Runs the program as root's rights allow, or as nobody where permissions
// must hold; skips the test when the program cannot be run as nobody.
#define KORVAN_RUN_AS_NOBODY(folder, keyboard, result)                                  \
  (folder).open_to_all();                                                               \
  const ::korvan::testing::ProcessResult result = ::korvan::testing::run_korvan(        \
      (keyboard), ::korvan::testing::ProcessOptions{{}, {}, ::geteuid() == 0, 120});    \
  if (result.exit_status == ::korvan::testing::kCannotExecute && result.screen.empty()) \
  GTEST_SKIP() << "the program cannot be run without root's rights here"

}  // namespace korvan::testing
