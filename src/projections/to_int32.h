// Conversion of a real into a 32-bit integer, truncating toward zero.
#pragma once

#include <cmath>

namespace korvan {

inline constexpr int kIntSaturation = 2147483647;

// Truncation toward zero, defined for every double. A value beyond the 32-bit
// range saturates at +-2147483647 (symmetric, so negating the result is always
// defined), and NaN becomes +2147483647: neither fits any printed field, so the
// field shows asterisks instead of a plausible but wrong number.
inline int to_int32(double x) {
  if (!(x < kIntSaturation)) return kIntSaturation;  // also NaN
  if (!(x > -kIntSaturation)) return -kIntSaturation;
  return static_cast<int>(x);
}

}  // namespace korvan
