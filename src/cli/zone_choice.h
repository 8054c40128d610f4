// Which zones a command converts in: codes, EPSG codes or the areas of use.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "zones/zone_areas.h"

namespace korvan::cli {

// The zones of -z: up to three codes in the order given, or `automatic` for
// the zones whose area of use holds each point. An EPSG code also names its
// unit.
struct ZoneRequest {
  bool automatic = false;
  std::vector<int> codes;
  std::optional<Unit> unit;
};

// Reads "0404,0405", "auto" or "EPSG:26945"; every code must be one the
// table converts in. Throws UsageError.
ZoneRequest read_zones(std::string_view text, std::size_t most);

// The unit of northing and easting of a command: that of --units, else that
// of the EPSG codes of -z, else metres. Throws UsageError when the two differ.
Unit unit_of(const Options& options, const ZoneRequest& zones);

// The codes of the zones of a point: first the zone whose counties hold it,
// then every other zone whose area of use holds it, in code order. Where no
// county of the table holds the point, the areas alone, in code order.
std::vector<int> zones_holding(double lat, double lon);

// Those of `codes` (from zones_holding) after the zone whose counties hold
// the point, whose county lines pass within kCountyLineResolutionKm of it:
// the drawn lines cannot tell which side the point is on.
std::vector<int> zones_near_boundary(double lat, double lon, const std::vector<int>& codes);

// The zone of a point: the zone whose counties hold it, or the zone whose
// area of use holds it where the county table draws no lines for that zone;
// none elsewhere.
std::optional<int> zone_of_point(double lat, double lon);

// The most zones whose areas hold one point: the groups of a CSV row of -z auto.
std::size_t most_zones_holding_a_point();

// "CA 5 (0405)": the zone's name as the listings show it, and its code.
std::string zone_label(int code);

// The zone table, one zone a line, as text or CSV.
std::string zone_table(bool csv);

// The EPSG codes -z takes, one a line in code order: the code, its zone and
// unit, the realization of NAD83 and the EPSG name; as text or CSV.
std::string epsg_table(bool csv);

}  // namespace korvan::cli
