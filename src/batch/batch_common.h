// Steps that the two batch runs share.
#pragma once

#include "records/layout.h"

namespace korvan {

// Asks for the input file until it opens on channel 2 (OLD) or the user
// declines `try_again`; false when declined.
bool open_batch_input(const Layout& prompt, const Layout& try_again);

// The listing kind and project number questions, into report.iprint and report.title.
void ask_listing_kind();

// The "PROGRAM IS EXCUTING NOW" lines, with the explanation page and the first
// page header `header` written to the listing when `listing` is 1.
void start_run(int listing, void (*header)());

// First pass: every *84* record of the input file into the geoid-height table;
// then the file is rewound for the second pass.
void gather_geoid_heights();

// The line that tells how many records of the input file had more than
// blanks past column 80, when there were any.
void report_long_records();

}  // namespace korvan
