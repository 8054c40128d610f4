// Angles and positions as people write them on one line: decimal degrees,
// D:M:S, degrees-minutes-seconds with symbols, a sign or a hemisphere letter.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "cli/decimals_in.h"

namespace korvan::cli {

// The ranges of a position as read: the magnitudes of a latitude and a
// longitude in degrees, and of an ellipsoid height in metres. Heights on
// the ground lie within some ten kilometres of zero; a height beyond the
// limit is a misplaced field, and would drive R/(R + h) to 0.
inline constexpr double kLatitudeLimit = 90.0;
inline constexpr double kLongitudeLimit = 180.0;
inline constexpr double kHeightLimit = 100000.0;

// A reason a token or line cannot be read, worded for an "ERROR: " line.
struct Unreadable {
  std::string reason;
};

// An angle as written: its magnitude in degrees, summed as d + (m + s/60)/60
// (the order the dialogue sums typed fields in), a sign, and the hemisphere
// kind its letter gave: 'N' for N or S, 'E' for E or W, 0 for none.
struct WrittenAngle {
  double degrees = 0;
  int sign = 1;
  char kind = 0;
};

// One token: 34.3375, -118.5, 34:20:15.5, 34°20'15.5", 34d20'15.5", with an
// optional sign or one hemisphere letter (N S E W, either case) at either end.
// Minutes and seconds must be below 60.
std::variant<WrittenAngle, Unreadable> read_angle(std::string_view token);

// A forward line: latitude and longitude (east positive, degrees, each the
// sum of its written parts with its sign) and an optional ellipsoid height.
struct Position {
  WrittenAngle lat;
  WrittenAngle lon;
  std::optional<double> height;
};

// Two angle tokens (in either order when both carry hemisphere letters) or
// six numbers D M S D M S with an optional letter before or after each
// triple, then an optional height in metres: the ellipsoid height h, or with
// `orthometric` the orthometric height H and the geoid height N, of which
// the position keeps h = H + N. Commas count as blanks, except a comma
// inside a number (see decimal_comma), which is refused.
std::variant<Position, Unreadable> read_position(std::string_view line, bool orthometric = false);

// The plain decimal numbers of a line parted by blanks or tabs, the usual
// line of a point list, each read as read_number reads it: their count, at
// most values.size(), or 0 where a field is no plain number, where there are
// more fields, or where the line has a comma or a carriage return.
std::size_t read_plain_numbers(std::string_view line, std::span<double> values);

// A line of two or three plain numbers (latitude, longitude, the height h),
// the first two decimal degrees or D:M:S, read as read_position reads it, without its general
// reading of the forms; false for any other line, and for a value out of its range, which
// read_position then reads and tells.
bool read_plain_position(std::string_view line, Position& position);

// The same of a latitude and a longitude in fields of their own, as the
// line of the two parted by a blank reads.
bool read_plain_position(std::string_view latitude, std::string_view longitude, Position& position);

// read_number, a plain decimal number filling the whole token, is in
// cli/decimals_in.h.

// A line of a point: its id (with --id, its first field), the fields of its
// numbers, and its description: from the first field after the first two
// numbers that is no number, angle or hemisphere letter, to the end.
struct PointLine {
  std::string id;
  std::string body;
  std::string description;
};

PointLine split_point_line(const std::string& line, bool with_id);

// Whether a token starts with two signs ("+-5"): a slip of the pen, never a number.
bool has_two_signs(std::string_view token);

}  // namespace korvan::cli
