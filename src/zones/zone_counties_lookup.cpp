// The even-odd point-in-polygon rule over the arcs of the county map, and the
// distance from a point to a zone's county lines.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>

#include "zones/zone_counties.h"

namespace korvan {

namespace {

// km per degree of latitude, on a sphere of the mean earth radius 6371.0 km;
// ample for a distance compared with kCountyLineResolutionKm.
constexpr double kKmPerDegree = 6371.0 * std::numbers::pi / 180.0;

std::span<const std::int32_t> arc_points(const CountyMap& map, std::int32_t arc) {
  const auto a = static_cast<std::size_t>(arc);
  const auto begin = static_cast<std::size_t>(map.arc_starts[a]) * 2;
  const auto end = static_cast<std::size_t>(map.arc_starts[a + 1]) * 2;
  return map.points.subspan(begin, end - begin);
}

std::span<const std::int32_t> arcs_of(const CountyMap& map, const CountyRegion& r) {
  const auto first = static_cast<std::size_t>(r.first_arc);
  return map.region_arcs.subspan(first, static_cast<std::size_t>(r.end_arc) - first);
}

// The point in the map's quantized units.
double quantized_x(const CountyMap& map, double lon) {
  return (lon - map.translate[0]) / map.scale[0];
}
double quantized_y(const CountyMap& map, double lat) {
  return (lat - map.translate[1]) / map.scale[1];
}

int zone_at(const CountyRegion& r, double lat) {
  if (r.zone != 0) return r.zone;
  return lat >= r.split_lat ? r.north_zone : r.south_zone;
}

bool names_zone(const CountyRegion& r, int code) {
  return r.zone == code || r.north_zone == code || r.south_zone == code;
}

constexpr double kNoEnd = std::numeric_limits<double>::infinity();

}  // namespace

int crossings(std::span<const std::int32_t> xy, double x, double y) {
  int count = 0;
  for (std::size_t i = 2; i + 1 < xy.size(); i += 2) {
    const double x1 = xy[i - 2], y1 = xy[i - 1], x2 = xy[i], y2 = xy[i + 1];
    // The edge spans y half-open, [lower end, upper end): a vertex on the ray
    // is met once by the two edges that share it.
    if ((y1 <= y) == (y2 <= y)) continue;
    // x where the edge meets the line through the point: x1 + (y - y1)(x2 - x1)/(y2 - y1).
    if (x < x1 + (y - y1) * (x2 - x1) / (y2 - y1)) ++count;
  }
  return count;
}

double distance_to_line(std::span<const std::int32_t> xy, double x, double y, double x_weight,
                        double y_low, double y_high) {
  double nearest = std::numeric_limits<double>::infinity();
  for (std::size_t i = 2; i + 1 < xy.size(); i += 2) {
    const auto in_band = [&](std::int32_t v) { return v >= y_low && v <= y_high; };
    if (!in_band(xy[i - 1]) || !in_band(xy[i + 1])) continue;
    const double ax = (xy[i - 2] - x) * x_weight, ay = xy[i - 1] - y;
    const double bx = (xy[i] - x) * x_weight, by = xy[i + 1] - y;
    // The foot of the perpendicular from the origin, t along a→b, held to the edge.
    const double dx = bx - ax, dy = by - ay;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(-(ax * dx + ay * dy) / length2, 0.0, 1.0) : 0.0;
    nearest = std::min(nearest, std::hypot(ax + t * dx, ay + t * dy));
  }
  return nearest;
}

bool region_holds(const CountyMap& map, const CountyRegion& r, double lat, double lon) {
  const double x = quantized_x(map, lon), y = quantized_y(map, lat);
  if (!(x >= r.box[0] && y >= r.box[1] && x <= r.box[2] && y <= r.box[3])) return false;
  int count = 0;
  for (const std::int32_t arc : arcs_of(map, r)) count += crossings(arc_points(map, arc), x, y);
  return count % 2 == 1;
}

std::optional<int> legal_zone(double lat, double lon) {
  for (const CountyRegion& r : county_map.regions) {
    if (region_holds(county_map, r, lat, lon)) return zone_at(r, lat);
  }
  return std::nullopt;
}

std::optional<double> county_line_distance_km(int code, double lat, double lon) {
  const CountyMap& map = county_map;
  const double x = quantized_x(map, lon), y = quantized_y(map, lat);
  // In units of y: a unit of x is scale[0]/scale[1] of one, shrunk by cos(lat) on the sphere.
  const double x_weight = map.scale[0] / map.scale[1] * std::cos(lat * std::numbers::pi / 180.0);
  std::optional<double> nearest;
  for (const CountyRegion& r : map.regions) {
    if (!names_zone(r, code)) continue;
    // Of a split county, only the lines on the zone's side of the parallel.
    const double split_y = quantized_y(map, r.split_lat);
    const double y_low = r.zone == 0 && code == r.north_zone ? split_y : -kNoEnd;
    const double y_high = r.zone == 0 && code == r.south_zone ? split_y : kNoEnd;
    double d = kNoEnd;
    for (const std::int32_t arc : arcs_of(map, r)) {
      d = std::min(d, distance_to_line(arc_points(map, arc), x, y, x_weight, y_low, y_high));
    }
    d *= map.scale[1] * kKmPerDegree;
    // A split county's parallel is a line between its two zones.
    if (r.zone == 0 && region_holds(map, r, lat, lon)) {
      d = std::min(d, std::fabs(lat - r.split_lat) * kKmPerDegree);
    }
    nearest = std::min(nearest.value_or(d), d);
  }
  return nearest;
}

}  // namespace korvan
