/*
 * Binary search of the CRS table, which must stay sorted by EPSG code.
 */
#include <algorithm>

#include "zones/epsg_codes.h"

namespace korvan {

const EpsgCode* epsg_code(int epsg) {
  const auto at = std::lower_bound(epsg_codes.begin(), epsg_codes.end(), epsg,
                                   [](const EpsgCode& c, int e) { return c.epsg < e; });
  // An absent code lands on the next larger one or the end.
  return at != epsg_codes.end() && at->epsg == epsg ? &*at : nullptr;
}

}  // namespace korvan
