#include "cli/batch_geojson.h"

#include <algorithm>

#include "cli/geojson.h"
#include "cli/line_blocks.h"
#include "cli/text.h"
#include "projections/geodesy.h"
#include "records/field_records.h"
#include "zones/convert.h"

namespace korvan::cli {

namespace {

constexpr int kElevationDecimals = 2;
constexpr std::size_t kSerialColumn = 11;
constexpr std::size_t kSerialLength = 3;
constexpr std::size_t kElevationColumn = 70;
constexpr std::size_t kElevationLength = 6;

// The lines of a batch file as a run reads them: each ends at LF, CR LF or
// a lone CR; of a line past the reader's limit, its start, which holds the
// record's 80 columns. A file that cannot be read ends its lines.
class RecordLines {
 public:
  // A file named "-" is that file, as the batch run reads it, not standard input.
  explicit RecordLines(const std::string& name)
      : reader_({name == "-" ? std::string("./-") : name}) {}

  bool next(std::string& line) {
    std::string_view view;
    while (!next_line(rest_, view)) {
      if (!reader_.next(block_) || !block_.notice.empty()) return false;
      rest_ = block_.bytes;
    }
    line.assign(view);
    return true;
  }

 private:
  BlockReader reader_;
  LineBlock block_;
  std::string_view rest_;  // the lines of the block not yet given
};

bool blank(const std::string& record, std::size_t column, std::size_t length) {
  return record.substr(column - 1, length).find_first_not_of(' ') == std::string::npos;
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

// Latitude north and longitude east in degrees of an *80* position, whose
// longitude is west unless its direction says east.
std::pair<double, double> degrees_of(const GeodeticStation& s) {
  const double lon = longitude_degrees(s.position);
  return {latitude_degrees(s.position), s.direction == 'E' ? lon : -lon};
}

// The feature of a converted *80* record, up to its zones: its position,
// name and serial number.
std::string station_start(const std::string& record, const GeodeticStation& s) {
  const auto [lat, lon] = degrees_of(s);
  std::string json = feature_start(lat, lon);
  append_property(json, "name", json_string(trimmed(s.name)));
  if (s.serial_ok && !blank(record, kSerialColumn, kSerialLength)) {
    append_property(json, "serial", std::to_string(s.serial));
  }
  return json;
}

// The feature's end: the unit, and the elevation where the record gives one.
std::string station_end(std::string json, const std::string& record, const GeodeticStation& s,
                        const Unit& unit) {
  append_property(json, "units", json_string(unit.name));
  if (s.elevation_ok && !blank(record, kElevationColumn, kElevationLength)) {
    append_property(json, "elevation", fixed(s.elevation, kElevationDecimals));
  }
  return json + "}}";
}

bool converted(std::size_t line, const RunStations& run) {
  return std::find(run.failed_lines.begin(), run.failed_lines.end(), line) ==
         run.failed_lines.end();
}

}  // namespace

std::string forward_collection(const std::string& input, const std::vector<int>& codes,
                               const Unit& unit, const RunStations& run) {
  std::string collection(kCollectionStart);
  std::size_t written = 0;
  RecordLines in(input);
  std::string line;
  std::string record;
  std::size_t stations = 0;
  for (std::size_t number = 1; stations < run.handled && in.next(line); ++number) {
    take_record(line, true, record);
    if (!has_code(record, "*80*")) continue;
    ++stations;
    GeodeticStation s;
    if (!converted(number, run) || read_geodetic_station(record, s) != ReadStatus::ok) continue;
    const auto [lat, lon] = degrees_of(s);
    std::vector<ZoneResult> zones;
    for (const int code : codes) {
      const GridPoint g = zone_forward_degrees(code, lat, lon);
      zones.push_back({code, g.north, g.east, g.gamma, g.k, std::nullopt});
    }
    std::string json = station_start(record, s);
    append_zone_properties(json, zones, unit);
    append_feature(collection, written, station_end(std::move(json), record, s, unit));
  }
  return collection + std::string(kCollectionEnd);
}

std::string inverse_collection(const std::string& input, const std::string& output,
                               const Unit& unit, const RunStations& run) {
  std::string collection(kCollectionStart);
  std::size_t written = 0;
  RecordLines in(input);
  RecordLines out(output);
  std::string line;
  std::string out_line;
  std::string grid_record;
  std::string record;
  std::size_t stations = 0;
  for (std::size_t number = 1; stations < run.handled && in.next(line) && out.next(out_line);
       ++number) {
    take_record(line, true, grid_record);
    if (!has_code(grid_record, "*81*")) continue;
    ++stations;
    take_record(out_line, true, record);
    GridStation grid;
    GeodeticStation s;
    if (!converted(number, run) || !has_code(record, "*80*") ||
        read_grid_station(grid_record, grid) != ReadStatus::ok ||
        read_geodetic_station(record, s) != ReadStatus::ok) {
      continue;
    }
    const GeoDegrees p = zone_inverse_degrees(grid.zone, grid.grid.north * unit.metres,
                                              grid.grid.east * unit.metres);
    std::string json = station_start(record, s);
    append_zone_properties(json,
                           {{grid.zone, grid.grid.north * unit.metres, grid.grid.east * unit.metres,
                             p.gamma, p.k, std::nullopt}},
                           unit);
    append_feature(collection, written, station_end(std::move(json), record, s, unit));
  }
  return collection + std::string(kCollectionEnd);
}

}  // namespace korvan::cli
