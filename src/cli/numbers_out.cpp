#include "cli/numbers_out.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "layout/layout.h"
#include "layout/layout_editors.h"
#include "projections/angles.h"

namespace korvan::cli {

namespace {

using layout_detail::digit_count;
using layout_detail::fixed_units_text;
using layout_detail::put_digits;

// The fields a convergence and a position print in: the seconds (F5.2 and
// F8.5), the degrees of a convergence (I11) and the minutes (I2.2).
constexpr std::size_t kConvergenceSecondDecimals = 2;
constexpr std::size_t kPositionSecondDecimals = 5;
constexpr std::size_t kConvergenceDegreeWidth = 11;
constexpr std::size_t kMinuteWidth = 2;
constexpr std::uint64_t kSixty = 60;

char* put_asterisks(char* at, std::size_t width) {
  return std::fill_n(at, width, '*');
}

// The F editor's text of x in a field of `width` columns, with the blanks
// before the number left out: its digits where they fit, else the field's
// asterisks.
[[gnu::always_inline]] inline char* put_fixed_field(char* at, const FixedUnits& x,
                                                    std::size_t width) {
  const std::size_t size = x.size();
  if (size > width) return put_asterisks(at, width);
  fixed_units_text<layout_detail::put_digits_to_nine>(at + size, x);
  return at + size;
}

// An Iw.m field of a magnitude without its leading blanks: at least `least`
// digits, led by zeros; asterisks where they pass the width.
[[gnu::always_inline]] inline char* put_integer_field(char* at, std::uint64_t v, std::size_t width,
                                                      std::size_t least) {
  const std::size_t digits = std::max(digit_count(v), least);
  if (digits > width) return put_asterisks(at, width);
  put_digits(at, v, digits);
  return at + digits;
}

// An angle's magnitude split by todms into the parts it prints in, with the
// seconds rounded to `decimals` decimals and carried: seconds that round to
// 60 are a minute more, and 60 minutes a degree more, so that 0:27:59.996
// prints 0:28:00.00. False where the seconds are no number the short path
// of the F editor takes, which todms never gives.
struct PrintedAngle {
  std::uint64_t degrees = 0;
  std::uint64_t minutes = 0;
  FixedUnits seconds;
};

[[gnu::always_inline]] inline bool printed_angle(double angle, int decimals, PrintedAngle& parts) {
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

// D:MM:SS.S... of an angle, each field as wide as its editor makes it: the
// degrees Iw.m, the minutes I2.2 and the seconds F5.2 or F8.5 with zeros
// before a number under 10, each part's digits written at once; a part too
// wide for its field, as no point's angle has, is the field's asterisks.
template <std::size_t kDecimals>
char* put_angle(char* at, double angle, std::size_t degree_width, std::size_t degree_digits) {
  constexpr std::uint64_t kHundred = 100;              // the least value with more than two digits
  constexpr std::size_t kSecondWidth = kDecimals + 3;  // SS. and the decimals
  PrintedAngle parts;
  const bool printed = printed_angle(angle, static_cast<int>(kDecimals), parts);
  at = printed ? put_integer_field(at, parts.degrees, degree_width, degree_digits)
               : put_asterisks(at, degree_width);
  *at++ = ':';
  if (!printed || parts.minutes >= kHundred) {
    at = put_asterisks(at, kMinuteWidth);
  } else {
    layout_detail::put_short_digits<2>(at, parts.minutes);
    at += 2;
  }
  *at++ = ':';
  if (!printed || parts.seconds.whole >= kHundred) return put_asterisks(at, kSecondWidth);
  layout_detail::put_short_digits<2>(at, parts.seconds.whole);
  at[2] = '.';
  layout_detail::put_short_digits<kDecimals>(at + 3, parts.seconds.fraction);
  return at + kSecondWidth;
}

// NaN, an infinity or a magnitude past the short path, by the F editor itself.
char* put_fixed_by_editor(char* at, double x, int decimals) {
  static const std::array<Layout, 10> layouts{
      Layout("(F30.0)"), Layout("(F30.1)"), Layout("(F30.2)"), Layout("(F30.3)"),
      Layout("(F30.4)"), Layout("(F30.5)"), Layout("(F30.6)"), Layout("(F30.7)"),
      Layout("(F30.8)"), Layout("(F30.9)")};
  const Value value{x};
  std::string field;
  render(layouts[static_cast<std::size_t>(decimals)], std::span<const Value>(&value, 1), field);
  field.pop_back();  // the line end
  const std::size_t first = std::min(field.find_first_not_of(' '), field.size());
  return std::copy(field.begin() + static_cast<std::ptrdiff_t>(first), field.end(), at);
}

}  // namespace

char* put_fixed(char* at, double x, int decimals) {
  if (FixedUnits fixed; fixed_units(x, decimals, fixed)) {
    return put_fixed_field(at, fixed, kMostFixedBytes);
  }
  return put_fixed_by_editor(at, x, decimals);
}

bool printed_whole(double x, int decimals) {
  std::array<char, kMostFixedBytes> room;
  const char* const end = put_fixed(room.data(), x, decimals);
  return std::find(static_cast<const char*>(room.data()), end, '*') == end;
}

char* put_convergence(char* at, double gamma) {
  // The dialogue's route: the sign apart, then todms of the magnitude.
  if (gamma < 0) *at++ = '-';
  return put_angle<kConvergenceSecondDecimals>(at, gamma, kConvergenceDegreeWidth, 1);
}

char* put_dms(char* at, double angle, int degree_digits, char positive, char negative) {
  const auto width = static_cast<std::size_t>(degree_digits);
  at = put_angle<kPositionSecondDecimals>(at, angle, width, width);
  *at++ = angle < 0 ? negative : positive;
  return at;
}

void append_fixed(std::string& out, double x, int decimals) {
  std::array<char, kMostFixedBytes> room;
  out.append(room.data(), put_fixed(room.data(), x, decimals));
}

void append_convergence(std::string& out, double gamma) {
  std::array<char, kMostConvergenceBytes> room;
  out.append(room.data(), put_convergence(room.data(), gamma));
}

void append_dms(std::string& out, double angle, int degree_digits, char positive, char negative) {
  std::array<char, kMostDmsBytes> room;
  out.append(room.data(), put_dms(room.data(), angle, degree_digits, positive, negative));
}

}  // namespace korvan::cli
