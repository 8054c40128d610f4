// Inverse results on the screen, the listing and the record file.
#pragma once

#include <string>

namespace korvan {

// One inverse result: a screen block when `listing` is 0, else a first-zone
// line (position 1) or a continuation line; with `recordfile` set the record
// is turned into its converted record in place and written to channel 4.
void formpc(std::string& record, double phi, double lam, int recordfile, int position, int listing,
            const std::string& zone, double gamma, double k);

// Page header of the inverse listing.
void hdpc();

}  // namespace korvan
