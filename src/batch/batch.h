// Batch runs: whole files of field records converted in two passes.
#pragma once

#include "zones/drivers.h"

namespace korvan {

// Every *80* record of a file to plane coordinates, written as a listing.
void batgp();

// Every *81* record of a file to a geodetic position: a file of field records
// in which each *81* record is replaced by its converted *80* record, and an
// optional listing.
void batpc();

// The runs without their questions: the input open on channel 2, the listing
// on 3 (and the record file on 4 for batpc), the listing kind and project
// number in report. batgp asks and then calls run_batgp, as the command line
// does with its options; likewise batpc and run_batpc (`listing` 1 with a
// listing, 0 without).
void run_batgp(const ZoneCodes& icode);
void run_batpc(int listing);

}  // namespace korvan
