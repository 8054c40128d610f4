/*
 * Settles which zones a command converts in and in which unit, and prints the zone and EPSG
 * tables. A -z text is cut at its commas; each item becomes a code directly or through the EPSG
 * table, and passes check_usable before it joins the request. For a point, the county table names
 * one legal zone and the bounding boxes name the candidates, each kept only where lookup_zone
 * finds it. Bad input leaves as UsageError, while a point in no zone gives an empty result.
 */
#include "cli/zone_choice.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "cli/text.h"
#include "zones/convert.h"
#include "zones/epsg_codes.h"
#include "zones/zone_counties.h"

namespace korvan::cli {

namespace {

// The result is a view into the caller's text and must not outlive it.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<int> whole_number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops without an error at the first character after the number, so the end is
  // checked too: "26945x" reads 26945, leaves the x and gives none. A number too large for int
  // gives none through `error`.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

Unit unit_of(EpsgUnit unit) {
  switch (unit) {
    case EpsgUnit::us_foot:
      return kUsFoot;
    case EpsgUnit::foot:
      return kFoot;
    case EpsgUnit::metre:
      break;
  }
  return kMetre;
}

// The zone and unit of an EPSG code of the table, on any realization of NAD83.
std::pair<int, Unit> from_epsg(std::string_view number) {
  const auto epsg = whole_number(number);
  const EpsgCode* found = epsg ? epsg_code(*epsg) : nullptr;
  if (!found) throw UsageError{"EPSG:" + std::string(number) + " is not a NAD 83 state plane zone"};
  return {found->zone, unit_of(found->unit)};
}

int zone_code(std::string_view text) {
  // The digit test keeps out the minus sign that whole_number would take, and the length limit
  // holds the code to 0 to 9999. Leading zeros are optional: "405" and "0405" both give 405.
  const auto code = text.size() <= 4 && text.find_first_not_of("0123456789") == std::string::npos
                        ? whole_number(text)
                        : std::nullopt;
  if (!code) throw UsageError{"not a zone code: '" + std::string(text) + "'"};
  return *code;
}

void check_usable(int code) {
  const ZoneSlot found = lookup_zone(code);
  if (found.status == ZoneLookup::improper) {
    throw UsageError{"unknown zone code " + four_digits(code) + " (korvan zones lists them)"};
  }
  if (found.status == ZoneLookup::unavailable) {
    throw UsageError{"zone " + four_digits(code) + " has no constants"};
  }
}

std::string epsg_text(int epsg) {
  return epsg == 0 ? std::string("-") : std::to_string(epsg);
}

// The zone whose counties hold the point, where the table converts in it.
std::optional<int> usable_legal_zone(double lat, double lon) {
  const std::optional<int> legal = legal_zone(lat, lon);
  if (legal && lookup_zone(*legal).status == ZoneLookup::found) return legal;
  return std::nullopt;
}

// The zones whose areas of use hold the point, in code order.
std::vector<int> zones_in_areas(double lat, double lon) {
  std::vector<int> codes;
  // The result needs no sort, as zone_areas is itself in code order.
  for (const ZoneArea& a : zone_areas) {
    if (holds(a, lat, lon) && lookup_zone(a.code).status == ZoneLookup::found) {
      codes.push_back(a.code);
    }
  }
  return codes;
}

std::string degree_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace

ZoneRequest read_zones(std::string_view text, std::size_t most) {
  ZoneRequest request;
  if (trimmed(text) == "auto") {
    request.automatic = true;
    return request;
  }
  std::size_t start = 0;
  // With <=, the item after the last comma is read even when it is empty: "0404," gives "0404" and
  // then "", which zone_code refuses, as it does an empty text. After the last item `start` is
  // text.size() + 1, which ends the loop.
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view item = trimmed(text.substr(start, comma - start));
    start = comma + 1;
    int code = 0;
    if (item.starts_with("EPSG:") || item.starts_with("epsg:")) {
      const auto [zone, unit] = from_epsg(item.substr(5));
      // Plain codes set no unit, so "EPSG:26945,0405" takes the unit of its first item for both.
      if (request.unit && request.unit->metres != unit.metres) {
        throw UsageError{"the EPSG codes name different units"};
      }
      request.unit = unit;
      code = zone;
    } else {
      code = zone_code(item);
    }
    check_usable(code);
    request.codes.push_back(code);
  }
  // Counted after the loop, so a bad code is reported before a list that is too long. A repeated
  // code counts each time, and "auto" has returned before this limit.
  if (request.codes.size() > most) {
    throw UsageError{"at most " + std::to_string(most) + (most == 1 ? " zone" : " zones")};
  }
  return request;
}

Unit unit_of(const Options& options, const ZoneRequest& zones) {
  if (options.unit && zones.unit && options.unit->metres != zones.unit->metres) {
    throw UsageError{"--units differs from the unit of the EPSG code"};
  }
  return options.unit ? *options.unit : zones.unit ? *zones.unit : kMetre;
}

std::vector<int> zones_holding(double lat, double lon) {
  std::vector<int> codes = zones_in_areas(lat, lon);
  const auto legal = std::find(codes.begin(), codes.end(), usable_legal_zone(lat, lon));
  // Moves the legal zone to the front and keeps the order of the rest: 404, 405, 406 with 405
  // legal becomes 405, 404, 406. Without a legal zone, or with one whose box misses the point,
  // find gives end and nothing moves.
  std::rotate(codes.begin(), legal, legal == codes.end() ? legal : legal + 1);
  return codes;
}

std::vector<int> zones_near_boundary(double lat, double lon, const std::vector<int>& codes) {
  // Only the front is compared, so `codes` must keep the order zones_holding gave it.
  const bool legal_first = !codes.empty() && usable_legal_zone(lat, lon) == codes.front();
  std::vector<int> near;
  for (std::size_t i = legal_first ? 1 : 0; i < codes.size(); ++i) {
    const auto distance = county_line_distance_km(codes[i], lat, lon);
    if (distance && *distance <= kCountyLineResolutionKm) near.push_back(codes[i]);
  }
  return near;
}

std::optional<int> zone_of_point(double lat, double lon) {
  if (const auto legal = usable_legal_zone(lat, lon)) return legal;
  // A zone the county table does not draw (Alaska's meridians, Hawaii's
  // islands) is its area of use.
  for (const int code : zones_holding(lat, lon)) {
    // A zone with county lines is passed over, since its box holds the point but its counties do
    // not. Of several without lines, the lowest code wins.
    if (!county_line_distance_km(code, lat, lon)) return code;
  }
  return std::nullopt;
}

std::size_t most_zones_holding_a_point() {
  // Where most boxes overlap, a south edge and a west edge of two of them
  // meet: the largest overlap is found among those corners.
  static const std::size_t most = [] {
    // Each corner is tested against all the boxes, a cubic cost paid once, as the static keeps the
    // first result for the rest of the run.
    std::size_t found = 1;
    for (const ZoneArea& s : zone_areas) {
      for (const ZoneArea& w : zone_areas) {
        found = std::max(found, zones_in_areas(s.south, w.west).size());
      }
    }
    return found;
  }();
  return most;
}

std::string zone_label(int code) {
  return zone_info(code).name + " (" + four_digits(code) + ")";
}

std::string zone_table(bool csv) {
  std::string out;
  out += csv ? "code,label,name,projection,epsg_m,epsg_us_ft,epsg_ft,south,west,north,east\n"
             : "code label name                              projection           "
               "EPSG m  us-ft     ft  south    west   north    east\n";
  for (const int code : usable_codes()) {
    const ZoneArea* a = area_of(code);
    // A usable code without an area gets no row.
    if (!a) continue;
    const ZoneInfo zone = zone_info(code);
    const std::string& label = zone.name;
    const std::string projection = projection_name(zone.projection);
    // snprintf cuts a row at 255 characters, its newline with it, so longer columns need a larger
    // buffer.
    char line[256];
    if (csv) {
      std::snprintf(line, sizeof line, "%s,%s,\"%s\",%s,%s,%s,%s,%s,%s,%s,%s\n",
                    four_digits(code).c_str(), label.c_str(), a->name, projection.c_str(),
                    epsg_text(a->epsg_m).c_str(), epsg_text(a->epsg_us_ft).c_str(),
                    epsg_text(a->epsg_ft).c_str(), degree_text(a->south).c_str(),
                    degree_text(a->west).c_str(), degree_text(a->north).c_str(),
                    degree_text(a->east).c_str());
    } else {
      std::snprintf(line, sizeof line, "%s %-5s %-33s %-19s %6s %6s %6s %6s %7s %7s %7s\n",
                    four_digits(code).c_str(), label.c_str(), a->name, projection.c_str(),
                    epsg_text(a->epsg_m).c_str(), epsg_text(a->epsg_us_ft).c_str(),
                    epsg_text(a->epsg_ft).c_str(), degree_text(a->south).c_str(),
                    degree_text(a->west).c_str(), degree_text(a->north).c_str(),
                    degree_text(a->east).c_str());
    }
    out += line;
  }
  return out;
}

std::string epsg_table(bool csv) {
  std::string out =
      csv ? "epsg,zone,unit,realization,name\n" : " EPSG zone unit  realization     name\n";
  for (const EpsgCode& c : epsg_codes) {
    const std::string zone = four_digits(c.zone);
    const char* unit = unit_of(c.unit).name;
    // A row of more than 159 characters would be cut and run into the next one.
    char line[160];
    if (csv) {
      std::snprintf(line, sizeof line, "%d,%s,%s,%s,\"%s\"\n", c.epsg, zone.c_str(), unit,
                    c.realization, c.name);
    } else {
      std::snprintf(line, sizeof line, "%5d %s %-5s %-15s %s\n", c.epsg, zone.c_str(), unit,
                    c.realization, c.name);
    }
    out += line;
  }
  return out;
}

}  // namespace korvan::cli
