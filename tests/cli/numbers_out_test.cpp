// The numbers the command line prints, written straight into the line, are
// the digits of the layout engine's F editor; angles carry seconds that
// round to 60; a number too wide for its field is told apart.
#include "cli/numbers_out.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "layout/layout.h"

namespace korvan::cli {
namespace {

// The F30.d editor's text of x without its leading blanks: the oracle.
std::string edited(double x, int decimals) {
  const Layout layout(std::string("(F30.").append(std::to_string(decimals)).append(")"));
  std::string line;
  const Value value{x};
  render(layout, std::span<const Value>(&value, 1), line);
  line.pop_back();
  return line.substr(std::min(line.find_first_not_of(' '), line.size()));
}

std::string fixed(double x, int decimals) {
  std::string text;
  append_fixed(text, x, decimals);
  return text;
}

TEST(NumbersOut, FixedPointDigitsAreTheFEditors) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> mantissa(-1, 1);
  std::uniform_int_distribution<int> scale(-12, 24);
  for (int i = 0; i < 20000; ++i) {
    const double x = mantissa(random) * std::pow(10.0, scale(random));
    const int d = i % 10;
    ASSERT_EQ(fixed(x, d), edited(x, d)) << x << " with " << d;
  }
  for (const double x : {0.0, -0.0, 0.5, 1.5, 2.5, -0.0005, 0.00049999999999999, 1e15, -1e19, 1e20,
                         1e300, std::numeric_limits<double>::infinity(), std::nan("")}) {
    for (int d = 0; d <= 9; ++d) ASSERT_EQ(fixed(x, d), edited(x, d)) << x << " with " << d;
  }
}

TEST(NumbersOut, PrintableTellsTheNumbersThatPrintAsAsterisks) {
  for (const double x : {1e14, -9.99e14, 1e19, -1e19, 1e20, 1e25, -1e300, std::nan("")}) {
    for (int d = 0; d <= 9; ++d) {
      EXPECT_EQ(printable(x, d), fixed(x, d).find('*') == std::string::npos) << x << " " << d;
    }
  }
  EXPECT_FALSE(printable(1e20, 9));
  EXPECT_TRUE(printable(1e19, 9));
}

TEST(NumbersOut, AnglesCarrySecondsThatRoundToSixty) {
  constexpr double kPerSecond = 3.141592653589793 / 180 / 3600;
  const auto convergence = [](double seconds) {
    std::string text;
    append_convergence(text, seconds * kPerSecond);
    return text;
  };
  const auto dms = [](double seconds, int digits) {
    std::string text;
    append_dms(text, seconds * kPerSecond, digits, 'N', 'S');
    return text;
  };
  EXPECT_EQ(convergence(27 * 60 + 59.996), "0:28:00.00");
  EXPECT_EQ(convergence(-(59 * 60 + 59.999)), "-1:00:00.00");
  EXPECT_EQ(convergence(-1026.02), "-0:17:06.02");
  EXPECT_EQ(dms(34 * 3600 + 20 * 60 + 15.5, 2), "34:20:15.50000N");
  EXPECT_EQ(dms(-(118 * 3600 + 59 * 60 + 59.9999996), 3), "119:00:00.00000S");
  EXPECT_EQ(dms(5 * 3600 + 3.25, 2), "05:00:03.25000N");
}

}  // namespace
}  // namespace korvan::cli
