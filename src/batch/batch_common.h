// Steps that the two batch runs share.
#pragma once

#include <string_view>

#include "batch/batch.h"
#include "batch/record_runs.h"
#include "layout/layout.h"

namespace korvan {

// The "PROGRAM IS EXCUTING NOW" lines, with the explanation page and the first
// page header `header` written to the listing when `listing` is 1.
void start_run(int listing, void (*header)());

// Both passes over the input file: every *84* record into the geoid-height
// table, the file rewound, and each record given to a conversion that
// make_conversion makes, one for each run of records; the records with
// `station_code` are the stations. A file the system fails to read
// ends them with its cause on the screen.
void run_passes(std::string_view station_code, const ConversionMaker& make_conversion,
                BatchResult& result);

// The line that tells how many records of the input file had more than
// blanks past column 80, when there were any.
void report_long_records();

}  // namespace korvan
