#include "cli/filters.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "cli/angles_in.h"
#include "cli/line_reader.h"
#include "cli/numbers_out.h"
#include "cli/text.h"
#include "cli/zone_choice.h"
#include "projections/geodesy.h"
#include "zones/convert.h"

namespace korvan::cli {

namespace {

constexpr int kScaleDecimals = 8;
constexpr int kCsvAngleDecimals = 9;
constexpr int kAreaDecimals = 4;
constexpr std::size_t kFlushSize = 1 << 16;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Where the lines come from: an open file and its name for messages, or no
// name for standard input.
struct Source {
  int fd;
  std::string name;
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

void fail_line(Run& run, const Source& source, long line, const std::string& reason) {
  run.text += "ERROR: " + reason + '\n';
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

bool finite(const GridPoint& g) {
  return std::isfinite(g.north) && std::isfinite(g.east) && std::isfinite(g.gamma) &&
         std::isfinite(g.k);
}

bool finite(const GeoDegrees& p) {
  return std::isfinite(p.phi) && std::isfinite(p.lam) && std::isfinite(p.gamma) &&
         std::isfinite(p.k);
}

// Why the factors of a result belong to no point: the scale factor of a
// conformal map is positive and finite (a Lambert zone gives 0 at the pole,
// where it is infinite), and a convergence is an angle within a half turn.
std::optional<std::string> no_factors(double gamma, double k) {
  if (!(k > 0) || !std::isfinite(k)) return "the scale factor is zero or infinite";
  if (!within_half_turn(gamma)) return "the convergence is beyond 180 degrees";
  return std::nullopt;
}

std::optional<std::string> no_position(const GeoDegrees& p) {
  if (!is_latitude(p.phi)) return "the latitude is beyond 90 degrees";
  return no_factors(p.gamma, p.k);
}

// A field too wide for its editor is printed as asterisks: a number no grid has.
bool has_asterisks(std::string_view text) {
  return text.find('*') != std::string_view::npos;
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
  const auto read = read_position(text);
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
  for (const int code : codes) {
    const GridPoint g = zone_forward_degrees(code, lat, lon);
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
  run.text += line + '\n';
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
  run.text += line + '\n';
}

template <class Convert>
void filter(Run& run, const Source& source, Convert convert) {
  LineReader reader(source.fd);
  std::string text;
  long number = 0;
  for (LineRead got; (got = reader.next(text)) != LineRead::end;) {
    if (got == LineRead::failed) return fail_read(run, source, reader.error());
    ++number;
    // A byte-order mark, as some editors put at the start of a UTF-8 file, is no part of the point.
    if (number == 1 && text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
    if (got == LineRead::too_long) {
      fail_line(run, source, number, "line longer than " + std::to_string(kLongestLine) + " bytes");
    } else if (is_copied(text)) {
      run.text += text + '\n';
    } else {
      convert(run, source, number, text);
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
  return header + '\n';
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
int run_filter(Run& run, const std::string& header, Convert convert) {
  if (run.options.csv) run.text += header;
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
  return run_filter(run, forward_header(run), forward_line);
}

int inverse(const Options& options, std::ostream& out, std::ostream& err) {
  allow_only(options, kInverse, "inverse");
  set_up_conversions();
  Run run{options, {}, kMetre, out, err, {}, false};
  if (options.zones) run.zones = read_zones(*options.zones, 1);
  if (run.zones.automatic) throw UsageError{"inverse needs a zone code, not auto"};
  run.unit = unit_of(options, run.zones);
  return run_filter(run,
                    "latitude,longitude,zone,convergence,scale,elevation_factor,combined_factor\n",
                    inverse_line);
}

}  // namespace korvan::cli
