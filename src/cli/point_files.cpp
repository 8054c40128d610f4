#include "cli/point_files.h"

#include <array>
#include <vector>

#include "cli/options.h"
#include "cli/text.h"

namespace korvan::cli {

PointFormat point_format_named(std::string_view name) {
  static constexpr std::array<PointFormat, 4> kFormats{{
      {"pnezd", false, true},
      {"penzd", true, true},
      {"pnez", false, false},
      {"penz", true, false},
  }};
  for (const PointFormat& format : kFormats) {
    if (name == format.name) return format;
  }
  throw UsageError{"unknown point file format '" + std::string(name) +
                   "' (pnezd, penzd, pnez or penz)"};
}

namespace {

// The fields of a line of the format, for a message: P,N,E,Z,D or P,latitude,longitude,Z.
std::string fields_named(const PointFormat& format, PointFileCoordinates coordinates) {
  std::string names = coordinates == PointFileCoordinates::geodetic ? "P,latitude,longitude,Z"
                      : format.east_first                           ? "P,E,N,Z"
                                                                    : "P,N,E,Z";
  return format.described ? names + ",D" : names;
}

}  // namespace

std::variant<PointFileLine, Unreadable> read_point_file_line(std::string_view line,
                                                             const PointFormat& format,
                                                             PointFileCoordinates coordinates) {
  // P, two coordinates, Z, and D where the format has one.
  constexpr std::size_t kFields = 4;
  const auto fields = csv_fields(line);
  if (!fields) return Unreadable{"a quote left open"};
  if (fields->size() < kFields - 1 || (!format.described && fields->size() > kFields)) {
    return Unreadable{"expected " + fields_named(format, coordinates)};
  }
  PointFileLine got;
  got.point.id = (*fields)[0];
  // A grid point file in PENZ order has its easting first.
  const bool swap = coordinates == PointFileCoordinates::grid && format.east_first;
  got.point.body = (*fields)[swap ? 2 : 1] + ' ' + (*fields)[swap ? 1 : 2];
  if (fields->size() > kFields - 1) got.elevation = (*fields)[kFields - 1];
  if (!got.elevation.empty() && !read_number(got.elevation)) {
    return Unreadable{"the elevation is not a number: " + quoted_token(got.elevation)};
  }
  // A description with a comma that its writer did not quote is all of it.
  for (std::size_t i = kFields; i < fields->size(); ++i) {
    if (i > kFields) got.point.description += ',';
    got.point.description += (*fields)[i];
  }
  return got;
}

}  // namespace korvan::cli
