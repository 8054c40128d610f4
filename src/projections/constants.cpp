/*
 * Fills the shared ellipsoid constants, computing each derived value after the one it depends on.
 */
#include "projections/constants.h"

namespace korvan {

void setconst() {
  ConstBlock& c = const_block.to_write("setting the ellipsoid constants");
  c.pi = 3.141592653589793;
  c.rhodeg = 180.0 / c.pi;
  c.semaj = 6378137.0;
  c.rflat = 298.257222101;
  const double f = 1.0 / c.rflat;
  c.eccsq = 2.0 * f - f * f;
}

}  // namespace korvan
