#include "cli/numbers_out.h"

#include <array>
#include <cmath>

#include "layout/layout.h"
#include "projections/angles.h"

namespace korvan::cli {

namespace {

// The decimals of the seconds of a convergence (F5.2) and of a position (F8.5).
constexpr int kConvergenceSecondDecimals = 2;
constexpr int kPositionSecondDecimals = 5;

// Wide enough for every finite value the conversions give; wider values get
// the editor's asterisks.
const Layout& fixed_layout(int decimals) {
  static const std::array<Layout, 10> layouts{
      Layout("(F30.0)"), Layout("(F30.1)"), Layout("(F30.2)"), Layout("(F30.3)"),
      Layout("(F30.4)"), Layout("(F30.5)"), Layout("(F30.6)"), Layout("(F30.7)"),
      Layout("(F30.8)"), Layout("(F30.9)")};
  return layouts[static_cast<std::size_t>(decimals)];
}

// Appends the rendered line without its leading blanks and line end.
void append_rendered(std::string& out, const Layout& layout, std::initializer_list<Value> values) {
  const std::size_t start = out.size();
  render(layout, std::span<const Value>(values.begin(), values.size()), out);
  out.pop_back();  // the line end
  const std::size_t first = out.find_first_not_of(' ', start);
  out.erase(start, (first == std::string::npos ? out.size() : first) - start);
}

// The blanks an F editor leaves before a number under 10 become zeros: 05.30.
void zero_fill(std::string& out, std::size_t from) {
  for (std::size_t i = from; i < out.size(); ++i) {
    if (out[i] == ' ') out[i] = '0';
  }
}

// todms of a magnitude, with the seconds as they print with `decimals`
// decimals carried: seconds that round to 60 are a minute more, and 60
// minutes a degree more, so that 0:27:59.996 prints 0:28:00.00.
void printed_dms(double angle, int decimals, int& d, int& m, double& s) {
  constexpr double kNearAMinute = 59.0;
  constexpr int kSixty = 60;
  todms(angle, d, m, s);
  if (s < kNearAMinute) return;
  std::string seconds;
  append_fixed(seconds, s, decimals);
  if (!seconds.starts_with("60")) return;
  s = 0;
  if (++m == kSixty) {
    m = 0;
    ++d;
  }
}

}  // namespace

void append_fixed(std::string& out, double x, int decimals) {
  append_rendered(out, fixed_layout(decimals), {x});
}

void append_convergence(std::string& out, double gamma) {
  static const Layout kParts("(I11,':',I2.2,':',F5.2)");
  int d = 0;
  int m = 0;
  double s = 0;
  // The dialogue's route: the sign apart, then todms of the magnitude.
  printed_dms(std::fabs(gamma), kConvergenceSecondDecimals, d, m, s);
  if (gamma < 0) out += '-';
  const std::size_t start = out.size();
  append_rendered(out, kParts, {d, m, s});
  zero_fill(out, start);
}

void append_dms(std::string& out, double angle, int degree_digits, char positive, char negative) {
  static const Layout kLatitude("(I2.2,':',I2.2,':',F8.5)");
  static const Layout kLongitude("(I3.3,':',I2.2,':',F8.5)");
  int d = 0;
  int m = 0;
  double s = 0;
  printed_dms(std::fabs(angle), kPositionSecondDecimals, d, m, s);
  const std::size_t start = out.size();
  append_rendered(out, degree_digits == 2 ? kLatitude : kLongitude, {d, m, s});
  zero_fill(out, start);
  out += angle < 0 ? negative : positive;
}

}  // namespace korvan::cli
