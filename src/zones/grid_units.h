// The units of state plane northings and eastings, each state's by its law:
// the metre, the U.S. survey foot and the international foot.
#pragma once

namespace korvan {

enum class GridUnit { metre, us_survey_foot, international_foot };

// The length of a unit in metres, exactly as defined: the U.S. survey foot
// is 1200/3937 m, the international foot 0.3048 m.
constexpr double metres_of(GridUnit unit) {
  switch (unit) {
    case GridUnit::us_survey_foot:
      return 1200.0 / 3937.0;
    case GridUnit::international_foot:
      return 0.3048;
    case GridUnit::metre:
      break;
  }
  return 1.0;
}

}  // namespace korvan
