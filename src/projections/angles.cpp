#include "projections/angles.h"

#include <cmath>

#include "projections/constants.h"
#include "projections/to_int32.h"

namespace korvan {

namespace {

// Beyond this many half turns verdms reduces with a remainder first, so the loop of whole
// turns never runs more than a few passes. Zones give angles within a turn or two of range.
constexpr double kLoopHalfTurns = 16.0;

// Passes of the turn loop that an angle within kLoopHalfTurns half turns can need, and more.
constexpr int kMaxPasses = 16;

}  // namespace

void verdms(double& angle, int& d, int& m, double& s, int& sign) {
  const double pi = const_.pi;
  double x = angle;
  if (!std::isfinite(x)) {
    sign = x < 0.0 ? -1 : 1;
    angles_detail::saturate(d, m, s);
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
