/*
 * Runs the dialogue that converts northing and easting to geodetic positions, point by point at
 * the keyboard or through batpc. pcgp83 calls setconst and tblspc before either way is taken;
 * intpc then opens the wanted outputs and repeats convert_point until the user declines. The flags
 * recordfile and listing, 1 for an open file and 0 for none, are passed down to drpcgp and decide
 * what is saved and closed.
 */
#include "batch/batch.h"
#include "dialogue/dialogues.h"
#include "dialogue/keyboard.h"
#include "dialogue/outside_area.h"
#include "io/channels.h"
#include "projections/constants.h"
#include "records/field_records.h"
#include "report/drivers.h"
#include "report/formpc.h"
#include "zones/convert.h"
#include "zones/zone_table.h"

namespace korvan {

namespace {

// One point: name (with a listing), northing, easting and zones.
void convert_point(int recordfile, int listing) {
  static const Layout name_prompt("('0ENTER STATION NAME:  ')");
  static const Layout name_field("(A30)");
  static const Layout record_layout("(T15,A30)");
  static const Layout north_prompt("('0ENTER NORTHING OR \"Y\" IN METERS:',/,' NNNNNNNN.NNN',/)");
  static const Layout north_field("(F12.3)");
  static const Layout east_prompt("('0ENTER EASTING OR \"X\" IN METERS:',/,' EEEEEEE.EEE',/)");
  static const Layout east_field("(F11.3)");
  static const Layout zones_prompt(
      "('0ENTER ZONE CODES, AS MANY AS THREE.',/,' (4-DIGITS SEPARATED BY BLANKS OR COMMAS):')");
  static const Layout zones_field("(I4,1X,I4,1X,I4)");

  std::string name(30, ' ');
  // Without a listing the name is not asked for and stays 30 blanks, which still go into the
  // record below.
  if (listing == 1) ask(name_prompt, name_field, {&name});
  std::string record(80, ' ');
  // T15 puts the name in columns 15 to 44 of the 80-column record.
  write_text(record, record_layout, {name});
  PlaneCoordinates xy;
  ask(north_prompt, north_field, {&xy.north});
  ask(east_prompt, east_field, {&xy.east});
  ZoneCodes icode{};
  // The codes stand in columns 1-4, 6-9 and 11-14, with columns 5 and 10 left for the separators.
  ask(zones_prompt, zones_field, {&icode[0], &icode[1], &icode[2]});
  drpcgp(record, xy, icode, recordfile, listing);
  // The zones' results are positions of their own: each is told by its own.
  tell_outside_areas(icode, [&xy](int slot) {
    // One northing and easting give a different position in each zone, so the inverse is run for
    // the slot asked about.
    const GeoPoint p = zone_inverse(slot, xy.north, xy.east);
    return Position{p.phi, p.lam};
  });
}

}  // namespace

void intpc() {
  static const Layout saved("('0DO YOU WANT THE OUTPUT LISTING SAVED ON A FILE (Y/N)?')");
  static const Layout listing_prompt("('0FILE NAME: ')");
  static const Layout listing_write_over(
      "('0 FILE ALREADY EXIST, DO YOU WANT TO',/,'  WRITE OVER IT (Y/N) ',/,"
      "'  TYPE ANSWER  ',/)");
  static const Layout records_wanted(
      "('0 DO YOU WANT TO SAVE AN *80* RECORD ',/,'  OUTPUT FILE  (Y/N)',/,"
      "'  TYPE ANSWER  ',/)");
  static const Layout records_prompt("('0 TYPE FILE NAME:',/)");
  static const Layout records_write_over(
      "('0 FILE ALREADY EXISTS, DO YOU WANT TO ',/,'  WRITE OVER IT (Y/N) ',/,"
      "'  TYPE ANSWER  ',/)");
  static const Layout more("('0ANY MORE COMPUTATIONS (Y/N)?')");
  int recordfile = 0;
  int listing = 0;
  if (ask_yes(saved)) {
    open_output(kListing, listing_prompt, listing_write_over);
    listing = 1;
    // Called once, with the listing channel open and before the first point.
    hdpc();
  }
  if (ask_yes(records_wanted)) {
    open_output(kRecords, records_prompt, records_write_over);
    recordfile = 1;
  }
  while (true) {
    convert_point(recordfile, listing);
    // Each point is saved as soon as it is converted: a program killed
    // later, or a power cut, loses at most the point being typed.
    if (listing == 1) save(kListing);
    if (recordfile == 1) save(kRecords);
    write(kScreen, more);
    const char answer = read_answer();
    // Only N or n ends the loop; a blank or any other letter starts another point, the reverse of
    // ask_yes, where anything but Y is a no.
    if (answer == 'N' || answer == 'n') break;
  }
  if (listing == 1) close_output(kListing);
  if (recordfile == 1) close_output(kRecords);
}

void pcgp83() {
  static const Layout start(
      "('0*** ROUTINE SPC TO GP  ***',/,/,' DO YOU WANT TO RUN INTERACTIVELY (Y/N)?',/,"
      "' TYPE ANSWER ')");
  static const Layout closing("('0END OF ROUTINE SPC TO GP')");
  setconst();
  tblspc();
  if (ask_yes(start)) {
    intpc();
  } else {
    batpc();
  }
  write(kScreen, closing);
}

}  // namespace korvan
