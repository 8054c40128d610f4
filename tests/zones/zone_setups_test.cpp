// The zone set-ups' index from zone code to slot, made with the set-ups when
// the table is read, against a search of the table itself.
#include "zones/zone_setups.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>

#include "projections/constants.h"
#include "zones/convert.h"
#include "zones/zone_table.h"

namespace korvan {
namespace {

class ZoneSetupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setconst();
    tblspc();
  }
  // The last slot (0-based) whose code is `code`, -1 for none.
  static int searched(const TabBlock& table, int code) {
    int found = -1;
    for (std::size_t s = 0; s < table.izc.size(); ++s) {
      if (table.izc[s] == code) found = static_cast<int>(s);
    }
    return found;
  }
};

// Every four-digit code, and the codes just outside them: the last slot that
// holds the code (code 0, held by every placeholder, finds the last of them),
// or none.
TEST_F(ZoneSetupsTest, EveryCodeFindsTheSlotASearchFinds) {
  for (int code = -1; code <= kZoneCodes; ++code) {
    ASSERT_EQ(find_slot(code), searched(tab, code)) << "code " << code;
  }
  EXPECT_EQ(find_slot(INT_MIN), -1);
  EXPECT_EQ(find_slot(INT_MAX), -1);
}

// Set-ups made again for another table: a code the new table no longer holds
// finds nothing, as a stale entry of the index would not.
TEST_F(ZoneSetupsTest, SetUpAgainForgetsTheCodesOfTheTableBefore) {
  ZoneSetups setups(const_, tab, char_);
  TabBlock moved = tab;
  const int ca4 = searched(tab, 404);
  moved.izc[static_cast<std::size_t>(ca4)] = 9998;
  setups.set_up(const_, moved, char_);
  EXPECT_EQ(setups.slot_of(404), -1);
  EXPECT_EQ(setups.slot_of(9998), ca4);
  EXPECT_TRUE(setups.usable(ca4));
  EXPECT_EQ(setups.slot_of(405), searched(tab, 405));
}

}  // namespace
}  // namespace korvan
