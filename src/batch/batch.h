// Batch runs: whole files of field records converted in two passes.
#pragma once

#include "batch/record_runs.h"
#include "report/drivers.h"

namespace korvan {

// What a run did, for the command line to tell: a station is one *80*
// record of a forward run, one *81* record of an inverse run.
struct BatchResult {
  std::size_t stations = 0;  // station records in the input file
  bool counted = false;      // the first pass read the whole file, so `stations` holds
  RunTally done;             // the stations handled and those not converted
  int read_error = 0;        // errno's value of a read of the input that failed, 0 if none
  int long_records = 0;      // records whose columns past 80 were not blank, of the first pass

  std::size_t converted() const { return done.stations - done.faults.size(); }
  bool failed() const { return read_error != 0 || !done.faults.empty(); }
};

// What a batch run sets anew before anything else, whether or not its input
// opens: the listing line counter to 0 and the geoid-height table emptied.
void set_run_state_anew();

// The runs without their questions: the input open on channel 2, the listing
// on 3 (and the record file on 4 for the inverse run), the listing kind and
// project number in report; `listing` 1 with a listing, 0 without. The
// dialogue's batgp and batpc ask their questions, having set the run state
// anew, and then convert the file; the command line, with its options for
// answers, makes run_batgp or run_batpc, which set the state anew and
// convert. An input file that the system fails to read ends the run with
// "0 FILE CANNOT BE READ:" and the cause on the screen.
BatchResult convert_forward_file(const ZoneCodes& icode);
BatchResult convert_inverse_file(int listing);
BatchResult run_batgp(const ZoneCodes& icode);
BatchResult run_batpc(int listing);

}  // namespace korvan
