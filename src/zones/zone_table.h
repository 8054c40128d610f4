// The catalogue of the 135 plane-coordinate zone slots.
#pragma once

#include <array>
#include <string>

#include "projections/shared_blocks.h"

namespace korvan {

inline constexpr int kZoneSlots = 135;

// Zone codes are four digits, 0000 to 9999.
inline constexpr int kZoneCodes = 10000;

// Slot i of the catalogue (1 to 135) is index i - 1 of every array.
struct TabBlock {
  std::array<std::array<double, 6>, kZoneSlots> spcc{};  // six defining constants per slot
  std::array<int, kZoneSlots> izc{};                     // zone codes; 0 marks a placeholder
  // Whether the central meridian is true to scale: k0 = 1, where the stored
  // denominator 1 would give 1 - 1/D = 0.
  std::array<bool, kZoneSlots> true_scale{};
};

struct CharBlock {
  std::array<std::string, kZoneSlots> zn{};  // four-character zone names, blank padded
  std::array<char, kZoneSlots> ap{};         // projection type letter: L, T, O or N
};

// Written only by tblspc (never on a thread that converts records); read,
// through tab and char_, by the zone drivers.
inline SharedBlock<TabBlock> tab_block;
inline SharedBlock<CharBlock> char_block;
inline constexpr const TabBlock& tab = tab_block.read();
inline constexpr const CharBlock& char_ = char_block.read();

// Fills tab and char_ with the built-in zone list, then makes the set-up of
// every usable zone on the ellipsoid of const_, which setconst must have set
// (zones/zone_setups.h). Repeated calls rewrite the same values; a change of
// const_, tab or char_ reaches the conversions only at the next call.
void tblspc();

}  // namespace korvan
