// Batch runs: whole files of field records converted in two passes.
#pragma once

#include "batch/record_runs.h"
#include "report/drivers.h"

namespace korvan {

// Every *80* record of a file to plane coordinates, written as a listing.
void batgp();

// Every *81* record of a file to a geodetic position: a file of field records
// in which each *81* record is replaced by its converted *80* record, and an
// optional listing.
void batpc();

// What a run did, for the command line to tell: a station is one *80*
// record of a forward run, one *81* record of an inverse run.
struct BatchResult {
  std::size_t stations = 0;  // station records in the input file
  bool counted = false;      // the first pass read the whole file, so `stations` holds
  RunTally done;             // the stations handled and those not converted
  int read_error = 0;        // errno's value of a read of the input that failed, 0 if none

  std::size_t converted() const { return done.stations - done.faults.size(); }
  bool failed() const { return read_error != 0 || !done.faults.empty(); }
};

// The runs without their questions: the input open on channel 2, the listing
// on 3 (and the record file on 4 for batpc), the listing kind and project
// number in report. batgp asks and then makes the run that run_batgp makes,
// as the command line does with its options; likewise batpc and run_batpc
// (`listing` 1 with a listing, 0 without). Each sets the listing line counter
// and the geoid-height table anew once, first. An input file that the system fails to read ends the
// run with "0 FILE CANNOT BE READ:" and the cause on the screen.
BatchResult run_batgp(const ZoneCodes& icode);
BatchResult run_batpc(int listing);

}  // namespace korvan
