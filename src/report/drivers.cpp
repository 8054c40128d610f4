#include "report/drivers.h"

#include "io/channels.h"
#include "io/compiled_write.h"
#include "layout/compiled_line.h"
#include "layout/layout.h"
#include "projections/angles.h"
#include "projections/constants.h"
#include "projections/geodesy.h"
#include "records/field_records.h"
#include "report/formgp.h"
#include "report/formpc.h"
#include "report/report.h"
#include "zones/convert.h"
#include "zones/zone_table.h"

namespace korvan {

namespace {

// The messages of a code that converts nothing, on the screen, for each
// direction: apart from the loop over the zones, which seldom needs them, so
// that the loop neither holds their layouts nor asks for them.
template <LayoutText kImproper, LayoutText kUnavailable>
struct ZoneMessages {
  [[gnu::cold, gnu::noinline]] static void improper(int code) {
    write_line<kImproper>(kScreen, code);
  }
  [[gnu::cold, gnu::noinline]] static void unavailable(int code) {
    write_line<kUnavailable>(kScreen, code);
  }
};

// The forward messages are single-spaced, the inverse ones take a blank line first.
using ForwardMessages = ZoneMessages<"(' IMPROPER STATE ZONE CODE-',I4)",
                                     "(' THE ZONE CONSTANTS ARE NOT ','YET AVAILABLE FOR -',I4)">;
using InverseMessages = ZoneMessages<"('0IMPROPER STATE ZONE CODE-',I4)",
                                     "('0THE ZONE CONSTANTS ARE NOT ','YET AVAILABLE FOR -',I4)">;

// Calls convert(slot, position) for each code of the list up to the first 0,
// the position being the code's place in the list (1 to 3); an improper code,
// or a zone whose constants are not available, gets its Messages on the
// screen instead. Every zone of every station comes this way.
template <class Messages, class Convert>
void for_each_zone(const ZoneCodes& icode, Convert convert) {
  for (std::size_t j = 0; j < icode.size(); ++j) {
    const int code = icode[j];
    if (code == 0) return;
    const ZoneSlot zone = lookup_zone(code);
    if (zone.status == ZoneLookup::improper) {
      Messages::improper(code);
      continue;
    }
    if (zone.status == ZoneLookup::unavailable) {
      Messages::unavailable(code);
      continue;
    }
    convert(zone.slot, static_cast<int>(j) + 1);
  }
}

const std::string& zone_name(int slot) {
  return char_.zn[static_cast<std::size_t>(slot)];
}

}  // namespace

Position position_of(const LatLon& p, int east) {
  return {radians(latitude_degrees(p)), west_longitude(longitude_degrees(p), east != 0)};
}

void drgppc(const std::string& record, const LatLon& latlon, const ZoneCodes& icode, int listing,
            int east) {
  GeodeticStation station;
  read_station_fields(record, station);
  station.position = latlon;
  drgppc(record, station, icode, listing, east);
}

void drgppc(std::string_view record, const GeodeticStation& station, const ZoneCodes& icode,
            int listing, int east) {
  const Position at = position_of(station.position, east);
  for_each_zone<ForwardMessages>(icode, [&](int slot, int position) {
    const GridPoint g = zone_forward(slot, at.phi, at.lam);
    formgp(record, station, g.north, g.east, g.gamma, g.k, zone_name(slot), listing, position);
  });
}

void drpcgp(std::string& record, const PlaneCoordinates& xy, const ZoneCodes& icode, int recordfile,
            int listing) {
  GridStation station;
  read_station_fields(record, station);
  station.grid = xy;
  drpcgp(record, station, icode, recordfile, listing);
}

void drpcgp(std::string& record, const GridStation& station, const ZoneCodes& icode, int recordfile,
            int listing) {
  // The grid in the run's unit; the zones take metres.
  const double unit = metres_of(report.unit);
  for_each_zone<InverseMessages>(icode, [&](int slot, int position) {
    const GeoPoint p = zone_inverse(slot, station.grid.north * unit, station.grid.east * unit);
    formpc(record, station, p.phi, p.lam, recordfile, position, listing, zone_name(slot), p.gamma,
           p.k);
  });
}

}  // namespace korvan
