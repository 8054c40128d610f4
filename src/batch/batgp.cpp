#include <string>

#include "batch/batch.h"
#include "batch/batch_common.h"
#include "batch/record_runs.h"
#include "io/channels.h"
#include "records/field_records.h"
#include "records/geoid.h"
#include "report/drivers.h"
#include "report/formgp.h"
#include "report/report.h"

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

}  // namespace

BatchResult run_batgp(const ZoneCodes& icode) {
  set_run_state_anew();
  return convert_forward_file(icode);
}

BatchResult convert_forward_file(const ZoneCodes& icode) {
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

}  // namespace korvan
