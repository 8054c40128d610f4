#include <string>

#include "batch/batch.h"
#include "batch/batch_common.h"
#include "batch/record_runs.h"
#include "dialogue/keyboard.h"
#include "io/channels.h"
#include "records/field_records.h"
#include "report/formgp.h"
#include "records/geoid.h"
#include "report/report.h"
#include "report/drivers.h"

namespace korvan {

namespace {

// The message of a record whose position cannot be read, made apart from
// the conversion, which then sets up no list of values for each station.
[[gnu::noinline]] void report_faulty(std::string_view record) {
  static const Layout faulty("('  ERROR IN KESTRAN INPUT RECORD ',/,A80)");
  write(kScreen, faulty, {record});
}

// One record of the second pass: an *80* record (`station_record`) through
// the forward driver, its fields read into `station`, whose name keeps its
// room from station to station. A record whose position cannot be read is
// faulty and ends the pass.
RecordOutcome convert_position(const RecordText& record, bool station_record,
                               const ZoneCodes& icode, GeodeticStation& station) {
  if (!station_record) return true;
  if (read_geodetic_station(record, station) == ReadStatus::error) {
    report_faulty(record);
    return false;
  }
  const int east = station.direction == 'E' ? 1 : 0;
  drgppc(record, station, icode, 1, east);
  return true;
}

// The run once its questions are answered: the header, both passes over the
// input file and the note of long records. The counter and the geoid-height
// table are set anew before it.
BatchResult convert_file(const ZoneCodes& icode);

}  // namespace

void batgp() {
  static const Layout input_prompt("(' NAME OF INPUT FILE-')");
  static const Layout try_again(
      "('  FILE DOES NOT EXITS, DO YOU WANT TO ',/,'  TRY AGAIN (Y/N)',/,'  TYPE ANSWER ',/)");
  static const Layout listing_prompt("(' NAME OF OUTPUT FILE-')");
  static const Layout write_over(
      "('  FILE ALREADY EXIST, DO YOU WANT TO ',/,'  WRITE OVER IT  (Y/N) ',/,"
      "'  TYPE ANSWER : ',/)");
  static const Layout zones_prompt(
      "(/,'0ENTER ZONE CODES, AS MANY AS THREE.',/,"
      "' (4-DIGITS SEPARATED BY BLANKS OR COMMAS):',' EXAMPLE  0404,2702,2703 - FOR ZONES ',/,"
      "' CA 4,NV C,NV W ',/,' TYPE ZONES ??   ')");
  static const Layout zones_field("(I4,1X,I4,1X,I4)");

  // Set anew even when no input is opened.
  set_run_state_anew();
  if (open_batch_input(input_prompt, try_again)) {
    open_output(kListing, listing_prompt, write_over);
    ZoneCodes icode{};
    ask(zones_prompt, zones_field, {&icode[0], &icode[1], &icode[2]});
    ask_listing_kind();
    convert_file(icode);
  }
  close(kInput);
  close_output(kListing);
}

BatchResult run_batgp(const ZoneCodes& icode) {
  set_run_state_anew();
  return convert_file(icode);
}

namespace {

BatchResult convert_file(const ZoneCodes& icode) {
  start_run(1, hdgp);
  BatchResult result;
  run_passes(
      "*80*",
      [&icode]() -> RecordConversion {
        return [&icode, station = GeodeticStation{}](const RecordText& record,
                                                     bool station_record) mutable {
          return convert_position(record, station_record, icode, station);
        };
      },
      result);
  report_long_records();
  return result;
}

}  // namespace

}  // namespace korvan
