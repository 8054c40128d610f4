// Splitting angles into degrees, minutes and seconds: todms with its carry and sign
// placement, verdms with its normalisation, and both on values no zone produces.
#include "projections/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "projections/constants.h"
#include "projections/to_int32.h"

namespace korvan {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class Angles : public ::testing::Test {
 protected:
  void SetUp() override { setconst(); }
};

// Signed degrees, minutes, seconds to radians by the seconds-per-radian literal of todms,
// so that todms sees the seconds again to the last bit or two.
double by_rhosec(double sign, double d, double m, double s) {
  return sign * (d * 3600.0 + m * 60.0 + s) / rhosec;
}

struct TodmsCase {
  const char* what;
  double angle;
  int d, m;
  double s;
};

TEST_F(Angles, TodmsCarriesAndPlacesTheSign) {
  const TodmsCase cases[] = {
      {"zero", 0.0, 0, 0, 0.0},
      {"one radian", 1.0, 57, 17, 44.8062471},
      {"minus one radian", -1.0, -57, 17, 44.8062471},
      {"-30\"", by_rhosec(-1, 0, 0, 30), 0, 0, -30.0},
      {"-5'30\"", by_rhosec(-1, 0, 5, 30), 0, -5, 30.0},
      {"-2 05'30\"", by_rhosec(-1, 2, 5, 30), -2, 5, 30.0},
      {"carry into the minutes", by_rhosec(1, 10, 20, 59.999997), 10, 21, 0.000003},
      {"no carry at 59.99999", by_rhosec(1, 10, 20, 59.99999), 10, 20, 59.99999},
      {"carry through into the degrees", by_rhosec(1, 0, 59, 59.999996), 1, 0, 0.000004},
      {"carried degree takes the sign", by_rhosec(-1, 0, 59, 59.999999), -1, 0, 0.000001},
      {"carried minute takes the sign", by_rhosec(-1, 0, 0, 59.999999), 0, -1, 0.000001},
  };
  for (const TodmsCase& c : cases) {
    int d = 99, m = 99;
    double s = 99;
    todms(c.angle, d, m, s);
    EXPECT_EQ(d, c.d) << c.what;
    EXPECT_EQ(m, c.m) << c.what;
    EXPECT_NEAR(s, c.s, 2e-9) << c.what;
  }
  int d = 1, m = 1;
  double s = 1;
  todms(-0.0, d, m, s);  // -0.0 is not below zero: nothing negated
  EXPECT_EQ(d, 0);
  EXPECT_EQ(m, 0);
  EXPECT_FALSE(std::signbit(s));
}

// Degrees that do not fit 32 bits (and NaN) saturate every part, so no carry overflows and
// every printed field overflows; just below that the ordinary split still holds.
TEST_F(Angles, TodmsSaturatesDegreesBeyondThirtyTwoBits) {
  struct Case {
    double angle;
    int d;
  };
  for (const Case c : {Case{1e300, kIntSaturation}, Case{-1e300, -kIntSaturation},
                       Case{kInf, kIntSaturation}, Case{-kInf, -kIntSaturation},
                       Case{kNaN, kIntSaturation}, Case{2.2e9 / const_.rhodeg, kIntSaturation}}) {
    int d = 0, m = 0;
    double s = 0;
    todms(c.angle, d, m, s);
    EXPECT_EQ(d, c.d) << c.angle;
    EXPECT_EQ(m, kIntSaturation) << c.angle;
    EXPECT_EQ(s, static_cast<double>(kIntSaturation)) << c.angle;
  }
  int d = 0, m = 0;
  double s = 0;
  todms(-2.0e9 / const_.rhodeg, d, m, s);
  EXPECT_LE(d, -1999999999);
  EXPECT_GE(m, 0);
  EXPECT_LT(m, 60);
  EXPECT_GE(s, 0.0);
  EXPECT_LT(s, 60.0);
}

struct VerdmsCase {
  const char* what;
  double angle;
  double normalised;
  int d, m;
  double s;
  int sign;
};

TEST_F(Angles, VerdmsNormalisesAndSplitsWithoutCarry) {
  const double pi = const_.pi;
  const double guam = (215 + (15 + 30.5 / 60.0) / 60.0) / const_.rhodeg;
  const VerdmsCase cases[] = {
      {"one radian", 1.0, 1.0, 57, 17, 44.806247096, 1},
      {"minus one radian", -1.0, -1.0, 57, 17, 44.806247096, -1},
      {"zero", 0.0, 0.0, 0, 0, 0.0, 1},
      {"three half turns", 1.5 * pi, -0.5 * pi, 90, 0, 0.0, -1},
      {"seven radians", 7.0, (7.0 - pi) - pi, 41, 4, 13.6437, 1},
      {"pi stays", pi, pi, 180, 0, 0.0, 1},
      {"-pi stays", -pi, -pi, 180, 0, 0.0, -1},
      {"a west longitude past 180 turns east", guam, (guam - pi) - pi, 144, 44, 29.5, -1},
  };
  for (const VerdmsCase& c : cases) {
    double angle = c.angle;
    int d = 99, m = 99, sign = 0;
    double s = 99;
    verdms(angle, d, m, s, sign);
    EXPECT_EQ(angle, c.normalised) << c.what;
    EXPECT_EQ(d, c.d) << c.what;
    EXPECT_EQ(m, c.m) << c.what;
    EXPECT_NEAR(s, c.s, 1e-4) << c.what;
    EXPECT_EQ(sign, c.sign) << c.what;
  }
}

TEST_F(Angles, VerdmsSecondsDifferFromTodmsByTheRhosecLiteral) {
  double angle = 1.0;
  int d = 0, m = 0, sign = 0, td = 0, tm = 0;
  double s = 0, ts = 0;
  verdms(angle, d, m, s, sign);
  todms(1.0, td, tm, ts);
  EXPECT_NEAR(s, 44.806247096, 1e-9);
  EXPECT_NEAR(ts - s, 0.000000004, 0.000000002);
  angle = (215 + (15 + 30.5 / 60.0) / 60.0) / const_.rhodeg;
  verdms(angle, d, m, s, sign);
  EXPECT_NEAR(s, 29.5, 1e-10);
}

// The plain loop, one turn off per pass: what every ordinary angle must give exactly.
double loop_normalised(double x) {
  while (x > const_.pi) x = (x - const_.pi) - const_.pi;
  while (x < -const_.pi) x = (x + const_.pi) + const_.pi;
  return x;
}

TEST_F(Angles, VerdmsKeepsTheLoopResultForOrdinaryAngles) {
  for (double x = -16.0 * const_.pi; x <= 16.0 * const_.pi; x += 0.0137) {
    double angle = x;
    int d = 0, m = 0, sign = 0;
    double s = 0;
    verdms(angle, d, m, s, sign);
    ASSERT_EQ(angle, loop_normalised(x)) << x;
  }
}

// Beyond a few turns an exact remainder replaces the loop; an infinite or NaN angle
// returns at once with saturated parts. None of these may hang.
TEST_F(Angles, VerdmsReturnsAtOnceForHugeAndNonFiniteAngles) {
  for (double x : {1e300, -1e300, 1e17, 2.0 * const_.pi * 1e6 + 0.5, -123456.789}) {
    double angle = x;
    int d = 0, m = 0, sign = 0;
    double s = 0;
    verdms(angle, d, m, s, sign);
    EXPECT_LE(std::fabs(angle), const_.pi) << x;
    EXPECT_NEAR(angle, std::remainder(x, 2.0 * const_.pi), 1e-12) << x;
    EXPECT_LE(d, 180) << x;
    EXPECT_LT(m, 60) << x;
    EXPECT_LT(s, 60.0) << x;
    EXPECT_EQ(sign, angle < 0 ? -1 : 1) << x;
  }
  struct Case {
    double angle;
    int sign;
  };
  for (const Case c : {Case{kInf, 1}, Case{-kInf, -1}, Case{kNaN, 1}}) {
    double angle = c.angle;
    int d = 0, m = 0, sign = 0;
    double s = 0;
    verdms(angle, d, m, s, sign);
    EXPECT_EQ(d, kIntSaturation) << c.angle;
    EXPECT_EQ(m, kIntSaturation) << c.angle;
    EXPECT_EQ(s, static_cast<double>(kIntSaturation)) << c.angle;
    EXPECT_EQ(sign, c.sign) << c.angle;
    EXPECT_TRUE(std::isnan(c.angle) ? std::isnan(angle) : angle == c.angle);
  }
}

}  // namespace
}  // namespace korvan
