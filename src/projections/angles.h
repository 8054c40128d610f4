// Splitting of angles in radians into degrees, minutes and seconds for display.
#pragma once

#include <cmath>

#include "projections/constants.h"
#include "projections/to_int32.h"

namespace korvan {

// Seconds of arc per radian as a fixed literal, 3600 * 180/pi rounded to seven decimals.
inline constexpr double rhosec = 206264.8062471;

namespace angles_detail {

// The parts of an angle too large to split: wider than any degrees, minutes or seconds field.
constexpr double kSaturatedSeconds = kIntSaturation;

inline void saturate(int& d, int& m, double& s) {
  d = kIntSaturation;
  m = kIntSaturation;
  s = kSaturatedSeconds;
}

// Beyond this many half turns verdms reduces with a remainder first, so the loop of whole
// turns never runs more than a few passes. Zones give angles within a turn or two of range.
constexpr double kLoopHalfTurns = 16.0;

// Passes of the turn loop that an angle within kLoopHalfTurns half turns can need, and more.
constexpr int kMaxPasses = 16;

}  // namespace angles_detail

// The degrees of an angle written as degrees, minutes and seconds, summed
// as d + (m + s/60)/60: the one order in which typed fields, records and
// written angles are summed, so that a position gives the same angle
// wherever it is read.
inline constexpr double kMinutesInDegree = 60.0;
inline double sum_of_parts(double d, double m, double s) {
  return d + (m + s / kMinutesInDegree) / kMinutesInDegree;
}

// Degrees, minutes and seconds of an angle in radians. Seconds within 0.000005 of 60 carry
// into the minutes (and on into the degrees); a negative angle negates the first non-zero
// part. An angle whose degrees do not fit 32 bits, or NaN, gives every part saturated at
// 2147483647 (the degrees negated for a negative angle), so each printed field overflows.
// Inline, as every listed zone of every station splits its convergence so.
inline void todms(double angle, int& d, int& m, double& s) {
  // Seconds this close to 60 show as 60.00000 at five decimals: carry them into the minutes.
  constexpr double kSecondsCarry = 0.000005;
  const bool negative = angle < 0.0;  // -0.0 is not below zero
  double sec = std::fabs(angle) * rhosec;
  if (!(sec / 3600.0 < kIntSaturation)) {  // also NaN: the degree carry below could overflow
    angles_detail::saturate(d, m, s);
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

// Brings the angle into [-pi, pi] by whole turns and writes it back, then splits its
// magnitude into degrees, minutes and seconds without carry; sign is -1 below zero, else +1.
// Reads const_.pi and const_.rhodeg. Beyond a few turns the angle is first reduced with an
// exact remainder; an infinite or NaN angle is left as it is and gives saturated parts.
// Inline, as every converted record splits its position so.
inline void verdms(double& angle, int& d, int& m, double& s, int& sign) {
  const double pi = const_.pi;
  double x = angle;
  if (!std::isfinite(x)) {
    sign = x < 0.0 ? -1 : 1;
    angles_detail::saturate(d, m, s);
    return;
  }
  // An exact remainder lands in [-pi, pi] at once; ordinary angles keep the loop's rounding.
  if (std::fabs(x) > angles_detail::kLoopHalfTurns * pi) x = std::remainder(x, 2.0 * pi);
  // One turn off per pass. After the reduction no more than kMaxPasses are ever needed; the
  // bound only keeps an unset pi (zero) from looping forever.
  for (int pass = 0; x > pi && pass < angles_detail::kMaxPasses; ++pass) x = (x - pi) - pi;
  for (int pass = 0; x < -pi && pass < angles_detail::kMaxPasses; ++pass) x = (x + pi) + pi;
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

// Degrees up to most_degrees, minutes up to 59 and seconds below 60 name an
// angle; 60 seconds exactly is taken too, since a converted record may hold
// 60.00000 (the seconds of verdms rounded up). NaN seconds fail. Inline, as
// every position record read is tested so.
inline bool dms_in_range(int d, int most_degrees, int m, double s) {
  constexpr int kMostMinutes = 59;
  constexpr double kSecondsInMinute = 60.0;
  return d <= most_degrees && m <= kMostMinutes && s <= kSecondsInMinute;
}

// The degree limits of a geodetic position's parts.
inline constexpr int kMostLatitudeDegrees = 90;
inline constexpr int kMostLongitudeDegrees = 360;

}  // namespace korvan
