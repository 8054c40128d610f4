#include "batch/batch.h"
#include "dialogue/dialogues.h"
#include "dialogue/keyboard.h"
#include "dialogue/outside_area.h"
#include "io/channels.h"
#include "projections/angles.h"
#include "projections/constants.h"
#include "projections/to_int32.h"
#include "records/field_records.h"
#include "report/drivers.h"
#include "report/formgp.h"
#include "zones/zone_table.h"

namespace korvan {

namespace {

constexpr double kSecondsUnits = 100000.0;  // the record holds seconds in units of 0.00001

// The *80* record text of a typed station: name, latitude DDMMSSsssss and
// longitude DDDMMSSsssss; the direction goes to the driver as the east flag.
std::string station_record(const std::string& name, const LatLon& latlon) {
  static const Layout latitude_layout("(I2.2,I2.2,I7.7)");
  static const Layout longitude_layout("(I3.3,I2.2,I7.7)");
  static const Layout record_layout("(T7,'*80*',T15,A30,T45,A11,T57,A12)");
  // Seconds rounded to 0.00001 by adding one half and truncating.
  const int lat_s5 = to_int32(latlon.latsec * kSecondsUnits + 0.5);
  const int lon_s5 = to_int32(latlon.lonsec * kSecondsUnits + 0.5);
  std::string latitude(11, ' ');
  std::string longitude(12, ' ');
  write_text(latitude, latitude_layout, {latlon.latdeg, latlon.latmin, lat_s5});
  write_text(longitude, longitude_layout, {latlon.londeg, latlon.lonmin, lon_s5});
  std::string record(80, ' ');
  write_text(record, record_layout, {name, latitude, longitude});
  return record;
}

// Asks the direction of longitude: true for east. The answer stands in
// column 1, as (A1) reads it: E or e for east, W or w for west, and a blank
// line means west. Any other answer is asked again, a letter typed after a
// blank column 1 too, as a letter taken for the wrong side would put the
// station half a world away.
bool ask_east(const Layout& prompt) {
  static const Layout neither("('0 THE DIRECTION IS E OR W, PLEASE TYPE IT AGAIN')");
  while (true) {
    write(kScreen, prompt);
    const char letter = read_answer();
    const bool blank = channels.unit[kKeyboard].line.find_first_not_of(' ') == std::string::npos;
    if (letter == 'E' || letter == 'e') return true;
    if (letter == 'W' || letter == 'w' || blank) return false;
    write(kScreen, neither);
  }
}

// One station: name (with a listing), position, direction and zones.
void convert_station(int listing) {
  static const Layout name_prompt("('0ENTER STATION NAME: ')");
  static const Layout name_field("(A30)");
  static const Layout latitude_prompt("('0ENTER LATITUDE:',/,' DD MM SS.SSSSS',/)");
  static const Layout latitude_field("(I2,1X,I2,1X,F8.5)");
  static const Layout longitude_prompt(
      "('0ENTER LONGITUDE: ',/,' NOTE: IF THE DEGREES ARE LESS THAN ONE HUNDRED YOU',/,"
      "' MUST ENTER A ZERO FIRST. EXAMPLE 96 DEGREES SHOULD BE',/,' 096  ',/,"
      "' DDD MM SS.SSSSS',/)");
  static const Layout longitude_field("(I3,1X,I2,1X,F8.5)");
  static const Layout direction_prompt(
      "('0ENTER THE DIRECTION OF LONGITUDE - E OR W : ',/,' ENTER DIRECTION : ',/)");
  static const Layout zones_prompt(
      "('0ENTER ZONE CODES, AS MANY AS THREE.',/,' (4-DIGITS SEPARATED BY BLANKS OR COMMAS):')");
  static const Layout zones_field("(I4,1X,I4,1X,I4)");

  std::string name(30, ' ');
  if (listing == 1) ask(name_prompt, name_field, {&name});
  LatLon latlon;
  ask_in_range(
      latitude_prompt, latitude_field, {&latlon.latdeg, &latlon.latmin, &latlon.latsec}, [&] {
        return dms_in_range(latlon.latdeg, kMostLatitudeDegrees, latlon.latmin, latlon.latsec);
      });
  ask_in_range(
      longitude_prompt, longitude_field, {&latlon.londeg, &latlon.lonmin, &latlon.lonsec}, [&] {
        return dms_in_range(latlon.londeg, kMostLongitudeDegrees, latlon.lonmin, latlon.lonsec);
      });
  const int east = ask_east(direction_prompt) ? 1 : 0;
  ZoneCodes icode{};
  ask(zones_prompt, zones_field, {&icode[0], &icode[1], &icode[2]});
  drgppc(station_record(name, latlon), latlon, icode, listing, east);
  const Position typed = position_of(latlon, east);
  tell_outside_areas(icode, [&typed](int) { return typed; });
}

}  // namespace

void intgp() {
  static const Layout saved("('0DO YOU WANT THE OUTPUT SAVED IN A FILE (Y/N)? ')");
  static const Layout name_prompt("('0OUTPUT FILE NAME: ')");
  static const Layout write_over(
      "('0 FILE ALREADY EXIST, DO YOU WANT TO ',/,'  WRITE OVER IT (Y/N) ',/,"
      "'  TYPE ANSWER  ',/)");
  static const Layout more("('0ANY MORE COMPUTATIONS (Y/N)?')");
  int listing = 0;
  if (ask_yes(saved)) {
    open_output(kListing, name_prompt, write_over);
    listing = 1;
    hdgp();
  }
  while (true) {
    convert_station(listing);
    // Each station is saved as soon as it is converted: a program killed
    // later, or a power cut, loses at most the station being typed.
    if (listing == 1) save(kListing);
    write(kScreen, more);
    const char answer = read_answer();
    if (answer == 'N' || answer == 'n') break;
  }
  if (listing == 1) close_output(kListing);
}

void gppc83() {
  static const Layout start(
      "('0*** ROUTINE GPs TO SPCs ***',/,/,' DO YOU WANT TO RUN INTERACTIVELY (Y/N)?')");
  static const Layout closing("('0END OF ROUTINE GPs TO SPCs')");
  setconst();
  tblspc();
  if (ask_yes(start)) {
    intgp();
  } else {
    batgp();
  }
  write(kScreen, closing);
}

}  // namespace korvan
