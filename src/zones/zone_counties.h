// The legal areas of the zones as county polygons, made from the U.S. Census
// Bureau's cartographic county boundaries (1:10,000,000) and the county lists
// of PROJ's EPSG database by tools/zone_counties.py; and the point-in-polygon
// rule that reads them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace korvan {

// A region bounds the counties of one zone, or one county split by a
// parallel: then `zone` is 0 and the part north of `split_lat` (degrees) is
// `north_zone`, the rest `south_zone`. Its boundary is the arcs
// region_arcs[first_arc, end_arc), which lie in the quantized box `box`
// (west, south, east, north).
struct CountyRegion {
  int zone;
  int north_zone;
  int south_zone;
  double split_lat;
  int first_arc;
  int end_arc;
  std::array<std::int32_t, 4> box;
};

// Arc i runs over the points arc_starts[i] to arc_starts[i + 1] - 1 of
// `points`, which holds x, y pairs quantized as TopoJSON quantizes them:
// longitude = translate[0] + scale[0] * x, latitude = translate[1] + scale[1] * y,
// degrees east and north.
struct CountyMap {
  std::array<double, 2> scale;
  std::array<double, 2> translate;
  std::span<const std::int32_t> points;
  std::span<const std::int32_t> arc_starts;
  std::span<const std::int32_t> region_arcs;
  std::span<const CountyRegion> regions;
};

extern const CountyMap county_map;

// How far the drawn county lines may lie from the legal ones: the
// 1:10,000,000 lines are simplified to points some 7 km apart (median), which
// a winding river boundary between them may leave by a kilometre or two.
constexpr double kCountyLineResolutionKm = 2.0;

// The even-odd rule, one polyline at a time: how many edges of the polyline
// `xy` (x, y pairs, joined in order, its ends not joined) a ray from (x, y)
// toward +x crosses. A set of polylines that together close into rings holds
// the point where the sum over them is odd; an edge two rings share is
// crossed twice and cancels out. An edge crossed at its lower end counts, at
// its upper end not, so a ray through a vertex counts once.
int crossings(std::span<const std::int32_t> xy, double x, double y);

// The distance from (x, y) to the nearest edge of the polyline `xy` whose
// ends both lie in the band y_low <= y <= y_high, with x distances
// multiplied by `x_weight`, in the unit of y; infinity where there is none.
double distance_to_line(std::span<const std::int32_t> xy, double x, double y, double x_weight,
                        double y_low, double y_high);

// Whether region `r` of `map` holds the point (degrees, longitude east
// positive), by the even-odd rule over all its arcs.
bool region_holds(const CountyMap& map, const CountyRegion& r, double lat, double lon);

// The zone whose counties hold the point (degrees, longitude east positive),
// or none where no county of a zone of the table does.
std::optional<int> legal_zone(double lat, double lon);

// The distance in km from the point to the nearest line of zone `code`'s
// counties (a split county's parallel included), or none where the zone has
// no counties in the table.
std::optional<double> county_line_distance_km(int code, double lat, double lon);

}  // namespace korvan
