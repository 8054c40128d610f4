// The rounding of a fixed-point text, shared by the layout engine's Fw.d and
// by chgdec, which cuts its digits from the same rounded value. It keeps the
// internal linkage it had inside the layout engine: each file inlines it into
// its own fast path, and the engine's code is what it was.
#pragma once

#include <cmath>
#include <cstdint>

namespace korvan {
namespace {

constexpr int kShortPathDecimals = 10;

constexpr double kPowersOfTenReal[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};

// The magnitude x in units of 10^-d, rounded to nearest with ties to even, as
// the correctly rounded conversion of std::to_chars rounds; false where this
// short path does not apply.
bool units_of(double x, int d, std::uint64_t& units) {
  constexpr double kExactIntegers = 4503599627370496.0;  // 2^52: hi keeps its fraction bits
  if (d < 0 || d > kShortPathDecimals) return false;
  const double power = kPowersOfTenReal[d];
  const double hi = x * power;
  if (!(hi < kExactIntegers)) return false;
  // Adding and taking away 2^52 leaves hi rounded to the nearest integer,
  // ties to even: the sum has no bits below the units.
  const double nearest = (hi + kExactIntegers) - kExactIntegers;
  units = static_cast<std::uint64_t>(static_cast<std::int64_t>(nearest));
  // The rounding of hi is that of x * 10^d except where hi lies on a half;
  // there the error lo of the product decides, and an exact tie stays even.
  // Off the half, a non-zero distance to it is at least a unit of hi, more
  // than lo can be.
  if (std::fabs(nearest - hi) == 0.5) {
    const double lo = std::fma(x, power, -hi);
    const auto below = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi - 0.5));
    if (lo > 0) units = below + 1;
    if (lo < 0) units = below;
  }
  return true;
}

}  // namespace
}  // namespace korvan
