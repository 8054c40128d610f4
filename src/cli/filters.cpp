#include "cli/filters.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/angles_in.h"
#include "cli/geojson.h"
#include "cli/line_reader.h"
#include "cli/numbers_out.h"
#include "cli/point_files.h"
#include "cli/text.h"
#include "cli/zone_choice.h"
#include "projections/geodesy.h"
#include "zones/convert.h"

namespace korvan::cli {

namespace {

constexpr int kCsvAngleDecimals = kAngleDecimals;
constexpr int kAreaDecimals = 4;
constexpr int kHeightDecimals = 3;
constexpr std::size_t kFlushSize = 1 << 16;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Where the lines come from: an open file and its name for messages, or no
// name for standard input.
struct Source {
  int fd;
  std::string name;
};

// What a line gives beside its numbers, copied to its output row: its point
// id (with --id, a point file's P or a CSV id column), its description, a
// point file's elevation, and whether its heights are H and N.
struct Row {
  std::string id;
  std::string description;
  std::string elevation;     // of a point file, as written
  bool orthometric = false;  // its heights are H and N, not h (CSV columns)
};

// A converted point as numbers, for the forms that are not made of the text
// line: the position in degrees (north, east positive), its height where
// given, and the grid of each zone (metres, radians).
struct Station {
  double lat;
  double lon;
  std::optional<double> height;
  std::vector<ZoneResult> zones;
};

// One run of a filter: the settings, the output and the error count.
struct Run {
  const Options& options;
  ZoneRequest zones;
  Unit unit = kMetre;
  std::ostream& out;
  std::ostream& err;
  std::string text;  // output not yet written
  bool failed = false;
  int write_error = 0;  // errno of the first write to `out` that failed
  bool inverse = false;
  std::optional<PointFormat> format{};  // of the point files read and written
  Row row{};                            // of the line being converted
  std::size_t number_columns = 0;       // of a CSV row, between the id and the description
  std::size_t features = 0;             // GeoJSON features written
};

// Writes the output held so far; the errno of a failed write is kept, as the
// next write or flush may overwrite it.
bool write_out(Run& run) {
  errno = 0;
  run.out << run.text;
  run.out.flush();
  run.text.clear();
  if (!run.out && run.write_error == 0) run.write_error = errno != 0 ? errno : EIO;
  return static_cast<bool>(run.out);
}

std::string where(const Source& source, long line) {
  std::string at = source.name.empty() ? std::string() : source.name + ": ";
  return at + "line " + std::to_string(line) + ": ";
}

// A CSV row: the id, the fields of the numbers, the description and the
// error, each field as RFC 4180 quotes it. Every row has the id column, empty
// for a point without one, so that the columns do not hang on the input.
void append_csv_row(Run& run, const std::string& numbers, const std::string& error) {
  run.text += csv_field(run.row.id) + ',' + numbers + ',' + csv_field(run.row.description) + ',' +
              csv_field(error) + '\n';
}

// A line that gives no point: an ERROR line in the text, a row with empty
// numbers and its reason in CSV, nothing in GeoJSON or a point file; always
// on standard error.
void fail_line(Run& run, const Source& source, long line, const std::string& reason) {
  if (run.options.csv) {
    append_csv_row(run, std::string(run.number_columns - 1, ','), reason);
  } else if (!run.options.geojson && !run.format) {
    run.text += "ERROR: " + reason + '\n';
  }
  run.err << "korvan: " << where(source, line) << reason << '\n';
  run.failed = true;
}

bool is_copied(const std::string& line) {
  return line.find_first_not_of(" \t") == std::string::npos || line[0] == '#';
}

// A read that failed ends the file: what was converted stays written.
void fail_read(Run& run, const Source& source, int error) {
  const std::string name = source.name.empty() ? "standard input" : source.name;
  run.err << "korvan: " << name << ": cannot be read: " << std::strerror(error) << '\n';
  run.failed = true;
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

void warn_outside(Run& run, const Source& source, long line, double lat, double lon, int code) {
  const ZoneArea* area = area_of(code);
  if (!area || holds(*area, lat, lon)) return;
  run.err << "korvan: " << where(source, line) << point_text(lat, lon)
          << " lies outside the area of " << zone_label(code) << '\n';
}

// Zones auto gave whose county lines pass too close to the point to tell its side.
void warn_near(Run& run, const Source& source, long line, double lat, double lon,
               const std::vector<int>& codes) {
  for (const int code : zones_near_boundary(lat, lon, codes)) {
    run.err << "korvan: " << where(source, line) << point_text(lat, lon)
            << " lies near the boundary of " << zone_label(code) << '\n';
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

// A field too wide for its editor is printed as asterisks: a number no grid has.
bool has_asterisks(std::string_view text) {
  return text.find('*') != std::string_view::npos;
}

// One GeoJSON Point feature (RFC 7946): longitude and latitude in degrees,
// east and north positive; each zone's properties after the first with the
// suffix _2 or _3, as the CSV columns have them.
std::string feature(const Run& run, const Station& s) {
  std::string json = feature_start(s.lat, s.lon);
  if (!run.row.id.empty()) append_property(json, "id", json_string(run.row.id));
  if (!run.row.description.empty()) {
    append_property(json, "description", json_string(run.row.description));
  }
  append_zone_properties(json, s.zones, run.unit);
  append_property(json, "units", json_string(run.unit.name));
  if (s.height) append_property(json, "height", fixed(*s.height, kHeightDecimals));
  if (!run.row.elevation.empty()) {
    append_property(json, "elevation", json_number(run.row.elevation));
  }
  return json + "}}";
}

// A point file row: P, the grid of a forward run in the order of the format
// (or the position of an inverse run, with its zone and factors after), Z
// as it was written, and D where the format has one.
std::string point_file_row(const Run& run, const Station& s) {
  const ZoneResult& z = s.zones.front();
  std::string row = csv_field(run.row.id) + ',';
  if (run.inverse) {
    row += fixed(s.lat, kCsvAngleDecimals) + ',' + fixed(s.lon, kCsvAngleDecimals);
  } else {
    const std::string north = fixed(z.north / run.unit.metres, run.unit.decimals);
    const std::string east = fixed(z.east / run.unit.metres, run.unit.decimals);
    row += run.format->east_first ? east + ',' + north : north + ',' + east;
  }
  row += ',' + run.row.elevation;
  if (run.format->described) row += ',' + csv_field(run.row.description);
  if (run.inverse) {
    row += ',' + four_digits(z.code) + ',' + fixed(degrees(z.gamma), kCsvAngleDecimals) + ',' +
           fixed(z.k, kScaleDecimals);
  }
  return row + '\n';
}

// Writes a converted point in the form asked for: its text line with the id
// first and the description last, its CSV row, its GeoJSON feature, or its
// point file row.
void put_point(Run& run, const std::string& line, const Station& station) {
  if (run.options.geojson) {
    append_feature(run.text, run.features, feature(run, station));
  } else if (run.format) {
    run.text += point_file_row(run, station);
  } else if (run.options.csv) {
    append_csv_row(run, line, "");
  } else {
    if (!run.row.id.empty()) run.text += run.row.id + ' ';
    run.text += line;
    if (!run.row.description.empty()) run.text += ' ' + run.row.description;
    run.text += '\n';
  }
}

void separator(Run& run, std::string& line) {
  if (!line.empty()) line += run.options.csv ? ',' : ' ';
}

void append_forward_group(Run& run, std::string& line, int code, const GridPoint& g,
                          const std::optional<double>& ef) {
  const bool csv = run.options.csv;
  const char sep = csv ? ',' : ' ';
  separator(run, line);
  append_fixed(line, g.north / run.unit.metres, run.unit.decimals);
  line += sep;
  append_fixed(line, g.east / run.unit.metres, run.unit.decimals);
  line += sep + four_digits(code) + sep;
  if (csv) {
    append_fixed(line, degrees(g.gamma), kCsvAngleDecimals);
  } else {
    append_convergence(line, g.gamma);
  }
  line += sep;
  append_fixed(line, g.k, kScaleDecimals);
  if (ef) {
    line += sep;
    append_fixed(line, *ef, kScaleDecimals);
    line += sep;
    append_fixed(line, g.k * *ef, kScaleDecimals);
  } else if (csv) {
    line += ",,";
  }
}

void forward_line(Run& run, const Source& source, long number, const std::string& text) {
  const auto read = read_position(text, run.options.orthometric || run.row.orthometric);
  if (const auto* bad = std::get_if<Unreadable>(&read)) {
    return fail_line(run, source, number, bad->reason);
  }
  const Position& p = std::get<Position>(read);
  const double lat = p.lat.sign * p.lat.degrees;
  const double lon = p.lon.sign * p.lon.degrees;
  const std::vector<int> codes = run.zones.automatic ? zones_holding(lat, lon) : run.zones.codes;
  if (codes.empty()) return fail_line(run, source, number, "no zone's area of use holds the point");
  std::optional<double> ef;
  if (p.height) ef = elevation_factor(phi_of_degrees(lat), *p.height);
  std::string line;
  Station station{lat, lon, p.height, {}};
  for (const int code : codes) {
    const GridPoint g = zone_forward_degrees(code, lat, lon);
    station.zones.push_back({code, g.north, g.east, g.gamma, g.k, ef});
    const std::string zone = four_digits(code);
    if (!finite(g) || (ef && !std::isfinite(*ef))) {
      return fail_line(run, source, number, "the result is not finite in zone " + zone);
    }
    const std::size_t start = line.size();
    append_forward_group(run, line, code, g, ef);
    auto fault = no_factors(g.gamma, g.k);
    if (!fault && has_asterisks(std::string_view(line).substr(start))) {
      fault = "a value too large to print";
    }
    if (fault)
      return fail_line(run, source, number, "no grid point in zone " + zone + ": " + *fault);
  }
  // A CSV row has a field for every column of the header: zones auto did not find are empty.
  if (run.options.csv && run.zones.automatic) {
    for (std::size_t i = codes.size(); i < most_zones_holding_a_point(); ++i) line += ",,,,,,,";
  }
  if (!run.zones.automatic) {
    for (const int code : codes) warn_outside(run, source, number, lat, lon, code);
  } else {
    warn_near(run, source, number, lat, lon, codes);
  }
  put_point(run, line, station);
}

// The zone code of an inverse line (`code`, null where the line has none,
// -z's code then), or the reason there is none.
std::variant<int, std::string> line_zone(const Run& run, const std::string* code) {
  if (!code) {
    if (run.zones.codes.empty()) return std::string("no zone code on the line and no -z");
    return run.zones.codes.front();
  }
  if (code->empty() || code->size() > 4 ||
      code->find_first_not_of("0123456789") != std::string::npos) {
    return "not a zone code: " + quoted_token(*code);
  }
  const int value = std::stoi(*code);
  const ZoneLookup status = lookup_zone(value).status;
  if (status == ZoneLookup::improper) return "unknown or improper zone code " + four_digits(value);
  if (status == ZoneLookup::unavailable) return "zone " + four_digits(value) + " has no constants";
  return value;
}

// The tokens after northing and easting: four tokens are a zone code and a
// height; a third alone is the height with -z, as in forward, and the zone
// code without it, as a line's zone has always been.
struct InverseTail {
  const std::string* zone = nullptr;
  const std::string* height = nullptr;
};

InverseTail inverse_tail(const Run& run, const std::vector<std::string>& fields) {
  if (fields.size() == 4) return {&fields[2], &fields[3]};
  if (fields.size() == 3 && !run.zones.codes.empty()) return {nullptr, &fields[2]};
  if (fields.size() == 3) return {&fields[2], nullptr};
  return {};
}

void append_inverse_group(Run& run, std::string& line, int code, const GeoDegrees& p,
                          const std::optional<double>& ef) {
  const bool csv = run.options.csv;
  const char sep = csv ? ',' : ' ';
  if (csv) {
    append_fixed(line, p.lat, kCsvAngleDecimals);
    line += sep;
    append_fixed(line, p.lon, kCsvAngleDecimals);
  } else {
    append_dms(line, p.phi, 2, 'N', 'S');
    line += sep;
    append_dms(line, p.lam, 3, 'W', 'E');
  }
  line += sep + four_digits(code) + sep;
  if (csv) {
    append_fixed(line, degrees(p.gamma), kCsvAngleDecimals);
  } else {
    append_convergence(line, p.gamma);
  }
  line += sep;
  append_fixed(line, p.k, kScaleDecimals);
  if (ef) {
    line += sep;
    append_fixed(line, *ef, kScaleDecimals);
    line += sep;
    append_fixed(line, p.k * *ef, kScaleDecimals);
  } else if (csv) {
    line += ",,";
  }
}

void inverse_line(Run& run, const Source& source, long number, const std::string& text) {
  if (const auto token = decimal_comma(text)) {
    return fail_line(run, source, number,
                     "a comma inside a number (the decimal mark is '.'): " + quoted_token(*token));
  }
  const std::vector<std::string> fields = fields_of(text);
  if (fields.size() < 2 || fields.size() > 4) {
    return fail_line(run, source, number,
                     "expected northing, easting, an optional zone code and an optional height");
  }
  const InverseTail tail = inverse_tail(run, fields);
  for (const std::string* field : {&fields[0], &fields[1], tail.height}) {
    if (field && has_two_signs(*field)) {
      return fail_line(run, source, number, "two signs: " + quoted_token(*field));
    }
  }
  const auto north = read_number(fields[0]);
  const auto east = read_number(fields[1]);
  if (!north || !east) return fail_line(run, source, number, "northing or easting is not a number");
  std::optional<double> height;
  if (tail.height && !(height = read_number(*tail.height))) {
    return fail_line(run, source, number, "not a height: " + quoted_token(*tail.height));
  }
  const auto zone = line_zone(run, tail.zone);
  if (const auto* why = std::get_if<std::string>(&zone)) {
    return fail_line(run, source, number, *why);
  }
  const int code = std::get<int>(zone);
  const GeoDegrees p =
      zone_inverse_degrees(code, *north * run.unit.metres, *east * run.unit.metres);
  std::optional<double> ef;
  if (height) ef = elevation_factor(p.phi, *height);
  if (!finite(p) || (ef && !std::isfinite(*ef))) {
    return fail_line(run, source, number, "the result is not finite");
  }
  std::string line;
  append_inverse_group(run, line, code, p, ef);
  auto fault = no_position(p);
  if (!fault && has_asterisks(line)) fault = "a value too large to print";
  if (fault) {
    return fail_line(run, source, number,
                     "no position in zone " + four_digits(code) + ": " + *fault);
  }
  warn_outside(run, source, number, p.lat, p.lon, code);
  const ZoneResult grid{code, *north * run.unit.metres, *east * run.unit.metres, p.gamma, p.k, ef};
  put_point(run, line, Station{p.lat, p.lon, height, {grid}});
}

// Converts a line of a point file or a CSV file with a header, read into
// its fields: the coordinates go to `convert`, the rest to the output row.
template <class Convert>
void convert_read(Run& run, const Source& source, long number,
                  std::variant<PointFileLine, Unreadable> read, Convert convert) {
  if (const auto* bad = std::get_if<Unreadable>(&read)) {
    run.row = {};
    return fail_line(run, source, number, bad->reason);
  }
  PointFileLine& got = std::get<PointFileLine>(read);
  run.row = {std::move(got.point.id), std::move(got.point.description), std::move(got.elevation),
             got.orthometric};
  convert(run, source, number, got.point.body);
}

// Whether the output is lines of text, to which comments and blank lines are
// copied: a CSV, GeoJSON or point file reader has no place for them.
bool text_output(const Run& run) {
  return !run.options.csv && !run.options.geojson && !run.format;
}

template <class Convert>
void filter(Run& run, const Source& source, Convert convert) {
  const auto coordinates =
      run.inverse ? PointFileCoordinates::grid : PointFileCoordinates::geodetic;
  LineReader reader(source.fd);
  std::string text;
  long number = 0;
  bool first = true;                  // no point line read yet
  std::optional<CsvColumns> columns;  // of a file whose first line is a header
  for (LineRead got; (got = reader.next(text)) != LineRead::end;) {
    if (got == LineRead::failed) return fail_read(run, source, reader.error());
    ++number;
    // A byte-order mark, as some editors put at the start of a UTF-8 file, is no part of the point.
    if (number == 1 && text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
    if (got == LineRead::too_long) {
      run.row = {};
      fail_line(run, source, number, "line longer than " + std::to_string(kLongestLine) + " bytes");
    } else if (is_copied(text)) {
      if (text_output(run)) run.text += text + '\n';
    } else if (std::exchange(first, false) && !run.format &&
               (columns = read_csv_header(text, coordinates))) {
      // The header names the columns: it is no point.
    } else if (columns) {
      convert_read(run, source, number, read_csv_row(text, *columns), convert);
    } else if (run.format) {
      convert_read(run, source, number, read_point_file_line(text, *run.format, coordinates),
                   convert);
    } else {
      PointLine point = split_point_line(text, run.options.id);
      run.row = {std::move(point.id), std::move(point.description), {}, false};
      convert(run, source, number, point.body);
    }
    if (run.text.size() >= kFlushSize && !write_out(run)) return;
  }
}

std::string forward_header(const Run& run) {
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
std::string prologue(Run& run, const std::string& columns) {
  if (run.options.geojson) return std::string(kCollectionStart);
  if (!run.options.csv || run.format) return "";
  run.number_columns =
      static_cast<std::size_t>(std::count(columns.begin(), columns.end(), ',')) + 1;
  return "id," + columns + ",description,error\n";
}

// Opens a file to read, or gives -1 with errno set. A folder opens on Linux,
// and its first read fails: it is told as what it is, a folder.
int open_file(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

// Runs convert on every line of every file (standard input for none or "-").
template <class Convert>
int run_filter(Run& run, const std::string& columns, Convert convert) {
  if (run.options.csv && (run.options.geojson || run.format)) {
    throw UsageError{std::string(run.format ? "--format" : "--geojson") +
                     " and --csv are two forms of output: give one"};
  }
  if (run.format && run.zones.codes.size() != 1) {
    throw UsageError{"--format needs one zone code in -z"};
  }
  run.text += prologue(run, columns);
  std::vector<std::string> files(run.options.words.begin() + 1, run.options.words.end());
  if (files.empty()) files.emplace_back("-");
  for (const std::string& name : files) {
    if (!run.out) break;
    if (name == "-") {
      filter(run, Source{STDIN_FILENO, ""}, convert);
      continue;
    }
    const int fd = open_file(name);
    if (fd < 0) {
      run.err << "korvan: cannot open " << name << ": " << std::strerror(errno) << '\n';
      run.failed = true;
      continue;
    }
    filter(run, Source{fd, name}, convert);
    ::close(fd);
  }
  if (run.options.geojson) run.text += kCollectionEnd;
  if (!write_out(run)) {
    // A reader that has gone (korvan forward | head -1) wants no more: the
    // run ends quietly, as a filter that SIGPIPE ends. A full disk is told.
    if (run.write_error == EPIPE) return kReaderGoneStatus;
    run.err << "korvan: the results could not all be written to standard output\n";
    return 1;
  }
  return run.failed ? 1 : 0;
}

}  // namespace

int forward(const Options& options, std::ostream& out, std::ostream& err) {
  allow_only(options, kForward, "forward");
  if (!options.zones) throw UsageError{"forward needs -z CODES (or -z auto)"};
  set_up_conversions();
  Run run{options, read_zones(*options.zones, 3), kMetre, out, err, {}, false};
  run.unit = unit_of(options, run.zones);
  if (options.format) run.format = point_format_named(*options.format);
  return run_filter(run, forward_header(run), forward_line);
}

int inverse(const Options& options, std::ostream& out, std::ostream& err) {
  allow_only(options, kInverse, "inverse");
  set_up_conversions();
  Run run{options, {}, kMetre, out, err, {}, false};
  if (options.zones) run.zones = read_zones(*options.zones, 1);
  if (run.zones.automatic) throw UsageError{"inverse needs a zone code, not auto"};
  run.unit = unit_of(options, run.zones);
  run.inverse = true;
  if (options.format) run.format = point_format_named(*options.format);
  return run_filter(run,
                    "latitude,longitude,zone,convergence,scale,elevation_factor,combined_factor",
                    inverse_line);
}

}  // namespace korvan::cli
