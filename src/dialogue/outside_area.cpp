/*
 * Checks a point against each zone it was converted in, asking the caller for the position by
 * slot, and names on the screen the zones whose area does not hold it.
 */
#include "dialogue/outside_area.h"

#include <string_view>

#include "io/channels.h"
#include "zones/convert.h"
#include "zones/zone_areas.h"
#include "zones/zone_table.h"

namespace korvan {

void tell_outside_areas(const ZoneCodes& icode,
                        const std::function<Position(int slot)>& position_in) {
  static const Layout outside("('0 THE POSITION LIES OUTSIDE THE AREA OF ZONE ',A)");
  for (const int code : icode) {
    if (code == 0) return;
    // A code that converts nothing has had its own message.
    const ZoneSlot zone = lookup_zone(code);
    if (zone.status != ZoneLookup::found) continue;
    const Position at = position_in(zone.slot);
    if (area_holds(code, at.phi, at.lam)) continue;
    const std::string_view name = char_.zn[static_cast<std::size_t>(zone.slot)];
    // Trailing blanks are cut: in "CA 5  " the last nonblank is at index 3, so 4 characters stay.
    write(kScreen, outside, {name.substr(0, name.find_last_not_of(' ') + 1)});
  }
}

}  // namespace korvan
