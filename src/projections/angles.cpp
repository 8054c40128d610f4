#include "projections/angles.h"

#include <cmath>

#include "projections/constants.h"
#include "projections/to_int32.h"

namespace korvan {

namespace {

// Seconds this close to 60 show as 60.00000 at five decimals: carry them into the minutes.
constexpr double kSecondsCarry = 0.000005;

// Beyond this many half turns verdms reduces with a remainder first, so the loop of whole
// turns never runs more than a few passes. Zones give angles within a turn or two of range.
constexpr double kLoopHalfTurns = 16.0;

// Passes of the turn loop that an angle within kLoopHalfTurns half turns can need, and more.
constexpr int kMaxPasses = 16;

// The parts of an angle too large to split: wider than any degrees, minutes or seconds field.
constexpr double kSaturatedSeconds = kIntSaturation;

void saturate(int& d, int& m, double& s) {
  d = kIntSaturation;
  m = kIntSaturation;
  s = kSaturatedSeconds;
}

}  // namespace

void todms(double angle, int& d, int& m, double& s) {
  const bool negative = angle < 0.0;  // -0.0 is not below zero
  double sec = std::fabs(angle) * rhosec;
  if (!(sec / 3600.0 < kIntSaturation)) {  // also NaN: the degree carry below could overflow
    saturate(d, m, s);
    if (negative) d = -d;
    return;
  }
  int deg = to_int32(sec / 3600.0);
  sec = sec - 3600.0 * deg;
  int min = to_int32(sec / 60.0);
  sec = sec - 60.0 * min;
  if (60.0 - std::fabs(sec) <= kSecondsCarry) {  // rounding carry; sec may turn a tiny negative
    sec = sec - 60.0;
    min = min + 1;
  }
  if (min == 60) {
    min = 0;
    deg = deg + 1;
  }
  sec = std::fabs(sec);
  if (negative) {
    if (deg != 0) {
      deg = -deg;
    } else if (min != 0) {
      min = -min;
    } else {
      sec = -sec;
    }
  }
  d = deg;
  m = min;
  s = sec;
}

void verdms(double& angle, int& d, int& m, double& s, int& sign) {
  const double pi = const_.pi;
  double x = angle;
  if (!std::isfinite(x)) {
    sign = x < 0.0 ? -1 : 1;
    saturate(d, m, s);
    return;
  }
  // An exact remainder lands in [-pi, pi] at once; ordinary angles keep the loop's rounding.
  if (std::fabs(x) > kLoopHalfTurns * pi) x = std::remainder(x, 2.0 * pi);
  // One turn off per pass. After the reduction no more than kMaxPasses are ever needed; the
  // bound only keeps an unset pi (zero) from looping forever.
  for (int pass = 0; x > pi && pass < kMaxPasses; ++pass) x = (x - pi) - pi;
  for (int pass = 0; x < -pi && pass < kMaxPasses; ++pass) x = (x + pi) + pi;
  angle = x;
  sign = x < 0.0 ? -1 : 1;
  double deg = std::fabs(x * const_.rhodeg);
  const int di = to_int32(deg);
  deg = (deg - di) * 60.0;
  const int mi = to_int32(deg);
  deg = (deg - mi) * 60.0;
  d = di;
  m = mi;
  s = deg;
}

}  // namespace korvan
