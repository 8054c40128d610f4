// Forward results on the screen or the listing, page headers and the
// explanation page.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "records/field_records.h"

namespace korvan {

// One forward result of the station at `latlon`, its other fields read from
// `record`: a screen block when `listing` is 0, else a first-zone line
// (position 1) or a continuation line on the listing. `north` and `east` in
// metres; the listing shows them in the run's unit (report.unit).
void formgp(const std::string& record, const LatLon& latlon, double north, double east,
            double gamma, double k, const std::string& zone, int listing, int position);

// formgp of a station whose fields were read with its position: `record` is
// shown only in the message on a faulty serial number or elevation.
void formgp(std::string_view record, const GeodeticStation& station, double north, double east,
            double gamma, double k, std::string_view zone, int listing, int position);

// The elevation as text with d decimals, right-aligned in w columns, ended by '$'.
void chgdec(int w, int d, double x, std::array<char, 20>& buff);

// Page header of the forward listing.
void hdgp();

// The explanation page that opens a batch listing.
void claim();

}  // namespace korvan
