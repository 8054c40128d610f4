// Texts compared line by line, with the first line and column that differ
// named in the failure.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace korvan::testing {

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Two lines, with the first column where they differ named.
inline ::testing::AssertionResult same_line(const std::string& want, const std::string& got) {
  if (want == got) return ::testing::AssertionSuccess();
  std::size_t column = 0;
  while (column < want.size() && column < got.size() && want[column] == got[column]) ++column;
  return ::testing::AssertionFailure() << "first difference in column " << column + 1
                                       << "\n  want: [" << want << "]\n  got:  [" << got << "]";
}

// Line by line, trailing blanks included, then column by column within the
// first line that differs.
inline ::testing::AssertionResult same_lines(const std::string& want, const std::string& got) {
  const auto a = lines_of(want);
  const auto b = lines_of(got);
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string x = i < a.size() ? a[i] : "<no line>";
    const std::string y = i < b.size() ? b[i] : "<no line>";
    if (auto same = same_line(x, y); !same) return same << "\n  in line " << i + 1;
  }
  if (want != got) return ::testing::AssertionFailure() << "the texts differ in their line ends";
  return ::testing::AssertionSuccess();
}

}  // namespace korvan::testing
