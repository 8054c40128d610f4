// The geodetic constants of the GRS 80 ellipsoid, shared by every routine
// that converts angles or computes on the ellipsoid.
#pragma once

#include "projections/shared_blocks.h"

namespace korvan {

struct ConstBlock {
  double rhodeg = 0;  // degrees per radian
  double semaj = 0;   // semi-major axis, metres
  double rflat = 0;   // inverse flattening
  double eccsq = 0;   // first eccentricity squared, 2f - f^2
  double pi = 0;
};

// Written by setconst only (at program start and by each conversion dialogue,
// never on a thread that converts records); read, through const_, by the
// angle routines and the zone drivers.
inline SharedBlock<ConstBlock> const_block;
inline constexpr const ConstBlock& const_ = const_block.read();

// Sets the five members in the order that fixes their rounding:
// pi, rhodeg = 180/pi, semaj, rflat, then eccsq from the rounded f = 1/rflat.
void setconst();

}  // namespace korvan
