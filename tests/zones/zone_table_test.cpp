// The zone catalogue: the listed slots, the invariants of every row, and each usable zone
// against the EPSG definitions that PROJ carries (tests/zones/data/epsg_zones.txt, written
// by tools/epsg_zones.py).
#include "zones/zone_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvan {
namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// The index of slot 1 to 135 in every array of the catalogue.
constexpr std::size_t row(int slot) {
  return static_cast<std::size_t>(slot - 1);
}

class ZoneTable : public ::testing::Test {
 protected:
  void SetUp() override {
    empty_table();
    tblspc();
  }
  void TearDown() override { empty_table(); }
  static void empty_table() {
    tab_block.to_write("emptying the zone table") = {};
    char_block.to_write("emptying the zone table") = {};
  }

  // Slot (1 to 135) holding a zone code, or 0 when no slot has it.
  static int slot_of(int code) {
    for (int slot = 1; slot <= kZoneSlots; ++slot)
      if (tab.izc[row(slot)] == code) return slot;
    return 0;
  }
  static const std::array<double, 6>& constants(int slot) { return tab.spcc[row(slot)]; }
  static const std::string& name(int slot) { return char_.zn[row(slot)]; }
  static char type(int slot) { return char_.ap[row(slot)]; }
};

// ---------------------------------------------------------------------------------------
// Listed slots, written with decimal values so that a slip in a degrees-and-minutes entry
// shows up.

struct SlotCase {
  int slot;
  int code;
  const char* name;
  char type;
  const char* why;
  std::array<double, 6> constants;  // as listed, in decimal degrees, metres and D
};

constexpr std::array<double, 6> kNone{};

const SlotCase kSlotCases[]{
    // clang-format off
    {21,  404,   "CA 4", 'L', "0404",
     {119.0, 2000000, 500000, 36.0, 37.25, 35.0 + 1.0 / 3}},
    {22,  405,   "CA 5", 'L', "the zone of the typical request",
     {118.0, 2000000, 500000, 34.0 + 1.0 / 30, 35.0 + 7.0 / 15, 33.5}},
    {1,   101,   "AL E", 'T', "first slot, D 25000",
     {85.0 + 5.0 / 6, 200000, 30.5, 25000, 0, 0}},
    {3,   5001,  "AK 1", 'O', "the oblique zone; azimuth arctan(-0.75) in radians",
     {133.0 + 2.0 / 3, 5000000, -5000000, -0.6435011087932844, 57, 10000}},
    {12,  5010,  "AK10", 'L', "two-digit zone number in the name",
     {176.0, 1000000, 0, 51.0 + 5.0 / 6, 53.0 + 5.0 / 6, 51.0}},
    {38,  5105,  "HI 5", 'T', "D = 1",
     {160.0 + 1.0 / 6, 500000, 21.0 + 2.0 / 3, 1, 0, 0}},
    {133, 5400,  "GU  ", 'T', "Guam, 144 45 east as 215 15 west, D = 1; not in EPSG",
     {215.25, 100000, 13.5, 1, 200000, 0}},
    {132, 5300,  "AS  ", 'N', "a real code with no constants",
     kNone},
    {134, 1600,  "KY1Z", 'L', "out of state order, after Guam",
     {85.75, 1500000, 1000000, 37.0 + 1.0 / 12, 38.0 + 2.0 / 3, 36.0 + 1.0 / 3}},
    {63,  2111,  "MI N", 'L', "name shared with placeholder slot 60",
     {87.0, 8000000, 0, 45.0 + 29.0 / 60, 47.0 + 1.0 / 12, 44.0 + 47.0 / 60}},
    {24,  501,   "CO N", 'L', "metres to four decimals",
     {105.5, 914401.8289, 304800.6096, 39.0 + 43.0 / 60, 40.0 + 47.0 / 60, 39.0 + 1.0 / 3}},
    {25,  502,   "CO C", 'L', "metres to four decimals",
     {105.5, 914401.8289, 304800.6096, 38.45, 39.75, 37.0 + 5.0 / 6}},
    {26,  503,   "CO S", 'L', "metres to four decimals",
     {105.5, 914401.8289, 304800.6096, 37.0 + 7.0 / 30, 38.0 + 13.0 / 30, 36.0 + 2.0 / 3}},
    {27,  600,   "CT  ", 'L', "two trailing blanks; metres to four decimals",
     {72.75, 304800.6096, 152400.3048, 41.2, 41.0 + 52.0 / 60, 40.0 + 5.0 / 6}},
    {91,  3200,  "NC  ", 'L', "609601.22 m",
     {79.0, 609601.22, 0, 34.0 + 1.0 / 3, 36.0 + 1.0 / 6, 33.75}},
    {103, 3900,  "SC  ", 'L', "609600 m",
     {81.0, 609600, 0, 32.5, 34.0 + 5.0 / 6, 31.0 + 5.0 / 6}},
    {60,  0,     "MI N", 'N', "placeholder",
     kNone},
    {61,  0,     "MI C", 'N', "placeholder",
     kNone},
    {62,  0,     "MI S", 'N', "placeholder",
     kNone},
    {75,  0,     "MT  ", 'N', "placeholder",
     kNone},
    {76,  0,     "MT  ", 'N', "placeholder",
     kNone},
    {78,  0,     "NE  ", 'N', "placeholder",
     kNone},
    {130, 0,     "VIZ1", 'N', "placeholder",
     kNone},
    {131, 0,     "VISX", 'N', "placeholder",
     kNone},
    {135, 0,     "GU  ", 'T', "placeholder with constants, easting and northing swapped",
     {215.25, 200000, 13.5, 1, 100000, 0}},
    // clang-format on
};

TEST_F(ZoneTable, SlotsHoldTheListedZones) {
  for (const auto& c : kSlotCases) {
    SCOPED_TRACE(testing::Message() << "slot " << c.slot << " \"" << c.name << "\": " << c.why);
    EXPECT_EQ(tab.izc[row(c.slot)], c.code);
    if (c.code != 0) {
      EXPECT_EQ(slot_of(c.code), c.slot) << "code " << c.code;
    }
    EXPECT_EQ(name(c.slot), c.name);
    EXPECT_EQ(type(c.slot), c.type);
    for (std::size_t col = 0; col < 6; ++col)
      EXPECT_DOUBLE_EQ(constants(c.slot)[col], c.constants[col]) << "column " << col + 1;
  }
  EXPECT_EQ(constants(3)[3], std::atan(-0.75)) << "AK 1 azimuth is computed as arctan(-0.75)";
  for (int code : {2101, 9999, 1, 5011, 5201, 6000})
    EXPECT_EQ(slot_of(code), 0) << "code " << code << " is not a zone";
}

TEST_F(ZoneTable, EveryRowKeepsTheInvariants) {
  std::map<char, int> letters;
  std::set<int> codes;
  for (int slot = 1; slot <= kZoneSlots; ++slot) {
    SCOPED_TRACE(testing::Message() << "slot " << slot << " \"" << name(slot) << "\"");
    const auto& c = constants(slot);
    ++letters[type(slot)];
    EXPECT_EQ(name(slot).size(), 4u);
    const int code = tab.izc[row(slot)];
    EXPECT_TRUE(code >= 0 && code <= 9999) << code;
    if (code != 0) {
      EXPECT_TRUE(codes.insert(code).second) << "code " << code << " repeated";
    }
    switch (type(slot)) {
      case 'L':  // latitude of origin < southern parallel < northern parallel
        EXPECT_LT(c[5], c[3]);
        EXPECT_LT(c[3], c[4]);
        break;
      case 'T':
        EXPECT_EQ(c[5], 0.0);
        EXPECT_GE(c[3], 1.0) << "scale denominator";
        break;
      case 'N':
        for (double v : c) EXPECT_EQ(v, 0.0);
        break;
      case 'O':
        EXPECT_EQ(slot, 3);
        break;
      default:
        ADD_FAILURE() << "type letter '" << type(slot) << "'";
    }
    if (type(slot) != 'N') {
      EXPECT_TRUE(c[0] > 0.0 && c[0] < 360.0) << "longitude positive west: " << c[0];
    }
  }
  EXPECT_EQ(letters['L'], 69);
  EXPECT_EQ(letters['T'], 56);
  EXPECT_EQ(letters['O'], 1);
  EXPECT_EQ(letters['N'], 9);
  EXPECT_EQ(codes.size(), 135u - 9u) << "nine placeholder slots carry code 0";
}

// k0 = 1 for the zones true to scale on their central meridian, Hawaii 5 and
// Guam (in use and placeholder), whose rows store D = 1; 1 - 1/D for the rest.
TEST_F(ZoneTable, TrueScaleMarksTheSlotsOfHawaii5AndGuam) {
  for (int slot = 1; slot <= kZoneSlots; ++slot) {
    const bool named = name(slot) == "HI 5" || name(slot) == "GU  ";
    EXPECT_EQ(tab.true_scale[row(slot)], named) << "slot " << slot << " \"" << name(slot) << "\"";
  }
}

TEST_F(ZoneTable, RefillingRewritesEveryEntry) {
  const TabBlock first_tab = tab;
  const CharBlock first_char = char_;
  TabBlock& stale_tab = tab_block.to_write("spoiling the zone table");
  CharBlock& stale_char = char_block.to_write("spoiling the zone table");
  for (auto& slot : stale_tab.spcc) slot.fill(-1.0);  // a stale entry must not survive
  stale_tab.izc.fill(-1);
  stale_tab.true_scale.fill(true);
  stale_char.zn.fill("????");
  stale_char.ap.fill('?');
  tblspc();
  EXPECT_EQ(tab.spcc, first_tab.spcc);
  EXPECT_EQ(tab.izc, first_tab.izc);
  EXPECT_EQ(tab.true_scale, first_tab.true_scale);
  EXPECT_EQ(char_.zn, first_char.zn);
  EXPECT_EQ(char_.ap, first_char.ap);
}

// ---------------------------------------------------------------------------------------
// The EPSG definitions: "zone epsg proj key=value ... # CRS name" per line.

struct EpsgZone {
  int epsg = 0;
  std::string crs_name;  // "NAD83 / New York Long Island"
  std::string proj;
  std::map<std::string, double> params;
  std::set<std::string> flags;
};

double parse_double(const std::string& text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size())
    ADD_FAILURE() << "not a number: " << text;
  return value;
}

std::map<int, EpsgZone> read_epsg_zones() {
  std::ifstream file(std::string(KORVAN_TEST_DATA) + "/zones/data/epsg_zones.txt");
  EXPECT_TRUE(file.is_open()) << "tests/zones/data/epsg_zones.txt is missing";
  std::map<int, EpsgZone> zones;
  std::string line;
  while (std::getline(file, line)) {
    const auto hash = line.find('#');
    std::istringstream fields(line.substr(0, hash));
    int zone = 0;
    EpsgZone z;
    if (!(fields >> zone >> z.epsg >> z.proj)) continue;  // a comment line
    if (hash != std::string::npos) z.crs_name = line.substr(line.find_first_not_of(' ', hash + 1));
    for (std::string token; fields >> token;) {
      const auto eq = token.find('=');
      if (eq == std::string::npos)
        z.flags.insert(token);
      else
        z.params[token.substr(0, eq)] = parse_double(token.substr(eq + 1));
    }
    EXPECT_TRUE(zones.emplace(zone, z).second) << "zone " << zone << " listed twice";
  }
  return zones;
}

// Tolerances: PROJ prints 15 significant digits of the EPSG values.
constexpr double kDegrees = 1e-9;
constexpr double kMetres = 1e-6;
constexpr double kScale = 1e-12;
// EPSG publishes the Alaska zone 1 azimuth to 0.0001", 323 07 48.3685; arctan(-3/4) is
// 48.36848" there.
constexpr double kAzimuthDegrees = 0.00005 / 3600;

// PROJ's longitude is positive east; the table's runs 0 to 360 positive west.
double west_longitude(double lon_east) {
  return lon_east <= 0 ? -lon_east : 360 - lon_east;
}

double parameter(const EpsgZone& z, const std::string& key) {
  const auto it = z.params.find(key);
  if (it == z.params.end()) {
    ADD_FAILURE() << "EPSG:" << z.epsg << " has no " << key;
    return std::nan("");
  }
  return it->second;
}

// EPSG gives the central scale factor to nine decimals as NGS published it, not always
// rounded to nearest (1:17000 is 0.999941177, 1:15000 0.999933333).  Where 1 - 1/D has at
// most nine decimals (1:25000 is 0.99996) the two agree exactly, elsewhere to a unit of
// the ninth decimal; and EPSG's value must give D back, which a denominator off by one
// would not.
void expect_scale(double k0, double denominator, double epsg_k) {
  const bool nine_decimals = std::abs(k0 * 1e9 - std::round(k0 * 1e9)) < 1e-3;
  EXPECT_NEAR(k0, epsg_k, nine_decimals ? kScale : 1e-9) << "k0 = 1 - 1/" << denominator;
  if (epsg_k < 1.0) {
    EXPECT_NEAR(1.0 / (1.0 - epsg_k), denominator, 0.5) << "D from EPSG's k0 " << epsg_k;
  }
}

double scale_factor(int slot, double denominator) {
  return tab.true_scale[row(slot)] ? 1.0 : 1.0 - 1.0 / denominator;
}

void expect_lambert(int slot, const EpsgZone& z) {
  const auto& c = tab.spcc[row(slot)];
  EXPECT_EQ(z.proj, "lcc");
  EXPECT_NEAR(c[0], west_longitude(parameter(z, "lon_0")), kDegrees) << "central meridian";
  EXPECT_NEAR(c[1], parameter(z, "x_0"), kMetres) << "false easting";
  EXPECT_NEAR(c[2], parameter(z, "y_0"), kMetres) << "false northing";
  // EPSG lists the parallels in either order.
  const double lat_1 = parameter(z, "lat_1");
  const double lat_2 = parameter(z, "lat_2");
  const double south = std::min(lat_1, lat_2);
  const double north = std::max(lat_1, lat_2);
  EXPECT_NEAR(c[3], south, kDegrees) << "southern standard parallel";
  EXPECT_NEAR(c[4], north, kDegrees) << "northern standard parallel";
  EXPECT_NEAR(c[5], parameter(z, "lat_0"), kDegrees) << "latitude of origin";
  if (z.params.contains("k_0")) {
    EXPECT_EQ(z.params.at("k_0"), 1.0) << "a scaled cone";
  }
}

void expect_transverse_mercator(int slot, const EpsgZone& z) {
  const auto& c = tab.spcc[row(slot)];
  EXPECT_EQ(z.proj, "tmerc");
  EXPECT_NEAR(c[0], west_longitude(parameter(z, "lon_0")), kDegrees) << "central meridian";
  EXPECT_NEAR(c[1], parameter(z, "x_0"), kMetres) << "false easting";
  EXPECT_NEAR(c[2], parameter(z, "lat_0"), kDegrees) << "latitude of origin";
  expect_scale(scale_factor(slot, c[3]), c[3], parameter(z, "k"));
  EXPECT_NEAR(c[4], parameter(z, "y_0"), kMetres) << "false northing";
}

void expect_oblique_mercator(int slot, const EpsgZone& z) {
  const auto& c = tab.spcc[row(slot)];
  EXPECT_EQ(z.proj, "omerc");
  // Without no_uoff PROJ's false origin would sit at the projection centre, not at the
  // natural origin that the table's false easting and northing refer to.
  EXPECT_TRUE(z.flags.contains("no_uoff"));
  EXPECT_NEAR(c[0], west_longitude(parameter(z, "lonc")), kDegrees) << "centre longitude";
  EXPECT_NEAR(c[1], parameter(z, "x_0"), kMetres) << "false easting";
  EXPECT_NEAR(c[2], parameter(z, "y_0"), kMetres) << "false northing";
  const double azimuth = c[3] * kDegreesPerRadian + 360;  // EPSG counts 0 to 360
  EXPECT_NEAR(azimuth, parameter(z, "alpha"), kAzimuthDegrees) << "azimuth of central line";
  EXPECT_NEAR(azimuth, parameter(z, "gamma"), kAzimuthDegrees) << "grid rectified to it";
  EXPECT_NEAR(c[4], parameter(z, "lat_0"), kDegrees) << "centre latitude";
  expect_scale(scale_factor(slot, c[5]), c[5], parameter(z, "k"));
}

// The zone name abbreviates EPSG's: the state's postal code, then the zone's initial
// (" E" for East), two initials ("NC" for North Central), its number (" 4", "10") or two
// blanks for a state with one zone.  Four zones have names of their own.
std::string abbreviation(const std::string& crs_name) {
  static const std::pair<std::string_view, std::string_view> kStates[]{
      {"Alabama", "AL"},        {"Alaska", "AK"},        {"Arizona", "AZ"},
      {"Arkansas", "AR"},       {"California", "CA"},    {"Colorado", "CO"},
      {"Connecticut", "CT"},    {"Delaware", "DE"},      {"Florida", "FL"},
      {"Georgia", "GA"},        {"Hawaii", "HI"},        {"Idaho", "ID"},
      {"Illinois", "IL"},       {"Indiana", "IN"},       {"Iowa", "IA"},
      {"Kansas", "KS"},         {"Kentucky", "KY"},      {"Louisiana", "LA"},
      {"Maine", "ME"},          {"Maryland", "MD"},      {"Massachusetts", "MA"},
      {"Michigan", "MI"},       {"Minnesota", "MN"},     {"Mississippi", "MS"},
      {"Missouri", "MO"},       {"Montana", "MT"},       {"Nebraska", "NE"},
      {"Nevada", "NV"},         {"New Hampshire", "NH"}, {"New Jersey", "NJ"},
      {"New Mexico", "NM"},     {"New York", "NY"},      {"North Carolina", "NC"},
      {"North Dakota", "ND"},   {"Ohio", "OH"},          {"Oklahoma", "OK"},
      {"Oregon", "OR"},         {"Pennsylvania", "PA"},  {"Rhode Island", "RI"},
      {"South Carolina", "SC"}, {"South Dakota", "SD"},  {"Tennessee", "TN"},
      {"Texas", "TX"},          {"Utah", "UT"},          {"Vermont", "VT"},
      {"Virginia", "VA"},       {"Washington", "WA"},    {"West Virginia", "WV"},
      {"Wisconsin", "WI"},      {"Wyoming", "WY"},       {"Puerto Rico", "PR"},
  };
  static const std::map<std::string, std::string, std::less<>> kOwnNames{
      {"Long Island", " L"}, {"Offshore", "SH"}, {"Single Zone", "1Z"}, {"& Virgin Is.", "VI"}};
  std::string_view rest(crs_name);
  rest.remove_prefix(std::min(rest.size(), std::string_view("NAD83 / ").size()));
  for (const auto& [state, postal] : kStates) {
    if (!rest.starts_with(state)) continue;
    if (rest.size() > state.size() && rest[state.size()] != ' ') continue;  // Kansas, Arkansas
    const std::string zone(rest.substr(std::min(rest.size(), state.size() + 1)));
    std::istringstream words(zone);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    std::string tail;
    if (const auto own = kOwnNames.find(zone); own != kOwnNames.end())
      tail = own->second;
    else if (w.empty())
      tail = "  ";
    else if (w.size() == 2 && w[0] == "zone")
      tail = (w[1].size() == 1 ? " " : "") + w[1];
    else if (w.size() == 1)
      tail = std::string(" ") + w[0][0];
    else if (w.size() == 2)
      tail = std::string() + w[0][0] + w[1][0];
    return std::string(postal) + tail;
  }
  return "?" + crs_name;
}

constexpr int kGuam = 5400;  // checked against its listed row in SlotsHoldTheListedZones

TEST_F(ZoneTable, UsableZonesMatchTheEpsgDefinitions) {
  const std::map<int, EpsgZone> epsg = read_epsg_zones();
  std::set<int> usable;
  for (int slot = 1; slot <= kZoneSlots; ++slot) {
    const int code = tab.izc[row(slot)];
    if (code == 0 || type(slot) == 'N' || code == kGuam) continue;
    usable.insert(code);
    SCOPED_TRACE(testing::Message() << "zone " << code << " \"" << name(slot) << "\"");
    const auto it = epsg.find(code);
    if (it == epsg.end()) {
      ADD_FAILURE() << "no EPSG definition";
      continue;
    }
    SCOPED_TRACE(testing::Message() << "EPSG:" << it->second.epsg);
    EXPECT_EQ(name(slot), abbreviation(it->second.crs_name)) << it->second.crs_name;
    switch (type(slot)) {
      case 'L':
        expect_lambert(slot, it->second);
        break;
      case 'T':
        expect_transverse_mercator(slot, it->second);
        break;
      case 'O':
        expect_oblique_mercator(slot, it->second);
        break;
    }
  }
  // Every NAD 83 metre zone that EPSG knows is in the table.
  for (const auto& [code, z] : epsg)
    EXPECT_TRUE(usable.contains(code)) << "EPSG:" << z.epsg << " zone " << code << " missing";
}

}  // namespace
}  // namespace korvan
