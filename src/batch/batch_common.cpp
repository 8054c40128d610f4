/*
 * Frames a batch run: the opening lines, the two passes over the input, and the closing count of
 * long records. The first pass gathers every geoid height before the second converts any station,
 * so an *84* record may stand after the stations that need it. That count reaches
 * report_long_records through long_records, so run_passes must come before it.
 */
#include "batch/batch_common.h"

#include <cerrno>
#include <string>

#include "batch/record_runs.h"
#include "io/channels.h"
#include "records/field_records.h"
#include "records/geoid.h"
#include "report/formgp.h"
#include "report/report.h"

namespace korvan {

void set_run_state_anew() {
  files_block.to_write("starting a batch run").lines = 0;
  empty_geoid_table();
}

void start_run(int listing, void (*header)()) {
  write_line(kScreen, blanks(18));
  write_line(kScreen, blanks(18));
  write_line(kScreen, "   PROGRAM IS EXCUTING NOW !!!!!!! ");
  write_line(kScreen, blanks(22));
  if (listing == 1) claim();
  write_line(kScreen, blanks(22));
  if (listing == 1) header();
}

void run_passes(std::string_view station_code, const ConversionMaker& make_conversion,
                BatchResult& result) {
  static const Layout cannot_read("('0 FILE CANNOT BE READ: ',A)");
  long_records.count = 0;
  long_records.in_file = 0;
  try {
    long_records.count = gather_geoid_records("*84*", station_code, result.stations);
    long_records.in_file = long_records.count;
    result.long_records = long_records.in_file;
    // Set only here because a first pass that a failed read cuts short can leave a partial count
    // in stations.
    result.counted = true;
    rewind(kInput);
    convert_records(make_conversion, station_code, result.done);
  } catch (const ReadFailure& failure) {
    result.read_error = failure.code().value();
    write(kScreen, cannot_read, {in_capitals(failure.code().message())});
  }
}

void report_long_records() {
  static const Layout kLong(
      "('0 ',A,' RECORDS LONGER THAN 80 COLUMNS: ONLY COLUMNS 1-80 WERE READ')");
  if (long_records.in_file == 0) return;
  // Named so that the characters the view points at last through the write.
  const std::string count = std::to_string(long_records.in_file);
  write(kScreen, kLong, {std::string_view(count)});
}

}  // namespace korvan
