/*
 * Builds GeoJSON by appending text to strings. feature_start leaves a feature's properties object
 * open, append_property and append_zone_properties add members to it, and the caller closes both
 * objects with "}}" before append_feature puts the text into the collection.
 */
#include "cli/geojson.h"

#include <algorithm>

#include "cli/angles_in.h"
#include "cli/numbers_out.h"
#include "cli/text.h"
#include "cli/zone_choice.h"
#include "projections/geodesy.h"
#include "zones/convert.h"

namespace korvan::cli {

std::string fixed(double x, int decimals) {
  std::string text;
  append_fixed(text, x, decimals);
  return text;
}

// The text must be one that read_number accepts, as its result is used unchecked. "+12.50" has two
// characters after the point, so it is written 12.50.
std::string json_number(const std::string& written) {
  constexpr int kMostDecimals = 9;
  const std::size_t point = written.find('.');
  const std::size_t decimals = point == std::string::npos ? 0 : written.size() - point - 1;
  // Nine is the cap because the F editor's layouts in numbers_out.cpp end at nine decimals.
  return fixed(*read_number(written), std::min(static_cast<int>(decimals), kMostDecimals));
}

// `json` must not be empty, and `value` goes in as it stands, so a string must come already quoted
// and escaped.
void append_property(std::string& json, std::string_view name, const std::string& value) {
  if (json.back() != '{') json += ',';
  json.append(1, '"').append(name).append("\":").append(value);
}

std::string feature_start(double lat, double lon) {
  std::string json = "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[";
  json += fixed(lon, kAngleDecimals) + ',' + fixed(lat, kAngleDecimals);
  return json + "]},\"properties\":{";
}

void append_zone_properties(std::string& json, const std::vector<ZoneResult>& zones,
                            const Unit& unit) {
  for (std::size_t i = 0; i < zones.size(); ++i) {
    const ZoneResult& z = zones[i];
    // The properties of the second and third zones end in _2 and _3.
    std::string suffix;
    if (i > 0) suffix.append(1, '_').append(std::to_string(i + 1));
    const auto put = [&](std::string_view name, const std::string& value) {
      append_property(json, std::string(name) + suffix, value);
    };
    // The code is a string because a JSON number cannot keep the leading zero of 0405.
    put("zone", '"' + four_digits(z.code) + '"');
    put("zone_label", json_string(zone_label(z.code)));
    put("northing", fixed(z.north / unit.metres, unit.decimals));
    put("easting", fixed(z.east / unit.metres, unit.decimals));
    put("convergence", fixed(degrees(z.gamma), kAngleDecimals));
    put("scale", fixed(z.k, kScaleDecimals));
    if (z.ef) {
      put("elevation_factor", fixed(*z.ef, kScaleDecimals));
      put("combined_factor", fixed(z.k * *z.ef, kScaleDecimals));
    }
  }
}

void append_feature(std::string& collection, std::size_t& written, const std::string& feature) {
  // The line break comes before each feature, so the last one has no comma after it.
  collection += (written++ == 0 ? "\n" : ",\n") + feature;
}

}  // namespace korvan::cli
