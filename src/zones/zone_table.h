// The catalogue of the 135 plane-coordinate zone slots.
#pragma once

#include <array>
#include <string>

namespace korvan {

inline constexpr int kZoneSlots = 135;

// Slot i of the catalogue (1 to 135) is index i - 1 of every array.
struct TabBlock {
  std::array<std::array<double, 6>, kZoneSlots> spcc{};  // six defining constants per slot
  std::array<int, kZoneSlots> izc{};                     // zone codes; 0 marks a placeholder
};

struct CharBlock {
  std::array<std::string, kZoneSlots> zn{};  // four-character zone names, blank padded
  std::array<char, kZoneSlots> ap{};         // projection type letter: L, T, O or N
};

// Written only by tblspc; read by the zone drivers.
inline TabBlock tab;
inline CharBlock char_;

// Fills tab and char_ with the built-in zone list; repeated calls rewrite the same values.
void tblspc();

}  // namespace korvan
