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

// The codes of every zone whose area holds the point, in code order.
std::vector<int> zones_holding(double lat, double lon);

// The most zones whose areas hold one point: the groups of a CSV row of -z auto.
std::size_t most_zones_holding_a_point();

// "CA 5 (0405)": the zone's name as the listings show it, and its code.
std::string zone_label(int code);

// The zone table, one zone a line, as text or CSV.
std::string zone_table(bool csv);

}  // namespace korvan::cli
