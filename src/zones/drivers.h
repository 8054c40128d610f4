// The zone drivers: one station converted in up to three zones.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace korvan {

struct GeodeticStation;
struct GridStation;

// The geodetic position of the current station; longitude west unless the
// driver's east flag says otherwise. Written by the dialogue or batch run
// before each call of drgppc; read by drgppc and formgp. One per thread, as
// a batch run converts its stations on several.
struct LatLonBlock {
  int latdeg = 0;
  int latmin = 0;
  double latsec = 0;
  int londeg = 0;
  int lonmin = 0;
  double lonsec = 0;
};
inline thread_local LatLonBlock latlon;

// The plane coordinates of the current station, metres. Written by the
// dialogue or batch run before each call of drpcgp; read by drpcgp and formpc.
// One per thread, as latlon.
struct XyBlock {
  double north = 0;
  double east = 0;
};
inline thread_local XyBlock xy;

// A position as the zones take it: latitude north and longitude west, radians.
struct Position {
  double phi = 0;
  double lam = 0;
};

// The position of `p` that drgppc converts, its longitude east when `east` is
// not 0. Reads const_.rhodeg.
Position position_of(const LatLonBlock& p, int east);

// Requested zone codes in the order given; a 0 ends the list.
using ZoneCodes = std::array<int, 3>;

// Forward: converts latlon in each zone of icode and hands each result to formgp.
void drgppc(const std::string& record, const ZoneCodes& icode, int listing, int east);

// drgppc of a station whose fields were read with its position.
void drgppc(std::string_view record, const GeodeticStation& station, const ZoneCodes& icode,
            int listing, int east);

// Inverse: converts xy in each zone of icode and hands each result to formpc,
// which may turn `record` into the converted record in place.
void drpcgp(std::string& record, const ZoneCodes& icode, int recordfile, int listing);

// drpcgp of a station whose fields were read with its grid.
void drpcgp(std::string& record, const GridStation& station, const ZoneCodes& icode, int recordfile,
            int listing);

}  // namespace korvan
