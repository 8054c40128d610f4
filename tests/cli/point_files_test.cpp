// A point file line read where it lies, a word of eight bytes at a time,
// gives the fields the general reading of the line gives, or leaves the
// line to it.
#include "cli/point_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <variant>

#include "cli/angles_in.h"

namespace korvan::cli {
namespace {

// Reads `line` both ways: where the fields are read where they lie, the
// general reading must give the same; a line it leaves must be one with a
// quote, more than five fields or a Z that is no number.
void expect_same_fields(const std::string& line, const PointFormat& format) {
  for (const auto coordinates : {PointFileCoordinates::geodetic, PointFileCoordinates::grid}) {
    PointFileFields fast;
    const bool read = read_point_file_fields(line, format, coordinates, fast);
    const auto general = read_point_file_line(line, format, coordinates);
    if (!read) {
      const auto* got = std::get_if<PointFileLine>(&general);
      const bool left_rightly = !got || line.find('"') != std::string::npos ||
                                std::count(line.begin(), line.end(), ',') > 4 ||
                                (!got->elevation.empty() && !read_number(got->elevation));
      EXPECT_TRUE(left_rightly) << '[' << line << ']';
      continue;
    }
    const auto* got = std::get_if<PointFileLine>(&general);
    ASSERT_NE(got, nullptr) << '[' << line << ']';
    EXPECT_EQ(fast.id, got->point.id) << '[' << line << ']';
    EXPECT_EQ(std::string(fast.first) + ' ' + std::string(fast.second), got->point.body)
        << '[' << line << ']';
    EXPECT_EQ(fast.elevation, got->elevation) << '[' << line << ']';
    EXPECT_EQ(fast.description, got->point.description) << '[' << line << ']';
  }
}

TEST(PointFileFields, ReadWhereTheyLieAsTheGeneralReadingReadsThem) {
  const PointFormat pnezd = point_format_named("pnezd");
  const PointFormat penz = point_format_named("penz");
  // Lines shorter than a word, of one word, and with their commas, quotes
  // and blanks before, in and after the last whole word.
  static const char* const kLines[]{
      "",
      "1,2,3",
      "1,2,3,4",
      "1,2,3,4,",
      "12,34,56",
      "12,34,567",
      "1,470448.242,2251927.012,100.000,PT",
      "1,470448.242,2251927.012,100.000,P\"T",
      "1,470448.242,2251927.012,100.000,PT\"",
      "\"1\",470448.242,2251927.012,100.000,PT",
      " 7 ,\t33.2 , -115.3\r, 100 ,  a b ",
      "1,2,3,4,5,6",
      "1,470448.242,2251927.012,100.000,PT,more",
      "1,470448.242,2251927.012,,PT",
      "1,470448.242,2251927.012,high,PT",
      "1,470448.242,2251927.012",
      "1,,,,",
      ",,,,,",
  };
  for (const char* line : kLines) {
    expect_same_fields(line, pnezd);
    expect_same_fields(line, penz);
  }
  // Lines made of the bytes that matter, of every length up to five words.
  std::mt19937 random(11);
  static constexpr char kBytes[] = "0123456789.,,,\" \t-A";
  std::uniform_int_distribution<std::size_t> byte(0, sizeof kBytes - 2);
  std::uniform_int_distribution<std::size_t> length(0, 40);
  for (int i = 0; i < 20000; ++i) {
    std::string line(length(random), ' ');
    for (char& c : line) c = kBytes[byte(random)];
    expect_same_fields(line, pnezd);
  }
}

}  // namespace
}  // namespace korvan::cli
