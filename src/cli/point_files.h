// Point files as survey software exchanges them: one point a line, its
// fields parted by commas, no header. PNEZD is point, northing, easting,
// elevation, description; PENZD has easting before northing; PNEZ and PENZ
// have no description. In geodetic form, latitude and longitude stand where
// northing and easting do.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "cli/angles_in.h"

namespace korvan::cli {

struct PointFormat {
  const char* name;
  bool east_first;
  bool described;
};

// The format of --format, or a UsageError.
PointFormat point_format_named(std::string_view name);

// Where a point file line holds its two coordinates.
enum class PointFileCoordinates { geodetic, grid };

// A point file line: its id and description, its elevation as written, and
// its two coordinates as one line for the filter (latitude and longitude, or
// northing and easting, in that order).
struct PointFileLine {
  PointLine point;
  std::string elevation;
};

std::variant<PointFileLine, Unreadable> read_point_file_line(std::string_view line,
                                                             const PointFormat& format,
                                                             PointFileCoordinates coordinates);

}  // namespace korvan::cli
