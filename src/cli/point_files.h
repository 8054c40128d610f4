// Point files as survey software exchanges them: one point a line, its
// fields parted by commas, no header. PNEZD is point, northing, easting,
// elevation, description; PENZD has easting before northing; PNEZ and PENZ
// have no description. In geodetic form, latitude and longitude stand where
// northing and easting do.
#pragma once

#include <cstddef>
#include <optional>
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
  bool orthometric = false;  // the body's heights are H and N (CSV columns)
};

std::variant<PointFileLine, Unreadable> read_point_file_line(std::string_view line,
                                                             const PointFormat& format,
                                                             PointFileCoordinates coordinates);

// A point file line's fields where they lie in the line: P, the two
// coordinates in the order of latitude and longitude or northing and
// easting, Z and D.
struct PointFileFields {
  std::string_view id;
  std::string_view first;
  std::string_view second;
  std::string_view elevation;
  std::string_view description;
};

// A point file line read as read_point_file_line reads it, for the usual
// line: no quote and no comma in its description. False for any other
// line, and for one read_point_file_line refuses, which it then reads and tells.
bool read_point_file_fields(std::string_view line, const PointFormat& format,
                            PointFileCoordinates coordinates, PointFileFields& got);

// The columns of a CSV file with a header, by name; none where it has none.
struct CsvColumns {
  std::optional<std::size_t> id;
  std::optional<std::size_t> first;   // latitude, or northing
  std::optional<std::size_t> second;  // longitude, or easting
  std::optional<std::size_t> height;
  std::optional<std::size_t> orthometric;  // H
  std::optional<std::size_t> geoid;        // N
  std::optional<std::size_t> description;
};

// The columns a header line names, or none when the line is no header: a
// header has no field that is a number or an angle, and names the two
// coordinate columns (id, point or name; lat or latitude; lon, long or
// longitude; h or height; H, elevation or orthometric and N or geoid, of
// which h = H + N; north or northing; east or easting; desc or description;
// in any case, but that H and N are capitals, as h is the ellipsoid height).
// Other columns are passed over.
std::optional<CsvColumns> read_csv_header(std::string_view line, PointFileCoordinates coordinates);

// A row of a CSV file with a header, read by its columns.
std::variant<PointFileLine, Unreadable> read_csv_row(std::string_view line,
                                                     const CsvColumns& columns);

}  // namespace korvan::cli
