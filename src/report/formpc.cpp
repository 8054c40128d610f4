#include "report/formpc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "io/channels.h"
#include "io/compiled_write.h"
#include "layout/compiled_line.h"
#include "layout/layout.h"
#include "projections/angles.h"
#include "records/field_records.h"
#include "report/listing_fields.h"
#include "report/report.h"

namespace korvan {

namespace {

// An inverse page holds 48 lines after its header, first-zone and
// continuation lines together: a counter beyond this value starts a new page.
constexpr int kLastCountOnPage = 47;

// The fields of every form of a first-zone line. The elevation's fields come
// last, after the geoid column, so that every form takes its values in one
// order, the texts it does not show left over at the end: geoid, metres,
// hundredths.
template <LayoutText kNorthEast>
constexpr auto kFirstZoneFields =
    LayoutText("(A30,T33,") + kNorthEast.chars +
    ",T60,I2.2,1X,I2.2,1X,F8.5,T75,I3.3,1X,I2.2,1X,F8.5,T91,A4,T96,A1,I1,1X,I2,1X,F5.2,T108,"
    "F10.8,T127,A6";

// The northing and easting fields of a first-zone line, columns 33-44 and
// 46-56, the grid as the record gives it: to the millimetre in metres, to
// the hundredth in feet, as in the forward listing. In feet the widest zones
// have eight whole digits (Michigan North's eastings pass 27 million), which
// an F11.3 field cannot hold.
constexpr LayoutText kMetreFields = "F12.3,T46,F11.3";
constexpr LayoutText kFeetFields = "F12.2,T46,F11.2";

// A first-zone line in the form of its elevation column: the record's digits
// around a point, by the elevation code; blank for a "4" trailing code or
// blank metres. The northing and easting in feet when kInFeet is set.
template <bool kInFeet, class... Values>
void write_first_zone_line(const GridStation& s, const Values&... values) {
  constexpr std::string_view kBlankMetres = "    ";
  constexpr auto kFields = kFirstZoneFields < kInFeet ? kFeetFields : kMetreFields > ;
  if (s.trailing == '4' || std::string_view(s.metres) == kBlankMetres) {
    return write_listing_line<kInFeet, kFields + ")">(values...);
  }
  switch (s.code) {
    case 'B':
    case 'L':
      return write_listing_line<kInFeet, kFields + ",T119,A4,'.',A2)">(values...);
    case 'R':
    case 'T':
      return write_listing_line<kInFeet, kFields + ",T119,A4,'.',A1,' ')">(values...);
    case 'P':
    case 'E':
    case 'V':
      return write_listing_line<kInFeet, kFields + ",T119,A4,'.  ')">(values...);
    default:
      return write_listing_line<kInFeet, kFields + ",T119,A4,' SC')">(values...);
  }
}

struct Dms {
  int d = 0;
  int m = 0;
  double s = 0;
};

// Degrees, minutes and seconds of `angle` (radians), made where they stay.
void split(double angle, Dms& dms) {
  todms(angle, dms.d, dms.m, dms.s);
}

void screen_block(const Dms& lat, const Dms& lon, std::string_view zone, std::string_view sign,
                  const Dms& conv, double k) {
  static const Layout kCaption(
      "('0  LATITUDE',T20,'LONGITUDE',T37,'ZONE   ',T45,'CONVERGENCE    SCALE FACTOR',/,T4,"
      "'NORTH',T20,'WEST',/)");
  static const Layout kResult(
      "(1X,I2.2,1X,I2.2,1X,F8.5,T19,I3.3,1X,I2.2,1X,F8.5,T37,A4,T45,A1,I1,1X,I2,1X,F5.2,6X,"
      "F10.8)");
  write(kScreen, kCaption);
  write(kScreen, kResult,
        {lat.d, lat.m, lat.s, lon.d, lon.m, lon.s, zone, sign, conv.d, conv.m, conv.s, k});
}

template <bool kInFeet>
void first_zone_line(std::string_view record, const GridStation& s, const Dms& lat, const Dms& lon,
                     std::string_view zone, std::string_view sign, const Dms& conv, double k) {
  report_unreadable(s.serial_ok, true, record);
  const std::string_view geoid = s.serial_ok ? geoid_text(s.serial) : kNoGeoidHeight;
  write_first_zone_line<kInFeet>(s, std::string_view(s.name), s.grid.north, s.grid.east, lat.d,
                                 lat.m, lat.s, lon.d, lon.m, lon.s, zone, sign, conv.d, conv.m,
                                 conv.s, k, geoid, std::string_view(s.metres),
                                 std::string_view(s.hundredths));
}

void continuation_line(const Dms& lat, const Dms& lon, std::string_view zone, std::string_view sign,
                       const Dms& conv, double k) {
  write_line<
      "(T60,I2.2,1X,I2.2,1X,F8.5,T75,I3.3,1X,I2.2,1X,F8.5,T91,A4,T96,A1,I1,1X,I2,1X,"
      "F5.2,T108,F10.8)">(kListing, lat.d, lat.m, lat.s, lon.d, lon.m, lon.s, zone, sign, conv.d,
                          conv.m, conv.s, k);
}

// The message of a record left as it was: apart from write_converted, which
// then neither holds its layout nor asks for it on every station.
[[gnu::cold, gnu::noinline]] void report_kept(std::string_view record) {
  static const Layout kKept("('0 STATION ',A,': NO POSITION COMPUTED, RECORD KEPT UNCHANGED')");
  const std::string label = station_label(record);
  write(kScreen, kKept, {std::string_view(label)});
}

// A latitude that an *80* record holds and the forward run reads back: north
// of the equator, up to the pole (radians, brought into -pi..pi by verdms).
// Written so that NaN fails.
bool record_latitude(double phi) {
  return phi >= 0.0 && phi <= const_.pi / 2.0;
}

// The record becomes the station's *80* record; verdms brings the longitude
// into -180..180 degrees, so a west longitude past 180 is written as east.
// A result that is no number, lies south of the equator or beyond the pole,
// or whose fields would be asterisks, leaves the record as it was, and says so.
void write_converted(std::string& record, double phi, double lam) {
  int latd = 0;
  int latm = 0;
  double lats = 0;
  int latsign = 1;
  int lond = 0;
  int lonm = 0;
  double lons = 0;
  int lonsign = 1;
  verdms(phi, latd, latm, lats, latsign);
  verdms(lam, lond, lonm, lons, lonsign);
  if (!record_latitude(phi) || !std::isfinite(lam) ||
      !convert_record(record, latd, latm, lats, latsign, lond, lonm, lons, lonsign)) {
    return report_kept(record);
  }
  write_record(kRecords, record);
}

}  // namespace

void formpc(std::string& record, const PlaneCoordinates& xy, double phi, double lam, int recordfile,
            int position, int listing, const std::string& zone, double gamma, double k) {
  GridStation station;
  read_station_fields(record, station);
  station.grid = xy;
  formpc(record, station, phi, lam, recordfile, position, listing, zone, gamma, k);
}

void formpc(std::string& record, const GridStation& station, double phi, double lam, int recordfile,
            int position, int listing, std::string_view zone, double gamma, double k) {
  const std::string_view sign = gamma < 0 ? "-" : " ";
  Dms conv;
  Dms lat;
  Dms lon;
  split(std::fabs(gamma), conv);
  split(phi, lat);
  split(lam, lon);
  if (listing == 0) {
    screen_block(lat, lon, zone, sign, conv, k);
  } else {
    new_page_if_full(kLastCountOnPage, hdpc);
    if (position == 1 && report.unit == GridUnit::metre) {
      first_zone_line<false>(record, station, lat, lon, zone, sign, conv, k);
    } else if (position == 1) {
      first_zone_line<true>(record, station, lat, lon, zone, sign, conv, k);
    } else {
      continuation_line(lat, lon, zone, sign, conv, k);
    }
  }
  if (recordfile != 0) write_converted(record, phi, lam);
  // Every result counts, whatever it wrote.
  count_listing_line();
}

void hdpc() {
  static const Layout kTitle(
      "(T54,'VARNEMOOR',/,T58,'PC TO GP PROGRAM',T120,'VERSION 2.0',/,T61,'1983 DATUM')");
  static const Layout kCaption(
      "(1X,' STATION NAME',T34,'NORTHING (Y)',T48,'EASTING(X)',T61,'LATITUDE',T78,'LONGITUDE',"
      "T91,'ZONE',T96,'CONVERGENCE',T109,'SCALE',T120,'ELEV',T128,'GEOID')");
  static const Layout kUnits(
      "(T34,A,T48,A,T61,'(NORTH)',T78,'(WEST)',T97,'D',T100,'M',T104,'S',T109,"
      "'FACTOR',T120,'(M)',T128,'HT(M)')");
  page_header(kTitle, kCaption, kUnits);
}

}  // namespace korvan
