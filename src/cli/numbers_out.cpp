#include "cli/numbers_out.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "layout/layout.h"
#include "layout/layout_editors.h"
#include "projections/angles.h"

namespace korvan::cli {

namespace {

using layout_detail::digit_count;
using layout_detail::fixed_units_text;
using layout_detail::put_digits;

// The widths of the fields a number prints in: the Fw.d of a plain number,
// wide enough for every finite value the conversions give; the seconds of a
// convergence (F5.2) and of a position (F8.5); the degrees of a convergence
// (I11) and the minutes (I2.2).
constexpr std::size_t kNumberWidth = 30;
constexpr int kConvergenceSecondDecimals = 2;
constexpr int kPositionSecondDecimals = 5;
constexpr std::size_t kConvergenceSecondWidth = 5;
constexpr std::size_t kPositionSecondWidth = 8;
constexpr std::size_t kConvergenceDegreeWidth = 11;
constexpr std::size_t kMinuteWidth = 2;
constexpr std::uint64_t kSixty = 60;

void append_asterisks(std::string& out, std::size_t width) {
  out.append(width, '*');
}

// The F editor's text of x, d decimals, in a field of `width` columns, with
// the blanks before the number left out and those a zero-filled field has as
// zeros (05.30): its digits when they fit, else the field's asterisks.
void append_fixed_field(std::string& out, const FixedUnits& x, std::size_t width,
                        bool zero_filled) {
  if (x.size() > width) return append_asterisks(out, width);
  if (zero_filled) out.append(width - x.size(), '0');
  std::array<char, kNumberWidth> room;
  char* const end = room.data() + room.size();
  out.append(fixed_units_text(end, x), end);
}

// An Iw.m field of a magnitude without its leading blanks: at least `least`
// digits, led by zeros; asterisks where they pass the width.
void append_integer_field(std::string& out, std::uint64_t v, std::size_t width, std::size_t least) {
  const std::size_t digits = std::max(digit_count(v), least);
  if (digits > width) return append_asterisks(out, width);
  const std::size_t at = out.size();
  out.append(digits, '0');
  put_digits(out.data() + at, v, digits);
}

// An angle's magnitude split by todms into the parts it prints in, with the
// seconds rounded to `decimals` decimals and carried: seconds that round to
// 60 are a minute more, and 60 minutes a degree more, so that 0:27:59.996
// prints 0:28:00.00. False where the seconds are no number the short path
// of the F editor takes (a saturated split of an angle past every field).
struct PrintedAngle {
  std::uint64_t degrees = 0;
  std::uint64_t minutes = 0;
  FixedUnits seconds;
};

bool printed_angle(double angle, int decimals, PrintedAngle& parts) {
  int d = 0;
  int m = 0;
  double s = 0;
  todms(std::fabs(angle), d, m, s);
  if (!fixed_units(s, decimals, parts.seconds)) return false;
  parts.degrees = static_cast<std::uint64_t>(d);
  parts.minutes = static_cast<std::uint64_t>(m);
  if (parts.seconds.whole != kSixty) return true;
  parts.seconds = FixedUnits{0, 0, static_cast<std::size_t>(decimals), 1, false};
  if (++parts.minutes == kSixty) {
    parts.minutes = 0;
    ++parts.degrees;
  }
  return true;
}

// D:MM:SS.S... of the parts, each field as wide as its editor makes it.
void append_parts(std::string& out, const PrintedAngle& parts, std::size_t degree_width,
                  std::size_t degree_digits, std::size_t second_width) {
  append_integer_field(out, parts.degrees, degree_width, degree_digits);
  out += ':';
  append_integer_field(out, parts.minutes, kMinuteWidth, kMinuteWidth);
  out += ':';
  append_fixed_field(out, parts.seconds, second_width, true);
}

}  // namespace

void append_fixed(std::string& out, double x, int decimals) {
  if (FixedUnits fixed; fixed_units(x, decimals, fixed)) {
    return append_fixed_field(out, fixed, kNumberWidth, false);
  }
  // NaN, an infinity or a magnitude past the short path: the F editor itself.
  static const std::array<Layout, 10> layouts{
      Layout("(F30.0)"), Layout("(F30.1)"), Layout("(F30.2)"), Layout("(F30.3)"),
      Layout("(F30.4)"), Layout("(F30.5)"), Layout("(F30.6)"), Layout("(F30.7)"),
      Layout("(F30.8)"), Layout("(F30.9)")};
  const Value value{x};
  const std::size_t start = out.size();
  render(layouts[static_cast<std::size_t>(decimals)], std::span<const Value>(&value, 1), out);
  out.pop_back();  // the line end
  const std::size_t first = out.find_first_not_of(' ', start);
  out.erase(start, (first == std::string::npos ? out.size() : first) - start);
}

void append_convergence(std::string& out, double gamma) {
  // The dialogue's route: the sign apart, then todms of the magnitude.
  if (gamma < 0) out += '-';
  PrintedAngle parts;
  if (!printed_angle(gamma, kConvergenceSecondDecimals, parts)) {
    out.append(kConvergenceDegreeWidth, '*').append(":**:*****");
    return;
  }
  append_parts(out, parts, kConvergenceDegreeWidth, 1, kConvergenceSecondWidth);
}

void append_dms(std::string& out, double angle, int degree_digits, char positive, char negative) {
  const auto width = static_cast<std::size_t>(degree_digits);
  PrintedAngle parts;
  if (printed_angle(angle, kPositionSecondDecimals, parts)) {
    append_parts(out, parts, width, width, kPositionSecondWidth);
  } else {
    out.append(width, '*').append(":**:********");
  }
  out += angle < 0 ? negative : positive;
}

}  // namespace korvan::cli
