#include "cli/point_files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

#include "cli/options.h"
#include "cli/text.h"
#include "cli/text_words.h"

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

namespace {

// A field without the blanks around it, as csv_fields reads an unquoted one.
std::string_view trimmed(std::string_view field) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!field.empty() && blank(field.front())) field.remove_prefix(1);
  while (!field.empty() && blank(field.back())) field.remove_suffix(1);
  return field;
}

// The fields of a point file line, in their order in the line.
constexpr std::array<std::string_view PointFileFields::*, 5> kFieldsInLine{
    &PointFileFields::id, &PointFileFields::first, &PointFileFields::second,
    &PointFileFields::elevation, &PointFileFields::description};

// The fields of a line parted by its commas, P to D, into `got` in the
// order of the line, without the blanks around them: their count, 0 for a
// line with a quote or more fields. The line is looked at a word at a time,
// the bytes after the last whole word in the word that ends the line, with
// those before them shifted out. A field is trimmed only where a byte looked
// at so far, its own among them, may be blank.
std::size_t comma_fields(std::string_view line, PointFileFields& got) {
  const char* p = line.data();
  const char* const end = p + line.size();
  const char* begin = p;
  std::size_t count = 0;
  std::uint64_t quotes = 0;
  std::uint64_t blanks = 0;  // bytes that may be blanks: those below '!'
  const auto put = [&](const char* stop) {
    const std::string_view field(begin, stop);
    got.*kFieldsInLine[count++] = blanks != 0 ? trimmed(field) : field;
  };
  const auto part = [&](const char* comma) {
    if (count + 1 == kFieldsInLine.size()) return false;
    put(comma);
    begin = comma + 1;
    return true;
  };
  const auto parted = [&](const char* at, std::uint64_t w, std::uint64_t bytes) {
    quotes |= bytes_equal(w, '"') & bytes;
    blanks |= bytes_below(w, '!') & bytes;
    for (std::uint64_t commas = bytes_equal(w, ',') & bytes; commas != 0; commas &= commas - 1) {
      if (!part(at + first_marked(commas))) return false;
    }
    return true;
  };
  if (kWordsRead && line.size() >= kWordBytes) {
    for (; end - p >= kWordBytes; p += kWordBytes) {
      if (!parted(p, load_word(p), ~std::uint64_t{0})) return 0;
    }
    if (const auto rest = static_cast<unsigned>(end - p); rest != 0) {
      const unsigned shift = kWordBytes * (kWordBytes - rest);
      if (!parted(p, load_word(end - kWordBytes) >> shift, ~std::uint64_t{0} >> shift)) return 0;
    }
  } else {
    blanks = 1;
    for (; p != end; ++p) {
      if (*p == '"' || (*p == ',' && !part(p))) return 0;
    }
  }
  put(end);
  for (std::size_t i = count; i < kFieldsInLine.size(); ++i) got.*kFieldsInLine[i] = {};
  return quotes != 0 ? 0 : count;
}

}  // namespace

bool read_point_file_fields(std::string_view line, const PointFormat& format,
                            PointFileCoordinates coordinates, PointFileFields& got) {
  const std::size_t count = comma_fields(line, got);
  if (count < 3 || (!format.described && count > 4)) return false;
  // A grid point file in PENZ order has its easting first.
  if (coordinates == PointFileCoordinates::grid && format.east_first) {
    std::swap(got.first, got.second);
  }
  return got.elevation.empty() || read_number(got.elevation).has_value();
}

namespace {

std::string lower(std::string_view text) {
  std::string low;
  for (const char c : text) low += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return low;
}

// The column a header name stands for, the coordinates of the command
// deciding which pair is read.
std::optional<std::size_t> CsvColumns::*column_named(const std::string& written,
                                                     PointFileCoordinates coordinates) {
  const bool geodetic = coordinates == PointFileCoordinates::geodetic;
  // The capital H and N are the orthometric and geoid heights; h is the ellipsoid's.
  if (geodetic && written == "H") return &CsvColumns::orthometric;
  if (geodetic && written == "N") return &CsvColumns::geoid;
  const std::string name = lower(written);
  if (geodetic && (name == "elevation" || name == "orthometric")) return &CsvColumns::orthometric;
  if (geodetic && name == "geoid") return &CsvColumns::geoid;
  if (name == "id" || name == "point" || name == "name") return &CsvColumns::id;
  if (name == "desc" || name == "description") return &CsvColumns::description;
  if (geodetic && (name == "lat" || name == "latitude")) return &CsvColumns::first;
  if (geodetic && (name == "lon" || name == "long" || name == "longitude")) {
    return &CsvColumns::second;
  }
  if (geodetic && (name == "h" || name == "height")) return &CsvColumns::height;
  if (!geodetic && (name == "north" || name == "northing")) return &CsvColumns::first;
  if (!geodetic && (name == "east" || name == "easting")) return &CsvColumns::second;
  return nullptr;
}

// The field of a column, empty where the row is short or the file has no such column.
std::string field_at(const std::vector<std::string>& fields, std::optional<std::size_t> column) {
  return column && *column < fields.size() ? fields[*column] : std::string();
}

}  // namespace

std::optional<CsvColumns> read_csv_header(std::string_view line, PointFileCoordinates coordinates) {
  const auto fields = csv_fields(line);
  if (!fields) return std::nullopt;
  CsvColumns columns;
  for (std::size_t i = 0; i < fields->size(); ++i) {
    const std::string& field = (*fields)[i];
    if (read_number(field) || std::holds_alternative<WrittenAngle>(read_angle(field))) {
      return std::nullopt;
    }
    const auto member = column_named(field, coordinates);
    if (member && !(columns.*member)) columns.*member = i;
  }
  if (!columns.first || !columns.second) return std::nullopt;
  return columns;
}

std::variant<PointFileLine, Unreadable> read_csv_row(std::string_view line,
                                                     const CsvColumns& columns) {
  const auto fields = csv_fields(line);
  if (!fields) return Unreadable{"a quote left open"};
  PointFileLine got;
  got.point.id = field_at(*fields, columns.id);
  got.point.description = field_at(*fields, columns.description);
  got.point.body = field_at(*fields, columns.first) + ' ' + field_at(*fields, columns.second);
  const std::string height = field_at(*fields, columns.height);
  const std::string big_h = field_at(*fields, columns.orthometric);
  const std::string n = field_at(*fields, columns.geoid);
  if (!height.empty()) {
    got.point.body += ' ' + height;
  } else if (big_h.empty() != n.empty()) {
    return Unreadable{"the orthometric height H and the geoid height N go together"};
  } else if (!big_h.empty()) {
    got.orthometric = true;
    got.point.body += ' ' + big_h + ' ' + n;
  }
  return got;
}

}  // namespace korvan::cli
