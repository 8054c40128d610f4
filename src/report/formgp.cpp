#include "report/formgp.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "io/channels.h"
#include "io/compiled_write.h"
#include "layout/compiled_line.h"
#include "layout/layout.h"
#include "layout/layout_editors.h"
#include "projections/angles.h"
#include "records/field_records.h"
#include "report/listing_fields.h"
#include "report/report.h"

namespace korvan {

namespace {

// A forward page holds 50 stations after its header: a counter beyond this
// value starts a new page.
constexpr int kLastCountOnPage = 49;

constexpr std::size_t kElevationWidth = 7;

// The northing and easting fields of the listing lines, columns 67-77 and
// 79-89: to the millimetre in metres, to the hundredth in feet. In feet the
// widest zones have eight whole digits (Nevada East's northings pass 28
// million, Michigan North's eastings 27 million), which an F11.3 field
// cannot hold.
constexpr LayoutText kMetreFields = "F11.3,T79,F11.3";
constexpr LayoutText kFeetFields = "F11.2,T79,F11.2";
template <bool kInFeet>
constexpr auto kNorthEast = kInFeet ? kFeetFields : kMetreFields;

// chgdec: the widest text it builds, the decimals it honours, and its
// working characters.
constexpr int kMaxChgdecWidth = 15;
constexpr int kMaxChgdecDecimals = 99;
constexpr double ten = 10.0;
constexpr int kTextDecimals = 10;  // the text chgdec cuts its digits from
constexpr int kTextPoint = 10;     // the column of that text's point
constexpr int kTextColumns = 20;
constexpr int kMaxCutDecimals = 9;  // the most the usual route cuts to
// 10^(10 - d): the units of 10^-10 in one unit of the d-th decimal.
constexpr auto kCut = [] {
  std::array<std::uint64_t, kTextDecimals + 1> cut{};
  std::uint64_t power = 1;
  for (int k = kTextDecimals; k >= 0; --k, power *= 10) cut[static_cast<std::size_t>(k)] = power;
  return cut;
}();
// r = 5 * 10^-(d+1), the half unit of the d-th decimal, by the same
// operations at compile time as at run time: the same double.
constexpr double half_unit(int d) {
  double power = 1.0;
  for (int i = 0; i < d + 1; ++i) power *= ten;
  return 5.0 * (1.0 / power);
}
constexpr auto kHalfUnits = [] {
  std::array<double, kMaxCutDecimals + 1> half{};
  for (std::size_t d = 0; d < half.size(); ++d) half[d] = half_unit(static_cast<int>(d));
  return half;
}();
constexpr char blk1 = ' ';
constexpr char dol = '$';

// chgdec's work, inline at the elevation column's calls, whose widths and
// decimals are constants there.
[[gnu::always_inline]] inline void edit_chgdec(int w, int d, double x, std::array<char, 20>& buff);

// The forms of the elevation column: two decimals, one, whole metres with the
// point, whole metres and "SC"; or no elevation at all.
enum class ElevationForm : unsigned char { none, hundredths, tenths, metres, scaled };

// The elevation codes of each form, the one list of the codes that show an
// elevation; every other code shows none.
constexpr std::pair<ElevationForm, std::string_view> kElevationCodes[]{
    {ElevationForm::hundredths, "BL"},
    {ElevationForm::tenths, "RTE"},
    {ElevationForm::metres, "PV"},
    {ElevationForm::scaled, "M"},
};

// The form of every character, made from that list.
constexpr auto kFormOfCode = [] {
  std::array<ElevationForm, 256> form{};
  for (const auto& [kind, codes] : kElevationCodes)
    for (const char code : codes) form[static_cast<unsigned char>(code)] = kind;
  return form;
}();

ElevationForm elevation_form(char code) {
  return kFormOfCode[static_cast<unsigned char>(code)];
}

bool lists_elevation(char code) {
  return elevation_form(code) != ElevationForm::none;
}

// The elevation column in the form of the elevation code. Made in `buff`,
// chgdec's characters up to its end mark and blanks after, seven columns in
// all.
std::string_view elevation_text(double elevation, char code, std::array<char, 20>& buff) {
  static_assert(kElevationWidth <= 16, "chgdec leaves its first 16 characters blank or written");
  switch (elevation_form(code)) {
    case ElevationForm::hundredths:
      edit_chgdec(7, 2, elevation, buff);
      break;
    case ElevationForm::tenths:
      edit_chgdec(6, 1, elevation, buff);
      break;
    case ElevationForm::metres:
      edit_chgdec(5, 0, elevation, buff);
      break;
    case ElevationForm::scaled:
      edit_chgdec(5, 0, elevation, buff);
      buff[4] = blk1;
      buff[5] = 'S';
      buff[6] = 'C';
      buff[7] = dol;
      break;
    case ElevationForm::none:
      std::fill_n(buff.begin(), kElevationWidth, blk1);
      break;
  }
  const auto end = std::find(buff.begin(), buff.begin() + kElevationWidth, dol);
  std::fill(end, buff.begin() + kElevationWidth, blk1);
  return {buff.data(), kElevationWidth};
}

// The convergence as listed: its sign, then degrees, minutes and seconds of
// its magnitude.
struct Convergence {
  std::string_view sign;
  int cd = 0;
  int cm = 0;
  double cs = 0;
};

Convergence convergence(double gamma) {
  Convergence c{gamma < 0 ? "-" : " "};
  todms(std::fabs(gamma), c.cd, c.cm, c.cs);
  return c;
}

void screen_block(double north, double east, std::string_view zone, double gamma, double k) {
  static const Layout kCaption("('   NORTH(Y)     EAST(X)   ZONE   ','CONVERGENCE  SCALE')");
  static const Layout kResult("(1X,F11.3,1X,F11.3,2X,A4,2X,A1,I1,1X,I2,1X,F5.2,3X,F10.8)");
  const auto [sign, cd, cm, cs] = convergence(gamma);
  write(kScreen, kCaption);
  write(kScreen, kResult, {north, east, zone, sign, cd, cm, cs, k});
}

// Inline in formgp: a call of its own would save and restore the registers
// that formgp has saved already. The northing and easting in feet when
// kInFeet is set.
template <bool kInFeet>
[[gnu::always_inline]] inline void first_zone_line(std::string_view record,
                                                   const GeodeticStation& s, double north,
                                                   double east, std::string_view zone, double gamma,
                                                   double k) {
  const auto [sign, cd, cm, cs] = convergence(gamma);
  report_unreadable(s.serial_ok, s.elevation_ok || !lists_elevation(s.code), record);
  std::array<char, 20> buff;  // elevation_text writes the columns it shows
  const std::string_view elnum =
      s.elevation_ok ? elevation_text(s.elevation, s.code, buff) : std::string_view("       ");
  const std::string_view geoid = s.serial_ok ? geoid_text(s.serial) : kNoGeoidHeight;
  write_listing_line<kInFeet,
                     LayoutText("(1X,A30,T34,I2,1X,I2,1X,F8.5,T49,I3.3,1X,I2.2,1X,F8.5,T67,") +
                         kNorthEast<kInFeet>.chars +
                         ",T91,A4,T96,A1,I1,1X,I2,1X,F5.2,T108,F10.8,T119,A7,T127,A6)">(
      std::string_view(s.name), s.position.latdeg, s.position.latmin, s.position.latsec,
      s.position.londeg, s.position.lonmin, s.position.lonsec, north, east, zone, sign, cd, cm, cs,
      k, elnum, geoid);
}

template <bool kInFeet>
void continuation_line(double north, double east, std::string_view zone, double gamma, double k) {
  const auto [sign, cd, cm, cs] = convergence(gamma);
  write_listing_line<kInFeet, LayoutText("(T67,") + kNorthEast<kInFeet>.chars +
                                  ",T91,A4,T96,A1,I1,1X,I2,1X,F5.2,T108,F10.8)">(
      north, east, zone, sign, cd, cm, cs, k);
}

// The listing lines of a station in one zone, its northing and easting in
// feet when kInFeet is set.
template <bool kInFeet>
void listing_lines(std::string_view record, const GeodeticStation& station, double north,
                   double east, std::string_view zone, double gamma, double k, int position) {
  if (position == 1) {
    first_zone_line<kInFeet>(record, station, north, east, zone, gamma, k);
    count_listing_line();
  } else {
    continuation_line<kInFeet>(north, east, zone, gamma, k);
  }
}

// Characters of chgdec's output at positions counted from 1; positions past
// the array are dropped.
void put(std::array<char, 20>& buff, int position, char c) {
  if (position >= 1 && position <= static_cast<int>(buff.size())) {
    buff[static_cast<std::size_t>(position - 1)] = c;
  }
}

// chgdec by its general route: the sum with ten decimals, its point in
// column 10 of a 20-column text, cut by columns; asterisks where there is no
// such text. `width` and `d` are chgdec's after their bounds, d2 the decimals
// that fit.
void cut_text(int width, int d, int d2, double rounded, std::array<char, 20>& buff) {
  // Sign and whole digits end in column 9, so nine of them fit at most.
  std::array<char, kFixedTextRoom> room;
  const std::string_view text = fixed_text(rounded, kTextDecimals, room);
  // Sign and whole digits: all but the point and the ten decimals.
  const std::size_t before =
      text.empty() ? std::string_view::npos : text.size() - kTextDecimals - 1;
  if (before == std::string_view::npos || before > kTextPoint - 1) {
    // No such text: asterisks, as wide as a text of nine whole digits for a
    // number too large (NaN and the infinities take no columns).
    if (std::isfinite(rounded)) width = std::max(width, kTextPoint + d2);
    for (int j = 1; j <= width; ++j) put(buff, j, '*');
    put(buff, width + 1, dol);
    return;
  }
  const int first = kTextPoint - static_cast<int>(before);  // column of the text's first character
  // Sign, whole digits, point and d2 decimals: a text too wide grows to the left.
  width = std::max(width, kTextPoint + 1 - first + d2);
  const int offset = std::max(kTextPoint - (width - d2), 0);
  // The sum stands in columns 1-20: blanks, then the text from column
  // `first` to column 20. The buffer takes columns 1 + offset on, one past
  // the width, as far as it goes; column 20 stands for any column beyond.
  // The columns before the text are among the blanks already there (the
  // text begins by column 10).
  const int reach = std::min(width + 1, static_cast<int>(buff.size()));
  const int direct = std::min(reach, kTextColumns - offset);
  const int from = std::max(offset + 1, first);  // the first column taken from the text
  std::copy(text.begin() + (from - first), text.begin() + (offset + direct + 1 - first),
            buff.begin() + (from - offset - 1));
  std::fill(buff.begin() + direct, buff.begin() + reach, text.back());
  // The end mark takes the place of the first decimal cut off.
  put(buff, d + (kTextPoint - offset) + 1, dol);
}

// chgdec by its usual route, where all d decimals are among the ten of the
// sum's text and its point keeps column 10 (width - d <= 10): the digits of
// that text, fixed_text's own (fixed_units), with the ten decimals cut to d
// by integer division; only the digits kept are written, the end mark just
// after the last. False, with nothing written, off that route. The tests
// Chgdec.SameTextAsThroughTheFixedPointLayout and
// Chgdec.SameTextNearEveryDigitChange (tests/report/formgp_test.cpp) hold
// chgdec to the text of (F20.10) cut by columns, over every width and
// decimal count, ties at the cut and negative values.
bool cut_digits(int width, int d, double rounded, std::array<char, 20>& buff) {
  if (d > kMaxCutDecimals || d >= width || width - d > kTextPoint) return false;
  FixedUnits text;
  if (!fixed_units(rounded, kTextDecimals, text)) return false;
  // Below 2^52 units of 10^-10 the whole part is below 450360: six digits at
  // most, well within the nine columns before the point, so never asterisks.
  // The decimals kept, below 10^d <= 10^9, fit 32 bits.
  auto fraction = static_cast<std::uint32_t>(text.fraction / kCut[static_cast<std::size_t>(d)]);
  const auto whole_digits = static_cast<int>(text.whole_digits);
  // A text wider than the width moves the end mark right, as the general
  // route moves its columns.
  const int size = (text.sign ? 1 : 0) + whole_digits + 1 + d;
  char* at = buff.data() + std::max(width, size);
  *at = dol;
  for (int i = 0; i < d; ++i, fraction /= 10) *--at = static_cast<char>('0' + fraction % 10);
  *--at = '.';
  at -= whole_digits;
  std::to_chars(at, at + whole_digits, static_cast<std::uint32_t>(text.whole));  // whole_digits
  if (text.sign) *--at = '-';
  return true;
}

void edit_chgdec(int w, int d, double x, std::array<char, 20>& buff) {
  d = std::clamp(d, -kMaxChgdecDecimals, kMaxChgdecDecimals);
  if (d < 0) d = -d;
  int width = w;
  if (width > kMaxChgdecWidth) width = kMaxChgdecWidth;
  if (width <= 3) width = 4;
  const int d2 = d >= width ? width - 1 : d;
  // Half away from zero at the d-th decimal: r = 5 * 10^-(d+1) is added to the
  // magnitude before the digits are cut.
  const double r = d <= kMaxCutDecimals ? kHalfUnits[static_cast<std::size_t>(d)] : half_unit(d);
  const double rounded = x < 0 ? -(std::fabs(x) + r) : std::fabs(x) + r;
  std::fill_n(buff.begin(), 16, blk1);
  if (!cut_digits(width, d, rounded, buff)) cut_text(width, d, d2, rounded, buff);
}

}  // namespace

void formgp(const std::string& record, const LatLon& latlon, double north, double east,
            double gamma, double k, const std::string& zone, int listing, int position) {
  GeodeticStation station;
  read_station_fields(record, station);
  station.position = latlon;
  formgp(record, station, north, east, gamma, k, zone, listing, position);
}

void formgp(std::string_view record, const GeodeticStation& station, double north, double east,
            double gamma, double k, std::string_view zone, int listing, int position) {
  if (listing == 0) {
    screen_block(north, east, zone, gamma, k);
    count_listing_line();
    return;
  }
  // Continuation lines test the counter too, so the further zones of a page's
  // last station open the next page.
  new_page_if_full(kLastCountOnPage, hdgp);
  if (report.unit == GridUnit::metre) {
    return listing_lines<false>(record, station, north, east, zone, gamma, k, position);
  }
  const double unit = metres_of(report.unit);
  listing_lines<true>(record, station, north / unit, east / unit, zone, gamma, k, position);
}

void chgdec(int w, int d, double x, std::array<char, 20>& buff) {
  edit_chgdec(w, d, x, buff);
}

void hdgp() {
  static const Layout kTitle(
      "(T54,'VARNEMOOR',/,T58,'GP TO PC PROGRAM',T120,'VERSION 1.0',/,T61,'1983 DATUM')");
  static const Layout kCaption(
      "(1X,' STATION NAME',T34,'LATITUDE',T50,'LONGITUDE',T68,'NORTHING(Y)',T80,'EASTING(X)',"
      "T91,'ZONE',T96,'CONVERGENCE',T109,'SCALE',T120,'ELEV',T128,'GEOID')");
  static const Layout kUnits(
      "(T34,'(NORTH)',T50,'(WEST)',T68,A,T80,A,T97,'D',T100,'M',T104,'S',T109,'FACTOR',"
      "T120,'(M)',T128,'HT(M)')");
  page_header(kTitle, kCaption, kUnits);
}

void claim() {
  static const Layout kExplanation(
      "(1H1,/,/,/,/,/,/,/,/,/,/,T56,'EXPLANATION OF DATA',/,/,/,T35,'Elevations are referenced "
      "to NGVD 1929. They are considered',/,T35,'accurate to the nearest listed decimal. However "
      "if the',/,T35,'observations were obtained from GPS, then a combination',/,T35,'of the "
      "elevation accuracy and the geoid height accuracy',/,T35,'will mean that the elevations "
      "are accurate to 1 meter.',/,/,T35,'Geoid heights were obtained using RAPPS 180 X 180 "
      "model',/,T35,'and are considered accurate to the nearest meter in the an',/,T35,'absolute "
      "sense and relatively to the nearest decimeter.',/,/,T35,'Note that State Plane "
      "Coordinate System values for the',/,T35,'Northing (Y) and Easting (X) are given in ',A,' "
      "in the',/,T35,'NAD 83 system.')");
  write(kListing, kExplanation, {unit_words(report.unit).explained});
}

}  // namespace korvan
