// The EPSG projected CRSs that are zones of the table: on NAD83 or one of its
// realizations, with a zone's projection and parameters, in metres, US survey
// feet or international feet. Made from PROJ's EPSG database by
// tools/epsg_codes.py.
#pragma once

#include <span>

namespace korvan {

enum class EpsgUnit { metre, us_foot, foot };

// One CRS: its EPSG code, the zone whose conversion it is, the unit of its
// northing and easting, the realization of NAD83 it is on, and its EPSG name.
// The realization does not enter the conversion: positions in NAD83(2011)
// give plane coordinates in NAD83(2011).
struct EpsgCode {
  int epsg;
  int zone;
  EpsgUnit unit;
  const char* realization;
  const char* name;
};

// In EPSG-code order.
extern const std::span<const EpsgCode> epsg_codes;

// The CRS of an EPSG code, or null for a code that is no zone of the table.
const EpsgCode* epsg_code(int epsg);

}  // namespace korvan
