// Numbers as the command line prints them: the digits the layout engine's F
// and I editors give, written straight into the line (the F editor's own
// short path, one rounding rule), and angles split by todms, so that a value
// shows the same digits as in the dialogue's results.
//
// Each put_ form writes at `at`, which has room for its most bytes, and
// returns where its text ends; each append_ form adds the same text to a string.
#pragma once

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>

namespace korvan::cli {

// The decimals of an angle in decimal degrees and of a scale factor.
inline constexpr int kAngleDecimals = 9;
inline constexpr int kScaleDecimals = 8;

// The most bytes of a number (its Fw.d field, F30.d: every finite value the
// conversions give fits), of a convergence and of a D:M:S position.
inline constexpr std::size_t kMostFixedBytes = 30;
inline constexpr std::size_t kMostConvergenceBytes = 21;
inline constexpr std::size_t kMostDmsBytes = 16;

// x with `decimals` decimals (Fw.d), no leading blanks.
char* put_fixed(char* at, double x, int decimals);
void append_fixed(std::string& out, double x, int decimals);

// Whether put_fixed writes the digits of x, not the asterisks of a number
// too wide for its field: a number no grid or position has. Fifteen whole
// digits, the point, nine decimals and a sign always fit the field; only a
// larger magnitude is written to be seen.
bool printed_whole(double x, int decimals);
inline bool printable(double x, int decimals) {
  constexpr double kAlwaysPrinted = 1e15;
  return std::fabs(x) < kAlwaysPrinted || printed_whole(x, decimals);
}

// Whether the scale factor of a point and, with a height, its elevation and
// combined factors print in their fields. The angles of a point print whole
// once they are within their turns.
inline bool factors_printable(double k, const std::optional<double>& ef) {
  return printable(k, kScaleDecimals) &&
         (!ef || (printable(*ef, kScaleDecimals) && printable(k * *ef, kScaleDecimals)));
}

// A signed angle in radians as D:MM:SS.SS, the dialogue's convergence digits.
char* put_convergence(char* at, double gamma);
void append_convergence(std::string& out, double gamma);

// An angle in radians as DD:MM:SS.SSSSS (latitude, `degree_digits` 2) or
// DDD:MM:SS.SSSSS (longitude, 3) and the hemisphere letter of its sign.
char* put_dms(char* at, double angle, int degree_digits, char positive, char negative);
void append_dms(std::string& out, double angle, int degree_digits, char positive, char negative);

}  // namespace korvan::cli
