#include "projections/constants.h"

namespace korvan {

void setconst() {
  const_.pi = 3.141592653589793;
  const_.rhodeg = 180.0 / const_.pi;
  const_.semaj = 6378137.0;
  const_.rflat = 298.257222101;
  const double f = 1.0 / const_.rflat;
  const_.eccsq = 2.0 * f - f * f;
}

}  // namespace korvan
