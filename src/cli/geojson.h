// GeoJSON (RFC 7946) as the commands write it: a FeatureCollection of Point
// features, longitude and latitude in decimal degrees, east and north
// positive, NAD 83 taken as CRS84 (within some 2 m).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/numbers_out.h"
#include "cli/options.h"

namespace korvan::cli {

// What opens and closes a collection; the features stand one a line between.
inline constexpr std::string_view kCollectionStart =
    "{\"type\":\"FeatureCollection\",\"features\":[";
inline constexpr std::string_view kCollectionEnd = "\n]}\n";

// A point's grid in one zone: metres and radians, its elevation factor where
// a height gives one.
struct ZoneResult {
  int code;
  double north;
  double east;
  double gamma;
  double k;
  std::optional<double> ef;
};

// x with `decimals` decimals, as a JSON number.
std::string fixed(double x, int decimals);

// A number as JSON writes it (no "+", no bare point) from its text as read,
// with the decimals it was written with.
std::string json_number(const std::string& written);

// Adds "name":value to the object `json` holds open.
void append_property(std::string& json, std::string_view name, const std::string& value);

// A feature up to its open properties: {"type":"Feature",...,"properties":{
std::string feature_start(double lat, double lon);

// The properties of each zone, those after the first with the suffix _2 or
// _3; northing and easting in `unit`.
void append_zone_properties(std::string& json, const std::vector<ZoneResult>& zones,
                            const Unit& unit);

// Adds a finished feature to a collection that has `written` features so far.
void append_feature(std::string& collection, std::size_t& written, const std::string& feature);

}  // namespace korvan::cli
