// The zone drivers: one station converted in up to three zones.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace korvan {

struct GeodeticStation;
struct GridStation;
struct LatLon;
struct PlaneCoordinates;

// A position as the zones take it: latitude north and longitude west, radians.
struct Position {
  double phi = 0;
  double lam = 0;
};

// The position of `p` that drgppc converts, its longitude east when `east` is
// not 0. Reads const_.rhodeg.
Position position_of(const LatLon& p, int east);

// Requested zone codes in the order given; a 0 ends the list.
using ZoneCodes = std::array<int, 3>;

// Forward: converts `latlon` in each zone of icode and hands each result to
// formgp, with the other fields of the station read from `record`.
void drgppc(const std::string& record, const LatLon& latlon, const ZoneCodes& icode, int listing,
            int east);

// drgppc of a station whose fields were read with its position.
void drgppc(std::string_view record, const GeodeticStation& station, const ZoneCodes& icode,
            int listing, int east);

// Inverse: converts `xy`, in the run's unit (report.unit), in each zone of
// icode and hands each result to formpc, with the other fields of the station
// read from `record`; formpc may turn `record` into the converted record in
// place.
void drpcgp(std::string& record, const PlaneCoordinates& xy, const ZoneCodes& icode, int recordfile,
            int listing);

// drpcgp of a station whose fields were read with its grid.
void drpcgp(std::string& record, const GridStation& station, const ZoneCodes& icode, int recordfile,
            int listing);

}  // namespace korvan
