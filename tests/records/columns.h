// Expected lines built as data, column by column, and comparisons that name
// the first column where a line differs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "projections/constants.h"
#include "records/channels.h"
#include "records/geoid.h"
#include "records/report.h"
#include "zones/zone_table.h"

namespace korvan::testing {

// A line with each text starting in the column given (columns from 1); the
// columns between are blank and the line ends after its last text.
inline std::string at(std::initializer_list<std::pair<int, std::string_view>> fields) {
  std::string line;
  for (const auto& [column, text] : fields) {
    const auto start = static_cast<std::size_t>(column - 1);
    if (line.size() < start + text.size()) line.resize(start + text.size(), ' ');
    line.replace(start, text.size(), text);
  }
  return line;
}

inline ::testing::AssertionResult same_line(const std::string& want, const std::string& got) {
  if (want == got) return ::testing::AssertionSuccess();
  std::size_t column = 0;
  while (column < want.size() && column < got.size() && want[column] == got[column]) ++column;
  return ::testing::AssertionFailure() << "first difference in column " << column + 1
                                       << "\n  want: [" << want << "]\n  got:  [" << got << "]";
}

inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Line by line, then column by column within the first line that differs.
inline ::testing::AssertionResult same_text(const std::string& want, const std::string& got) {
  const auto a = split_lines(want);
  const auto b = split_lines(got);
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string x = i < a.size() ? a[i] : "<no line>";
    const std::string y = i < b.size() ? b[i] : "<no line>";
    if (auto same = same_line(x, y); !same) return same << "\n  in line " << i + 1;
  }
  if (want != got) return ::testing::AssertionFailure() << "the line ends differ";
  return ::testing::AssertionSuccess();
}

inline std::string lines(std::initializer_list<std::string> each) {
  std::string text;
  for (const auto& line : each) text += line + "\n";
  return text;
}

inline std::string read_data(const std::string& name) {
  std::ifstream in(std::filesystem::path(KORVAN_TEST_DATA) / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An 80-column record from (column, text) fields.
inline std::string record(std::initializer_list<std::pair<int, std::string_view>> fields) {
  std::string text = at(fields);
  text.resize(80, ' ');
  return text;
}

// The screen, the listing file and the record file bound to strings, the
// constants and the zone table set, every block the formatters share reset.
class ChannelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset();
    setconst();
    tblspc();
    bind(kScreen, nullptr, &screen);
    bind(kListing, nullptr, &listing);
    bind(kRecords, nullptr, &records);
  }
  void TearDown() override {
    bind(kScreen, nullptr, nullptr);
    bind(kListing, nullptr, nullptr);
    bind(kRecords, nullptr, nullptr);
    bind(kInput, nullptr, nullptr);
    reset();
  }
  static void reset() {
    files_block.to_write("resetting the blocks") = {};
    report_block.to_write("resetting the blocks") = {};
    geods = GeodsBlock{};
  }
  std::vector<std::string> listing_lines() const { return split_lines(listing.str()); }

  std::ostringstream screen;
  std::ostringstream listing;
  std::ostringstream records;
};

}  // namespace korvan::testing
