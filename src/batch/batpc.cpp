#include <cstring>
#include <string>

#include "batch/batch.h"
#include "batch/batch_common.h"
#include "batch/record_runs.h"
#include "io/channels.h"
#include "records/field_records.h"
#include "records/geoid.h"
#include "report/drivers.h"
#include "report/formpc.h"
#include "report/report.h"
#include "zones/convert.h"

namespace korvan {

namespace {

// `record` into `copy`: a record of 80 bytes, the usual one, as one block
// of a length known here, which needs no call.
void copy_record(std::string_view record, std::string& copy) {
  if (record.size() != kRecordLength) {
    copy.assign(record);
    return;
  }
  copy.resize(kRecordLength);
  std::memcpy(copy.data(), record.data(), kRecordLength);
}

// The messages of a record that is not converted, made apart from the
// conversion, which then sets up no list of values for each station.
[[gnu::noinline]] void report_faulty(std::string_view record) {
  static const Layout faulty("('0 ERROR IN KESTRAN INPUT RECORD ',/,A80)");
  write(kScreen, faulty, {record});
}

[[gnu::noinline]] void report_no_zone(std::string_view record) {
  static const Layout no_zone("('0 STATION ',A,': NO STATE ZONE CODE, RECORD KEPT UNCHANGED')");
  const std::string label = station_label(record);
  write(kScreen, no_zone, {std::string_view(label)});
}

// Why an *81* record of zone code `zone` was kept unchanged: the zone, or
// else its result.
RecordOutcome kept_unchanged(int zone) {
  if (zone == 0) return {Fault::no_zone, zone};
  switch (lookup_zone(zone).status) {
    case ZoneLookup::improper:
      return {Fault::improper_zone, zone};
    case ZoneLookup::unavailable:
      return {Fault::unavailable_zone, zone};
    case ZoneLookup::found:
      break;
  }
  return {Fault::no_position, zone};
}

// One record of the second pass: every record to the output file, an *81*
// record (`station_record`) as its converted record. An *81* record whose
// grid fields cannot be read is faulty and ends the pass; one that converts
// to nothing is kept unchanged, and so is its fault. The station's fields
// are read into `station`, and the record that its conversion writes over is
// copied into `record`: both keep their room from station to station.
RecordOutcome convert_grid_record(const RecordText& line_record, bool station_record, int listing,
                                  GridStation& station, std::string& record) {
  if (!station_record) {
    write_record(kRecords, line_record);
    return true;
  }
  copy_record(line_record, record);
  // Read from the line, whose bytes the copy holds until the conversion
  // writes over it, and which may be known to be ASCII.
  if (read_grid_station(line_record, station) == ReadStatus::error) {
    report_faulty(record);
    return false;
  }
  const ZoneCodes icode{station.zone, 0, 0};
  // A blank zone field reads as 0: no zone, nothing to convert.
  if (icode[0] == 0) report_no_zone(record);
  drpcgp(record, station, icode, 1, listing);
  // A zone code that is improper or has no constants converts nothing: the
  // record keeps its place in the output unchanged, so no station is lost.
  if (!has_code(record, "*81*")) return true;
  write_record(kRecords, record);
  return kept_unchanged(station.zone);
}

}  // namespace

BatchResult run_batpc(int listing) {
  set_run_state_anew();
  return convert_inverse_file(listing);
}

BatchResult convert_inverse_file(int listing) {
  start_run(listing, hdpc);
  BatchResult result;
  run_passes(
      "*81*",
      [listing]() -> RecordConversion {
        return [listing, station = GridStation{}, record = std::string()](
                   const RecordText& line_record, bool station_record) mutable {
          return convert_grid_record(line_record, station_record, listing, station, record);
        };
      },
      result);
  report_long_records();
  return result;
}

}  // namespace korvan
