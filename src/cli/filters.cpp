#include "cli/filters.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "batch/record_runs.h"
#include "cli/angles_in.h"
#include "cli/geojson.h"
#include "cli/line_blocks.h"
#include "cli/numbers_out.h"
#include "cli/ordered_blocks.h"
#include "cli/point_files.h"
#include "cli/text.h"
#include "cli/zone_choice.h"
#include "io/byte_room.h"
#include "projections/geodesy.h"
#include "zones/convert.h"

namespace korvan::cli {

namespace {

constexpr int kCsvAngleDecimals = kAngleDecimals;
constexpr int kAreaDecimals = 4;
constexpr int kHeightDecimals = 3;
// Blocks read and not yet written, for each thread: enough that a thread
// that finishes one finds the next read; and at most some 5 MB of input and
// output whatever the count of threads, which more threads than the blocks
// would leave idle.
constexpr std::size_t kBlocksPerThread = 3;
constexpr std::size_t kMostBlocksInFlight = 16;

// A zone a point is converted in, looked up once: its code as the tables
// write it, its catalogue slot and its area of use (null for none).
struct RunZone {
  int code = 0;
  int slot = -1;
  std::string text;
  const ZoneArea* area = nullptr;
};

RunZone run_zone(int code) {
  return RunZone{code, find_slot(code), four_digits(code), area_of(code)};
}

// The settings of one run of a filter, read-only once it converts.
struct Settings {
  const Options& options;
  ZoneRequest zones;
  std::vector<RunZone> run_zones;  // of -z
  Unit unit = kMetre;
  bool inverse = false;
  std::optional<PointFormat> format{};  // of the point files read and written
  std::size_t number_columns = 0;       // of a CSV row, between the id and the description

  // Whether the output is lines of text, to which comments and blank lines
  // are copied: a CSV, GeoJSON or point file reader has no place for them.
  // Set by settle() once the run's forms are known; read for every line.
  bool text_lines = false;
  bool text_output() const { return text_lines; }
  void settle() { text_lines = !options.csv && !options.geojson && !format; }
};

// A line on standard error, told at the line of its block (from 1).
struct Message {
  std::size_t line;
  std::string text;
};

// What converting a block of lines gives, in the order of its lines.
struct Converted {
  ByteRoom text;                  // the output
  std::vector<Message> messages;  // for standard error
  std::size_t lines = 0;
  std::size_t features = 0;  // GeoJSON features in the text
  bool failed = false;
  ByteRoom groups;                // room for the numbers of the line being converted
  std::string body;               // room for the coordinates of a point file line
  std::vector<ZoneResult> zones;  // of the point being converted
};

// A block of lines with what its file's header says, and what converting it gave.
struct FilterBlock {
  LineBlock lines;
  std::optional<CsvColumns> columns;  // of a file whose first line is a header
  std::size_t header_line = 0;        // the header's line in the block, from 1; 0 for none
  Converted out;
};

// What a line gives beside its numbers, copied to its output row: its point
// id (with --id, a point file's P or a CSV id column), its description, a
// point file's elevation, and whether its heights are H and N.
struct Row {
  std::string_view id;
  std::string_view description;
  std::string_view elevation;  // of a point file, as written
  bool orthometric = false;    // its heights are H and N, not h (CSV columns)
};

// The line being converted: the run, what its block gives, its number in
// the block and its row.
struct Line {
  const Settings& run;
  Converted& out;
  std::size_t number;
  Row row{};
};

// A converted point as numbers, for the forms that are not made of the text
// line: the position in degrees (north, east positive), its height where
// given, and the grid of each zone (metres, radians).
struct Station {
  double lat;
  double lon;
  std::optional<double> height;
  const std::vector<ZoneResult>& zones;
};

// A CSV row: the id, the fields of the numbers, the description and the
// error, each field as RFC 4180 quotes it. Every row has the id column, empty
// for a point without one, so that the columns do not hang on the input.
void append_csv_row(const Line& l, std::string_view numbers, std::string_view error) {
  constexpr std::size_t kRowSeparators = 4;  // three commas and the line end
  ByteRoom& text = l.out.text;
  const std::size_t most = most_csv_field_bytes(l.row.id.size()) + numbers.size() +
                           most_csv_field_bytes(l.row.description.size()) +
                           most_csv_field_bytes(error.size()) + kRowSeparators;
  char* at = put_csv_field(text.grow(most), l.row.id);
  *at++ = ',';
  at = std::copy(numbers.begin(), numbers.end(), at);
  *at++ = ',';
  at = put_csv_field(at, l.row.description);
  *at++ = ',';
  at = put_csv_field(at, error);
  *at++ = '\n';
  text.resize(static_cast<std::size_t>(at - text.data()));
}

void tell(const Line& l, std::string text) {
  l.out.messages.push_back({l.number, std::move(text)});
}

// A line that gives no point: an ERROR line in the text, a row with empty
// numbers and its reason in CSV, nothing in GeoJSON or a point file; always
// on standard error.
void fail_line(const Line& l, const std::string& reason) {
  if (l.run.options.csv) {
    append_csv_row(l, std::string(l.run.number_columns - 1, ','), reason);
  } else if (l.run.text_output()) {
    l.out.text += "ERROR: ";
    l.out.text += reason;
    l.out.text += '\n';
  }
  tell(l, reason);
  l.out.failed = true;
}

[[gnu::always_inline]] inline bool is_copied(std::string_view line) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  return std::all_of(line.begin(), line.end(), blank) || line[0] == '#';
}

// "34.33750N 118.50000W": a point as the warnings name it.
std::string point_text(double lat, double lon) {
  std::string text;
  append_fixed(text, std::fabs(lat), kAreaDecimals);
  text += lat < 0 ? "S " : "N ";
  append_fixed(text, std::fabs(lon), kAreaDecimals);
  text += lon < 0 ? 'W' : 'E';
  return text;
}

// The warning made out of line, so that a point inside its zone's area,
// as nearly every point is, costs the test alone.
[[gnu::noinline]] void tell_outside(const Line& l, double lat, double lon, const RunZone& zone) {
  tell(l, point_text(lat, lon) + " lies outside the area of " + zone_label(zone.code));
}

void warn_outside(const Line& l, double lat, double lon, const RunZone& zone) {
  if (zone.area && !holds(*zone.area, lat, lon)) tell_outside(l, lat, lon, zone);
}

// Zones auto gave whose county lines pass too close to the point to tell its side.
void warn_near(const Line& l, double lat, double lon, const std::vector<int>& codes) {
  for (const int code : zones_near_boundary(lat, lon, codes)) {
    tell(l, point_text(lat, lon) + " lies near the boundary of " + zone_label(code));
  }
}

// The rules of what is no point are the core's (zones/convert.h).
std::optional<std::string> no_factors(double gamma, double k) {
  if (const char* fault = factor_fault(gamma, k)) return fault;
  return std::nullopt;
}

std::optional<std::string> no_position(const GeoDegrees& p) {
  if (const char* fault = position_fault(p)) return fault;
  return std::nullopt;
}

// A number too wide for its editor prints as asterisks, a number no point has.
bool printable_grid(const Settings& run, const GridPoint& g, const std::optional<double>& ef) {
  const int decimals = run.unit.decimals;
  return printable(g.north / run.unit.metres, decimals) &&
         printable(g.east / run.unit.metres, decimals) && factors_printable(g.k, ef);
}

// Whether the numbers of a point are written as a text or CSV line, or, for
// the point files and GeoJSON, in forms of their own.
bool writes_groups(const Settings& run) {
  return !run.options.geojson && !run.format;
}

// One GeoJSON Point feature (RFC 7946): longitude and latitude in degrees,
// east and north positive; each zone's properties after the first with the
// suffix _2 or _3, as the CSV columns have them.
std::string feature(const Line& l, const Station& s) {
  std::string json = feature_start(s.lat, s.lon);
  if (!l.row.id.empty()) append_property(json, "id", json_string(l.row.id));
  if (!l.row.description.empty()) {
    append_property(json, "description", json_string(l.row.description));
  }
  append_zone_properties(json, s.zones, l.run.unit);
  append_property(json, "units", json_string(l.run.unit.name));
  if (s.height) append_property(json, "height", fixed(*s.height, kHeightDecimals));
  if (!l.row.elevation.empty()) {
    append_property(json, "elevation", json_number(std::string(l.row.elevation)));
  }
  return json + "}}";
}

// The most bytes of the numbers of a point file row: four numbers, a zone
// code, their commas and the line end.
constexpr std::size_t kMostRowNumberBytes = 5 * (kMostFixedBytes + 1) + 1;

// A point file row: P, the grid of a forward run in the order of the format
// (or the position of an inverse run, with its zone and factors after), Z
// as it was written, and D where the format has one.
void append_point_file_row(const Line& l, const Station& s) {
  const Settings& run = l.run;
  const Row& row = l.row;
  const ZoneResult& z = s.zones.front();
  ByteRoom& text = l.out.text;
  const std::size_t most = most_csv_field_bytes(row.id.size()) + row.elevation.size() +
                           most_csv_field_bytes(row.description.size()) + kMostRowNumberBytes;
  char* at = put_csv_field(text.grow(most), row.id);
  *at++ = ',';
  if (run.inverse) {
    at = put_fixed(at, s.lat, kCsvAngleDecimals);
    *at++ = ',';
    at = put_fixed(at, s.lon, kCsvAngleDecimals);
  } else {
    const bool east_first = run.format->east_first;
    at = put_fixed(at, (east_first ? z.east : z.north) / run.unit.metres, run.unit.decimals);
    *at++ = ',';
    at = put_fixed(at, (east_first ? z.north : z.east) / run.unit.metres, run.unit.decimals);
  }
  *at++ = ',';
  at = std::copy(row.elevation.begin(), row.elevation.end(), at);
  if (run.format->described) {
    *at++ = ',';
    at = put_csv_field(at, row.description);
  }
  if (run.inverse) {
    *at++ = ',';
    at = put_zone_code(at, z.code);
    *at++ = ',';
    at = put_fixed(at, degrees(z.gamma), kCsvAngleDecimals);
    *at++ = ',';
    at = put_fixed(at, z.k, kScaleDecimals);
  }
  *at++ = '\n';
  text.resize(static_cast<std::size_t>(at - text.data()));
}

// Writes a converted point in the form asked for: its text line with the id
// first and the description last, its CSV row, its GeoJSON feature, or its
// point file row; `groups` are its numbers.
void put_point(const Line& l, std::string_view groups, const Station& station) {
  ByteRoom& text = l.out.text;
  if (l.run.options.geojson) {
    std::string collection;
    append_feature(collection, l.out.features, feature(l, station));
    text += collection;
  } else if (l.run.format) {
    append_point_file_row(l, station);
  } else if (l.run.options.csv) {
    append_csv_row(l, groups, "");
  } else {
    if (!l.row.id.empty()) {
      text += l.row.id;
      text += ' ';
    }
    text += groups;
    if (!l.row.description.empty()) {
      text += ' ';
      text += l.row.description;
    }
    text += '\n';
  }
}

// The most bytes of the numbers of one zone of a point: seven numbers with
// their separators.
constexpr std::size_t kMostGroupBytes = 7 * (kMostFixedBytes + 1);

char* put_text(char* at, std::string_view text) {
  return std::copy(text.begin(), text.end(), at);
}

// A convergence as the form shows it: D:M:S in text, decimal degrees in CSV.
char* put_angle_of(const Line& l, char* at, double gamma) {
  return l.run.options.csv ? put_fixed(at, degrees(gamma), kCsvAngleDecimals)
                           : put_convergence(at, gamma);
}

// The zone, convergence, scale factor and, with a height, the elevation and
// combined factors; CSV gives empty fields for the factors a height gives.
char* put_factors(const Line& l, char* at, const RunZone& zone, double gamma, double k,
                  const std::optional<double>& ef) {
  const char sep = l.run.options.csv ? ',' : ' ';
  *at++ = sep;
  at = put_text(at, zone.text);
  *at++ = sep;
  at = put_angle_of(l, at, gamma);
  *at++ = sep;
  at = put_fixed(at, k, kScaleDecimals);
  if (ef) {
    *at++ = sep;
    at = put_fixed(at, *ef, kScaleDecimals);
    *at++ = sep;
    at = put_fixed(at, k * *ef, kScaleDecimals);
  } else if (l.run.options.csv) {
    at = put_text(at, ",,");
  }
  return at;
}

// Adds the numbers of a zone's grid point to `groups`, after those of the
// zones before it.
void add_forward_group(const Line& l, ByteRoom& groups, bool first, const RunZone& zone,
                       const GridPoint& g, const std::optional<double>& ef) {
  const Settings& run = l.run;
  char* at = groups.grow(kMostGroupBytes);
  if (!first) *at++ = run.options.csv ? ',' : ' ';
  at = put_fixed(at, g.north / run.unit.metres, run.unit.decimals);
  *at++ = run.options.csv ? ',' : ' ';
  at = put_fixed(at, g.east / run.unit.metres, run.unit.decimals);
  at = put_factors(l, at, zone, g.gamma, g.k, ef);
  groups.resize(static_cast<std::size_t>(at - groups.data()));
}

// The zones of a forward point: those of -z, or those whose areas hold it.
std::vector<RunZone> zones_of_point(double lat, double lon) {
  std::vector<RunZone> zones;
  for (const int code : zones_holding(lat, lon)) zones.push_back(run_zone(code));
  return zones;
}

void forward_point(const Line& l, const Position& p);

void forward_line(const Line& l, std::string_view body) {
  const bool orthometric = l.run.options.orthometric || l.row.orthometric;
  if (Position p; !orthometric && read_plain_position(body, p)) return forward_point(l, p);
  const auto read = read_position(body, orthometric);
  if (const auto* bad = std::get_if<Unreadable>(&read)) return fail_line(l, bad->reason);
  forward_point(l, std::get<Position>(read));
}

// A whole line of plain numbers converted, true, where it is one.
bool forward_plain(const Line& l, std::string_view line) {
  Position p;
  if (l.run.options.orthometric || !read_plain_position(line, p)) return false;
  forward_point(l, p);
  return true;
}

// A latitude and a longitude of plain numbers in fields of their own
// converted, true, where they are such.
bool forward_pair(const Line& l, std::string_view latitude, std::string_view longitude) {
  Position p;
  if (l.run.options.orthometric || !read_plain_position(latitude, longitude, p)) return false;
  forward_point(l, p);
  return true;
}

// The grid of a point in each of its zones, kept in the line's zones and,
// for the forms that write them, its numbers added to `groups`; false, with
// those taken back and the line failed, at the first zone that gives no
// grid point.
bool grids_in_zones(const Line& l, double lat, double lon, const std::optional<double>& ef,
                    const std::vector<RunZone>& zones, ByteRoom& groups) {
  const std::size_t start = groups.size();
  l.out.zones.clear();
  const auto fail = [&](const std::string& reason) {
    groups.resize(start);
    fail_line(l, reason);
    return false;
  };
  for (const RunZone& zone : zones) {
    const GridPoint g = slot_forward_degrees(zone.slot, lat, lon);
    l.out.zones.push_back({zone.code, g.north, g.east, g.gamma, g.k, ef});
    if (!finite(g) || (ef && !std::isfinite(*ef))) {
      return fail("the result is not finite in zone " + zone.text);
    }
    auto fault = no_factors(g.gamma, g.k);
    if (!fault && !printable_grid(l.run, g, ef)) fault = "a value too large to print";
    if (fault) return fail("no grid point in zone " + zone.text + ": " + *fault);
    if (writes_groups(l.run)) add_forward_group(l, groups, groups.size() == start, zone, g, ef);
  }
  return true;
}

// Whether a point's numbers make its whole text line, and so are written
// in the output where they stand, with no room of their own.
bool written_in_place(const Line& l) {
  return l.run.text_output() && l.row.id.empty() && l.row.description.empty();
}

// The room a point's numbers are written in, empty but in the output.
ByteRoom& groups_room(const Line& l) {
  if (written_in_place(l)) return l.out.text;
  l.out.groups.clear();
  return l.out.groups;
}

// What a converted point is warned of: lying outside the area of a zone of
// -z, or near the county lines of a zone auto gave.
void warn_point(const Line& l, double lat, double lon, const std::vector<RunZone>& zones) {
  if (!l.run.zones.automatic) {
    for (const RunZone& zone : zones) warn_outside(l, lat, lon, zone);
    return;
  }
  std::vector<int> codes;
  for (const RunZone& zone : zones) codes.push_back(zone.code);
  warn_near(l, lat, lon, codes);
}

void forward_point(const Line& l, const Position& p) {
  const double lat = p.lat.sign * p.lat.degrees;
  const double lon = p.lon.sign * p.lon.degrees;
  const bool automatic = l.run.zones.automatic;
  const std::vector<RunZone> found = automatic ? zones_of_point(lat, lon) : std::vector<RunZone>();
  const std::vector<RunZone>& zones = automatic ? found : l.run.run_zones;
  if (zones.empty()) return fail_line(l, "no zone's area of use holds the point");
  std::optional<double> ef;
  if (p.height) ef = elevation_factor(phi_of_degrees(lat), *p.height);
  ByteRoom& groups = groups_room(l);
  if (!grids_in_zones(l, lat, lon, ef, zones, groups)) return;
  // A CSV row has a field for every column of the header: zones auto did not find are empty.
  if (l.run.options.csv && automatic) {
    for (std::size_t i = zones.size(); i < most_zones_holding_a_point(); ++i) {
      groups.append(",,,,,,,");
    }
  }
  warn_point(l, lat, lon, zones);
  if (written_in_place(l)) {
    l.out.text += '\n';
    return;
  }
  put_point(l, groups, Station{lat, lon, p.height, l.out.zones});
}

// The zone of an inverse line (`code`, null where the line has none, -z's
// zone then), or the reason there is none.
std::variant<RunZone, std::string> line_zone(const Settings& run, const std::string* code) {
  if (!code) {
    if (run.run_zones.empty()) return std::string("no zone code on the line and no -z");
    return run.run_zones.front();
  }
  if (code->empty() || code->size() > 4 ||
      code->find_first_not_of("0123456789") != std::string::npos) {
    return "not a zone code: " + quoted_token(*code);
  }
  const int value = std::stoi(*code);
  const ZoneLookup status = lookup_zone(value).status;
  if (status == ZoneLookup::improper) return "unknown or improper zone code " + four_digits(value);
  if (status == ZoneLookup::unavailable) return "zone " + four_digits(value) + " has no constants";
  return run_zone(value);
}

// The tokens after northing and easting: four tokens are a zone code and a
// height; a third alone is the height with -z, as in forward, and the zone
// code without it, as a line's zone has always been.
struct InverseTail {
  const std::string* zone = nullptr;
  const std::string* height = nullptr;
};

InverseTail inverse_tail(const Settings& run, const std::vector<std::string>& fields) {
  if (fields.size() == 4) return {&fields[2], &fields[3]};
  if (fields.size() == 3 && !run.run_zones.empty()) return {nullptr, &fields[2]};
  if (fields.size() == 3) return {&fields[2], nullptr};
  return {};
}

// Adds the numbers of a position to `groups`.
void add_inverse_group(const Line& l, ByteRoom& groups, const RunZone& zone, const GeoDegrees& p,
                       const std::optional<double>& ef) {
  const bool csv = l.run.options.csv;
  char* at = groups.grow(kMostGroupBytes);
  if (csv) {
    at = put_fixed(at, p.lat, kCsvAngleDecimals);
    *at++ = ',';
    at = put_fixed(at, p.lon, kCsvAngleDecimals);
  } else {
    at = put_dms(at, p.phi, 2, 'N', 'S');
    *at++ = ' ';
    at = put_dms(at, p.lam, 3, 'W', 'E');
  }
  at = put_factors(l, at, zone, p.gamma, p.k, ef);
  groups.resize(static_cast<std::size_t>(at - groups.data()));
}

// A grid point of an inverse line: northing and easting in the unit of the
// run, the height where given, and its zone (one of the run's, or the line's own).
struct GridLine {
  double north = 0;
  double east = 0;
  std::optional<double> height;
  const RunZone* zone = nullptr;
};

// An inverse line of plain numbers with -z: northing, easting and perhaps a
// height, read at once; false for any other line.
bool read_plain_grid(const Settings& run, std::string_view body, GridLine& grid) {
  std::array<double, 3> v{};
  const std::size_t count = run.run_zones.empty() ? 0 : read_plain_numbers(body, v);
  if (count < 2) return false;
  grid.north = v[0];
  grid.east = v[1];
  if (count == 3) grid.height = v[2];
  grid.zone = &run.run_zones.front();
  return true;
}

// The fields of an inverse line read by the general rules, or the reason
// they do not make a grid point; a zone code on the line is read into `own`.
std::variant<GridLine, std::string> read_grid(const Settings& run, std::string_view text,
                                              RunZone& own) {
  if (const auto token = decimal_comma(text)) {
    return "a comma inside a number (the decimal mark is '.'): " + quoted_token(*token);
  }
  const std::vector<std::string> fields = fields_of(text);
  if (fields.size() < 2 || fields.size() > 4) {
    return std::string("expected northing, easting, an optional zone code and an optional height");
  }
  const InverseTail tail = inverse_tail(run, fields);
  for (const std::string* field : {&fields[0], &fields[1], tail.height}) {
    if (field && has_two_signs(*field)) return "two signs: " + quoted_token(*field);
  }
  const auto north = read_number(fields[0]);
  const auto east = read_number(fields[1]);
  if (!north || !east) return std::string("northing or easting is not a number");
  GridLine grid{*north, *east, std::nullopt, nullptr};
  if (tail.height && !(grid.height = read_number(*tail.height))) {
    return "not a height: " + quoted_token(*tail.height);
  }
  auto zone = line_zone(run, tail.zone);
  if (const auto* why = std::get_if<std::string>(&zone)) return *why;
  own = std::move(std::get<RunZone>(zone));
  grid.zone = &own;
  return grid;
}

void inverse_point(const Line& l, const GridLine& grid);

void inverse_line(const Line& l, std::string_view body) {
  if (GridLine grid; read_plain_grid(l.run, body, grid)) return inverse_point(l, grid);
  RunZone own;
  auto read = read_grid(l.run, body, own);
  if (const auto* why = std::get_if<std::string>(&read)) return fail_line(l, *why);
  inverse_point(l, std::get<GridLine>(read));
}

// A whole line of plain numbers converted in the zone of -z, true, where it is one.
bool inverse_plain(const Line& l, std::string_view line) {
  GridLine grid;
  if (!read_plain_grid(l.run, line, grid)) return false;
  inverse_point(l, grid);
  return true;
}

// A northing and an easting of plain numbers in fields of their own
// converted in the zone of -z, true, where they are such.
bool inverse_pair(const Line& l, std::string_view north, std::string_view east) {
  if (l.run.run_zones.empty()) return false;
  const auto n = read_number(north);
  const auto e = n ? read_number(east) : std::nullopt;
  if (!e) return false;
  inverse_point(l, GridLine{*n, *e, std::nullopt, &l.run.run_zones.front()});
  return true;
}

void inverse_point(const Line& l, const GridLine& grid) {
  const double metres = l.run.unit.metres;
  const GeoDegrees p =
      slot_inverse_degrees(grid.zone->slot, grid.north * metres, grid.east * metres);
  std::optional<double> ef;
  if (grid.height) ef = elevation_factor(p.phi, *grid.height);
  if (!finite(p) || (ef && !std::isfinite(*ef))) return fail_line(l, "the result is not finite");
  auto fault = no_position(p);
  if (!fault && !factors_printable(p.k, ef)) fault = "a value too large to print";
  if (fault) return fail_line(l, "no position in zone " + grid.zone->text + ": " + *fault);
  ByteRoom& line = groups_room(l);
  if (writes_groups(l.run)) add_inverse_group(l, line, *grid.zone, p, ef);
  warn_outside(l, p.lat, p.lon, *grid.zone);
  if (written_in_place(l)) {
    l.out.text += '\n';
    return;
  }
  l.out.zones.assign(
      1, ZoneResult{grid.zone->code, grid.north * metres, grid.east * metres, p.gamma, p.k, ef});
  put_point(l, line, Station{p.lat, p.lon, grid.height, l.out.zones});
}

// A direction of conversion: the body of a line (its numbers) converted,
// and a whole line converted where it is plain numbers only, with no id or
// description to take apart: true then.
// The two coordinates of a point file line, in fields of their own, are
// converted by `pair` where they are plain numbers.
struct Direction {
  void (*body)(const Line&, std::string_view);
  bool (*plain)(const Line&, std::string_view);
  bool (*pair)(const Line&, std::string_view, std::string_view);
};

constexpr Direction kForwardLines{forward_line, forward_plain, forward_pair};
constexpr Direction kInverseLines{inverse_line, inverse_plain, inverse_pair};

// Converts a line of a point file or a CSV file with a header, read into
// its fields: the coordinates go to `convert`, the rest to the output row.
void convert_read(Line& l, const std::variant<PointFileLine, Unreadable>& read,
                  const Direction& convert) {
  if (const auto* bad = std::get_if<Unreadable>(&read)) return fail_line(l, bad->reason);
  const PointFileLine& got = std::get<PointFileLine>(read);
  l.row = {got.point.id, got.point.description, got.elevation, got.orthometric};
  convert.body(l, got.point.body);
}

// Converts one line of a block, or copies it, or passes over its file's header.
void convert_line(const FilterBlock& block, Line& l, std::string_view text,
                  const Direction& convert) {
  const Settings& run = l.run;
  const auto coordinates =
      run.inverse ? PointFileCoordinates::grid : PointFileCoordinates::geodetic;
  if (text.size() > kLongestLine) {
    fail_line(l, "line longer than " + std::to_string(kLongestLine) + " bytes");
  } else if (is_copied(text)) {
    if (run.text_output()) {
      l.out.text += text;
      l.out.text += '\n';
    }
  } else if (l.number == block.header_line) {
    // The header names the columns: it is no point.
  } else if (block.columns) {
    convert_read(l, read_csv_row(text, *block.columns), convert);
  } else if (PointFileFields f;
             run.format && read_point_file_fields(text, *run.format, coordinates, f)) {
    l.row = {f.id, f.description, f.elevation, false};
    if (!convert.pair(l, f.first, f.second)) {
      l.out.body.assign(f.first).append(1, ' ').append(f.second);
      convert.body(l, l.out.body);
    }
  } else if (run.format) {
    convert_read(l, read_point_file_line(text, *run.format, coordinates), convert);
  } else if (run.options.id || !convert.plain(l, text)) {
    const PointLine point = split_point_line(std::string(text), run.options.id);
    l.row = {point.id, point.description, {}, false};
    convert.body(l, point.body);
  }
}

// Converts the lines of a block, in their order.
void convert_block(const Settings& run, const Direction& convert, FilterBlock& block) {
  Converted& out = block.out;
  out.text.clear();
  out.messages.clear();
  out.lines = 0;
  out.features = 0;
  out.failed = false;
  if (!block.lines.notice.empty()) return;
  std::string_view rest(block.lines.bytes);
  // Most files end their lines with LF alone: their lines are found by it.
  const bool lf_only = rest.find('\r') == std::string_view::npos;
  std::string_view text;
  while (lf_only ? next_lf_line(rest, text) : next_line(rest, text)) {
    Line l{run, out, ++out.lines};
    convert_line(block, l, text, convert);
  }
}

// What the reading of the files keeps of each: whether its first point line
// is still to come, which may be a CSV header that names the columns of the
// rest of the file.
struct FileHeader {
  std::size_t file = SIZE_MAX;
  bool first_pending = false;
  std::optional<CsvColumns> columns;
};

// The next block of the files, with its file's header: found, where the
// block holds the first line of its file that is no comment, blank or
// over-long line, by reading that line as a header.
bool read_block(const Settings& run, BlockReader& reader, FileHeader& header, FilterBlock& block) {
  if (!reader.next(block.lines)) return false;
  if (block.lines.file != header.file) header = FileHeader{block.lines.file, !run.format, {}};
  block.header_line = 0;
  const auto coordinates =
      run.inverse ? PointFileCoordinates::grid : PointFileCoordinates::geodetic;
  std::string_view rest(block.lines.bytes);
  std::string_view text;
  for (std::size_t number = 1; header.first_pending && next_line(rest, text); ++number) {
    if (text.size() > kLongestLine || is_copied(text)) continue;
    header.first_pending = false;
    header.columns = read_csv_header(text, coordinates);
    if (header.columns) block.header_line = number;
  }
  block.columns = header.columns;
  return true;
}

// What the output has taken so far, written by the one thread that
// finishes the blocks, in input order.
struct Output {
  const Settings& run;
  const BlockReader& reader;
  std::ostream& out;
  std::ostream& err;
  std::size_t file = SIZE_MAX;  // of the last block written
  std::size_t lines = 0;        // of that file, written
  std::size_t features = 0;     // GeoJSON features written
  bool failed = false;
  int write_error = 0;  // errno of the first write to `out` that failed
};

// Writes `text`; false once a write has failed, whose errno is kept, as
// the next write or flush may overwrite it.
bool write_text(Output& o, std::string_view text) {
  errno = 0;
  o.out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!o.out && o.write_error == 0) o.write_error = errno != 0 ? errno : EIO;
  return static_cast<bool>(o.out);
}

std::string where(std::string_view name, std::size_t line) {
  std::string at = name.empty() ? std::string() : std::string(name) + ": ";
  return at + "line " + std::to_string(line) + ": ";
}

// Writes a converted block: its messages on standard error, each at its
// line of the file, and its output; false once the output cannot be written.
bool write_block(Output& o, const FilterBlock& block) {
  if (block.lines.file != o.file) {
    o.file = block.lines.file;
    o.lines = 0;
  }
  if (!block.lines.notice.empty()) {
    o.err << "korvan: " << block.lines.notice << '\n';
    o.failed = true;
    return true;
  }
  const Converted& c = block.out;
  const std::string_view name = o.reader.name(o.file);
  for (const Message& m : c.messages) {
    o.err << "korvan: " << where(name, o.lines + m.line) << m.text << '\n';
  }
  o.lines += c.lines;
  o.failed = o.failed || c.failed;
  // The features of a block are parted among themselves; from those before, here.
  if (c.features > 0 && o.features > 0 && !write_text(o, ",")) return false;
  o.features += c.features;
  return write_text(o, c.text) && (o.out.flush(), static_cast<bool>(o.out));
}

std::string forward_header(const Settings& run) {
  static constexpr std::string_view kColumns[]{
      "northing", "easting", "zone", "convergence", "scale", "elevation_factor", "combined_factor"};
  const std::size_t groups =
      run.zones.automatic ? most_zones_holding_a_point() : run.zones.codes.size();
  std::string header;
  for (std::size_t i = 1; i <= groups; ++i) {
    for (const std::string_view column : kColumns) {
      if (!header.empty()) header += ',';
      header += column;
      if (groups > 1) header.append("_").append(std::to_string(i));
    }
  }
  return header;
}

// What the output starts with: the CSV header, which also sets how many
// fields the numbers of a row have, or the GeoJSON collection's opening.
std::string prologue(Settings& run, const std::string& columns) {
  if (run.options.geojson) return std::string(kCollectionStart);
  if (!run.options.csv || run.format) return "";
  run.number_columns =
      static_cast<std::size_t>(std::count(columns.begin(), columns.end(), ',')) + 1;
  return "id," + columns + ",description,error\n";
}

// Converts every line of every file (standard input for none or "-"), in
// blocks on the conversion threads, written in input order.
int run_filter(Settings& run, const std::string& columns, const Direction& convert,
               std::ostream& out, std::ostream& err) {
  if (run.options.csv && (run.options.geojson || run.format)) {
    throw UsageError{std::string(run.format ? "--format" : "--geojson") +
                     " and --csv are two forms of output: give one"};
  }
  if (run.format && run.zones.codes.size() != 1) {
    throw UsageError{"--format needs one zone code in -z"};
  }
  for (const int code : run.zones.codes) run.run_zones.push_back(run_zone(code));
  run.settle();
  std::vector<std::string> files(run.options.words.begin() + 1, run.options.words.end());
  if (files.empty()) files.emplace_back("-");
  BlockReader reader(std::move(files));
  Output o{run, reader, out, err};
  FileHeader header;
  if (write_text(o, prologue(run, columns))) {
    const int asked = conversion_threads();
    const std::size_t in_flight =
        std::min(kBlocksPerThread * static_cast<std::size_t>(asked), kMostBlocksInFlight);
    const int threads = std::min(asked, static_cast<int>(in_flight) - 1);
    in_blocks_in_order<FilterBlock>(
        threads, in_flight,
        [&](FilterBlock& block) { return read_block(run, reader, header, block); },
        [&](FilterBlock& block) { convert_block(run, convert, block); },
        [&](const FilterBlock& block) { return write_block(o, block); });
  }
  if (run.options.geojson && o.write_error == 0) write_text(o, kCollectionEnd);
  o.out.flush();
  if (!o.out || o.write_error != 0) {
    // A reader that has gone (korvan forward | head -1) wants no more: the
    // run ends quietly, as a filter that SIGPIPE ends. A full disk is told.
    if (o.write_error == EPIPE) return kReaderGoneStatus;
    err << "korvan: the results could not all be written to standard output\n";
    return 1;
  }
  return o.failed ? 1 : 0;
}

}  // namespace

int forward(const Options& options, std::ostream& out, std::ostream& err) {
  allow_only(options, kForward, "forward");
  if (!options.zones) throw UsageError{"forward needs -z CODES (or -z auto)"};
  set_up_conversions();
  Settings run{options, read_zones(*options.zones, 3), {}};
  run.unit = unit_of(options, run.zones);
  if (options.format) run.format = point_format_named(*options.format);
  return run_filter(run, forward_header(run), kForwardLines, out, err);
}

int inverse(const Options& options, std::ostream& out, std::ostream& err) {
  allow_only(options, kInverse, "inverse");
  set_up_conversions();
  Settings run{options, {}, {}};
  if (options.zones) run.zones = read_zones(*options.zones, 1);
  if (run.zones.automatic) throw UsageError{"inverse needs a zone code, not auto"};
  run.unit = unit_of(options, run.zones);
  run.inverse = true;
  if (options.format) run.format = point_format_named(*options.format);
  return run_filter(run,
                    "latitude,longitude,zone,convergence,scale,elevation_factor,combined_factor",
                    kInverseLines, out, err);
}

}  // namespace korvan::cli
