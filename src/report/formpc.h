// Inverse results on the screen, the listing and the record file.
#pragma once

#include <string>
#include <string_view>

#include "records/field_records.h"

namespace korvan {

// One inverse result of the station at `xy` (in the run's unit, as its
// record gives it), its other fields read from `record`: a screen block when
// `listing` is 0, else a first-zone line (position 1) or a continuation line;
// with `recordfile` set the record is turned into its converted record in
// place and written to channel 4.
void formpc(std::string& record, const PlaneCoordinates& xy, double phi, double lam, int recordfile,
            int position, int listing, const std::string& zone, double gamma, double k);

// formpc of a station whose fields were read with its grid: `record` is
// shown in the message on a faulty serial number, and converted.
void formpc(std::string& record, const GridStation& station, double phi, double lam, int recordfile,
            int position, int listing, std::string_view zone, double gamma, double k);

// Page header of the inverse listing.
void hdpc();

}  // namespace korvan
