// The conversion core: one point converted in one zone slot, values in and
// values out, with no channel, listing or shared point block in between. The
// zone drivers, the command line and the tests all convert through it, so the
// table's column mapping and the k0 rule live in one place: the zone set-ups
// (zones/zone_setups.h), made once when tblspc reads the table.
#pragma once

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "projections/geodesy.h"
#include "zones/zone_setups.h"

namespace korvan {

// Plane coordinates of one zone: northing and easting in metres, the
// convergence in radians (positive east of the central meridian) and the grid
// scale factor.
struct GridPoint {
  double north = 0;
  double east = 0;
  double gamma = 0;
  double k = 0;
};

// A geodetic position: latitude north and longitude west in radians, with the
// zone's convergence (radians) and grid scale factor at the point.
struct GeoPoint {
  double phi = 0;
  double lam = 0;
  double gamma = 0;
  double k = 0;
};

// What a zone code finds in the catalogue.
enum class ZoneLookup { found, improper, unavailable };

struct ZoneSlot {
  ZoneLookup status = ZoneLookup::improper;
  int slot = -1;  // index 0 to 134 of the catalogue when found or unavailable
};

// The slot holding a zone code, -1 for none; were a code in several slots,
// the last would count.
inline int find_slot(int code) {
  return zone_setups().slot_of(code);
}

// Whether slot (0-based) holds a real zone whose constants are available:
// whether tblspc made a set-up for it.
inline bool usable_slot(int slot) {
  return zone_setups().usable(slot);
}

// The slot of a code with its status: improper for a code not in the table
// (or 0, which ends a list of codes), unavailable for a slot whose constants
// are not given (projection N). Inline, as every zone of every station asks.
inline ZoneSlot lookup_zone(int code) {
  const int slot = code == 0 ? -1 : find_slot(code);
  if (slot < 0) return ZoneSlot{ZoneLookup::improper, -1};
  if (!usable_slot(slot)) return ZoneSlot{ZoneLookup::unavailable, slot};
  return ZoneSlot{ZoneLookup::found, slot};
}

// f applied to the zone of a set-up, Result{} for none: a test of each kind
// in turn that calls the zone's evaluator directly, inline, as every zone of
// every station comes this way.
template <class Result, class Evaluate>
Result evaluate_zone(const ZoneSetup& setup, Evaluate f) {
  if (const auto* lambert = std::get_if<LambertZone>(&setup)) return f(*lambert);
  if (const auto* tm = std::get_if<TransverseMercatorZone>(&setup)) return f(*tm);
  if (const auto* om = std::get_if<ObliqueMercatorZone>(&setup)) return f(*om);
  return Result{};
}

// Geodetic to grid in usable slot `slot`; latitude north and longitude west,
// radians. Evaluates the zone's set-up made by tblspc; a slot that is not
// usable gives zeros.
inline GridPoint zone_forward(int slot, double phi, double lam) {
  return evaluate_zone<GridPoint>(zone_setups()[slot],
                                  [=](const auto& zone) { return zone.forward(phi, lam); });
}

// Grid to geodetic in usable slot `slot`; northing and easting in metres.
inline GeoPoint zone_inverse(int slot, double north, double east) {
  return evaluate_zone<GeoPoint>(zone_setups()[slot],
                                 [=](const auto& zone) { return zone.inverse(north, east); });
}

// The ellipsoid (setconst), then the zone table and the set-ups made on it
// (tblspc): once a run, before any code is looked up or point converted.
void set_up_conversions();

// The projection of a zone; none for a code with no usable zone.
enum class Projection { none, lambert, transverse_mercator, oblique_mercator };

// A projection as the zone tables name it: "lambert", "transverse-mercator",
// "oblique-mercator" or "none".
const char* projection_name(Projection projection);

// What the catalogue tells of a zone code.
struct ZoneInfo {
  ZoneLookup status = ZoneLookup::improper;
  std::string name;  // the listings' zone name, "CA 5", without its padding; empty for none
  Projection projection = Projection::none;
};

ZoneInfo zone_info(int code);

// The codes of the usable zones, in the order of the catalogue's slots.
std::vector<int> usable_codes();

// Latitude north and longitude west in radians of a position in degrees,
// latitude north and longitude east positive, as the dialogue makes them from
// typed fields (west_longitude: 0 E stays 0). Inline, as the array
// conversions call them for every point.
inline double phi_of_degrees(double lat) {
  return radians(lat);
}

inline double lam_of_degrees(double lon) {
  return west_longitude(std::fabs(lon), lon > 0);
}

// Geodetic to grid in a zone's set-up: latitude and longitude in degrees,
// north and east positive. The one rule of every forward conversion in
// degrees, for a loop that has chosen its zone's kind once.
template <class Zone>
GridPoint forward_degrees(const Zone& zone, double lat, double lon) {
  return zone.forward(phi_of_degrees(lat), lam_of_degrees(lon));
}

// Geodetic to grid in the usable zone `code`: latitude and longitude in
// degrees, north and east positive.
GridPoint zone_forward_degrees(int code, double lat, double lon);

// zone_forward_degrees in the usable slot of a zone looked up once.
GridPoint slot_forward_degrees(int slot, double lat, double lon);

// A position of a zone's inverse in both forms: the zone's radians (latitude
// north, longitude west, the longitude brought within a half turn by a whole
// turn where it is past) and degrees (latitude north, longitude east in
// -180..180), with the convergence (radians) and the grid scale factor.
struct GeoDegrees {
  double lat = 0;
  double lon = 0;
  double phi = 0;
  double lam = 0;
  double gamma = 0;
  double k = 0;
};

// A longitude west in radians as degrees east in -180..180.
inline double east_degrees(double lam) {
  constexpr double kHalfTurnDegrees = 180.0;
  double lon = degrees(-lam);
  if (lon <= -kHalfTurnDegrees) lon += 2 * kHalfTurnDegrees;
  if (lon > kHalfTurnDegrees) lon -= 2 * kHalfTurnDegrees;
  return lon;
}

// A zone's inverse in both forms: the longitude brought within a half turn
// where the zone's is past.
inline GeoDegrees geo_degrees(const GeoPoint& p) {
  const double lon = east_degrees(p.lam);
  const double lam = within_half_turn(p.lam) ? p.lam : radians(-lon);
  return GeoDegrees{degrees(p.phi), lon, p.phi, lam, p.gamma, p.k};
}

// Grid to geodetic in a zone's set-up; northing and easting in metres.
template <class Zone>
GeoDegrees inverse_degrees(const Zone& zone, double north, double east) {
  return geo_degrees(zone.inverse(north, east));
}

// Grid to geodetic in the usable zone `code`; northing and easting in metres.
GeoDegrees zone_inverse_degrees(int code, double north, double east);

// zone_inverse_degrees in the usable slot of a zone looked up once.
GeoDegrees slot_inverse_degrees(int slot, double north, double east);

// Whether every value of a result is a number.
inline bool finite(const GridPoint& g) {
  return std::isfinite(g.north) && std::isfinite(g.east) && std::isfinite(g.gamma) &&
         std::isfinite(g.k);
}

inline bool finite(const GeoDegrees& p) {
  return std::isfinite(p.phi) && std::isfinite(p.lam) && std::isfinite(p.gamma) &&
         std::isfinite(p.k);
}

// Why the factors of a finite result belong to no point, null where they do:
// the scale factor of a conformal map is positive and finite (a Lambert zone
// gives 0 at the pole, where it is infinite), and a convergence is an angle
// within a half turn. NaN fails both.
inline const char* factor_fault(double gamma, double k) {
  if (!(k > 0) || !std::isfinite(k)) return "the scale factor is zero or infinite";
  if (!within_half_turn(gamma)) return "the convergence is beyond 180 degrees";
  return nullptr;
}

// Why an inverse result is no position, null where it is one.
inline const char* position_fault(const GeoDegrees& p) {
  if (!is_latitude(p.phi)) return "the latitude is beyond 90 degrees";
  return factor_fault(p.gamma, p.k);
}

}  // namespace korvan
