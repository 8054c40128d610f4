// The word a dialogue says of a point that lies outside a zone's area of use.
#pragma once

#include <functional>

#include "report/drivers.h"

namespace korvan {

// After the result lines of a point: for each zone of `icode` up to the first
// 0 that converted it and whose area of use does not hold its position,
// "THE POSITION LIES OUTSIDE THE AREA OF ZONE CA 5" on the screen, with the
// zone's name as the listings show it. `position_in(slot)` is the point's
// position in the zone of that slot: the typed one, or the one converted.
void tell_outside_areas(const ZoneCodes& icode,
                        const std::function<Position(int slot)>& position_in);

}  // namespace korvan
