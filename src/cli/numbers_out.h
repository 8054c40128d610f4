// Numbers as the command line prints them: the digits the layout engine's F
// and I editors give, written straight into the line (the F editor's own
// short path, one rounding rule), and angles split by todms, so that a value
// shows the same digits as in the dialogue's results.
#pragma once

#include <string>

namespace korvan::cli {

// x with `decimals` decimals (Fw.d), no leading blanks.
void append_fixed(std::string& out, double x, int decimals);

// A signed angle in radians as D:MM:SS.SS, the dialogue's convergence digits.
void append_convergence(std::string& out, double gamma);

// An angle in radians as DD:MM:SS.SSSSS (latitude, `degree_digits` 2) or
// DDD:MM:SS.SSSSS (longitude, 3) and the hemisphere letter of its sign.
void append_dms(std::string& out, double angle, int degree_digits, char positive, char negative);

}  // namespace korvan::cli
