#include "cli/angles_in.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cli/text.h"
#include "projections/angles.h"

namespace korvan::cli {

namespace {

using Result = std::variant<WrittenAngle, Unreadable>;

Unreadable unreadable(std::string_view token, std::string_view why) {
  return Unreadable{std::string(why) + ": " + quoted_token(token)};
}

bool is_hemisphere(char c) {
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u == 'N' || u == 'S' || u == 'E' || u == 'W';
}

// A number without sign or exponent: digits with at most one point.
std::optional<double> unsigned_number(std::string_view text) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return std::nullopt;
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // from_chars reads "inf" and "nan" too: they are no angle.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// The parts of an angle in the order degrees, minutes, seconds; only the last
// part written may carry decimals, and minutes and seconds stay below 60.
Result from_parts(std::string_view token, const std::vector<std::string_view>& parts) {
  if (parts.empty() || parts.size() > 3) return unreadable(token, "not an angle");
  std::array<double, 3> value{};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto v = unsigned_number(parts[i]);
    if (!v) return unreadable(token, "not an angle");
    if (i + 1 < parts.size() && parts[i].find('.') != std::string_view::npos) {
      return unreadable(token, "only the last part of an angle may have decimals");
    }
    if (i > 0 && !(*v < kMinutesInDegree)) {
      return unreadable(token, "minutes or seconds of 60 or more");
    }
    value[i] = *v;
  }
  return WrittenAngle{sum_of_parts(value[0], value[1], value[2])};
}

std::vector<std::string_view> split_colons(std::string_view body) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t at = body.find(':'); at != std::string_view::npos; at = body.find(':', start)) {
    parts.push_back(body.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(body.substr(start));
  return parts;
}

// The unit mark at the front of `rest` (0 degrees, 1 minutes, 2 seconds) and
// its length in bytes, or -1.
std::pair<int, std::size_t> unit_mark(std::string_view rest) {
  static constexpr std::array<std::pair<std::string_view, int>, 9> marks{{
      {"\u00b0", 0},
      {"\u00ba", 0},
      {"d", 0},
      {"D", 0},
      {"''", 2},  // two apostrophes for seconds, tried before one for minutes
      {"'", 1},
      {"\u2032", 1},
      {"\"", 2},
      {"\u2033", 2},
  }};
  for (const auto& [mark, unit] : marks) {
    if (rest.starts_with(mark)) return {unit, mark.size()};
  }
  return {-1, 0};
}

// 34°20'15.5": each number followed by its mark, units in order; the mark of
// the last number may be left out.
Result from_marks(std::string_view token, std::string_view body) {
  std::vector<std::string_view> parts;
  int next_unit = 0;
  while (!body.empty()) {
    std::size_t length = 0;
    while (length < body.size() &&
           (std::isdigit(static_cast<unsigned char>(body[length])) || body[length] == '.')) {
      ++length;
    }
    if (length == 0) return unreadable(token, "not an angle");
    const std::string_view number = body.substr(0, length);
    body.remove_prefix(length);
    const auto [unit, mark_length] = unit_mark(body);
    if (unit < 0 && !body.empty()) return unreadable(token, "not an angle");
    if (unit >= 0 && unit != next_unit) return unreadable(token, "angle parts out of order");
    parts.push_back(number);
    body.remove_prefix(mark_length);
    ++next_unit;
  }
  return from_parts(token, parts);
}

bool has_marks(std::string_view body) {
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (unit_mark(body.substr(i)).first >= 0) return true;
  }
  return false;
}

// Takes a hemisphere letter off either end of `body`: its kind and sign.
void take_letter(std::string_view& body, WrittenAngle& angle, bool& lettered) {
  char letter = 0;
  if (!body.empty() && is_hemisphere(body.front())) {
    letter = body.front();
    body.remove_prefix(1);
  } else if (!body.empty() && is_hemisphere(body.back())) {
    letter = body.back();
    body.remove_suffix(1);
  }
  if (letter == 0) return;
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  angle.kind = (u == 'N' || u == 'S') ? 'N' : 'E';
  angle.sign = (u == 'S' || u == 'W') ? -1 : 1;
  lettered = true;
}

bool lone_letter(const std::string& token) {
  return token.size() == 1 && is_hemisphere(token[0]);
}

bool has_letter(const std::string& token) {
  return !token.empty() && (is_hemisphere(token.front()) || is_hemisphere(token.back()));
}

// Gives each hemisphere letter standing alone to the angle it stands next to:
// "15.5 N" is "15.5N" and "N 34" is "N34". An angle is `group` tokens (1, or
// 3 for D M S); a letter between the two angles belongs to the first unless
// that one has a letter already, as in "N 34 20 15 W 118 30 00".
std::variant<std::vector<std::string>, Unreadable> join_letters(
    const std::vector<std::string>& tokens) {
  std::vector<std::string> numbers;
  std::vector<std::pair<std::size_t, std::string>> letters;  // numbers before each letter
  for (const std::string& token : tokens) {
    if (lone_letter(token)) {
      letters.emplace_back(numbers.size(), token);
    } else {
      numbers.push_back(token);
    }
  }
  const std::size_t group = numbers.size() >= 6 ? 3 : 1;
  for (const auto& [at, letter] : letters) {
    if (at == 0 && !numbers.empty()) {
      numbers[0] = letter + numbers[0];
    } else if (at == group && numbers.size() > group &&
               (has_letter(numbers[0]) || has_letter(numbers[group - 1]))) {
      numbers[group] = letter + numbers[group];
    } else if ((at == group || at == 2 * group) && numbers.size() >= at) {
      numbers[at - 1] += letter;
    } else {
      return Unreadable{"a hemisphere letter out of place: " + quoted_token(letter)};
    }
  }
  return numbers;
}

// D M S as three tokens: whole degrees (with an optional sign) and minutes,
// the seconds with an optional hemisphere letter after them, or the degrees
// with one before them (N34 20 15), as a one-token angle has it at either end.
Result from_triple(const std::string& d, const std::string& m, const std::string& s) {
  std::string_view seconds = s;
  std::string_view degrees = d;
  WrittenAngle angle;
  bool lettered = false;
  if (!seconds.empty() && is_hemisphere(seconds.back())) {
    std::string_view letter = seconds.substr(seconds.size() - 1);
    take_letter(letter, angle, lettered);
    seconds.remove_suffix(1);
  }
  if (!degrees.empty() && is_hemisphere(degrees.front())) {
    if (lettered) return unreadable(d + " " + m + " " + s, "two hemisphere letters");
    std::string_view letter = degrees.substr(0, 1);
    take_letter(letter, angle, lettered);
    degrees.remove_prefix(1);
  }
  const std::string text = d + " " + m + " " + s;
  int sign = 1;
  if (lettered && starts_with_sign(degrees)) {
    return unreadable(d, "both a sign and a hemisphere letter");
  }
  if (!take_sign(degrees, sign)) return unreadable(d, "two signs");
  if (degrees.find('.') != std::string_view::npos || m.find('.') != std::string::npos) {
    return unreadable(text, "only the seconds of D M S may have decimals");
  }
  auto parts = from_parts(text, {degrees, m, seconds});
  if (auto* a = std::get_if<WrittenAngle>(&parts)) {
    a->kind = angle.kind;
    a->sign = lettered ? angle.sign : sign;
  }
  return parts;
}

// Six tokens D M S D M S and up to `heights` more.
bool is_triple_form(const std::vector<std::string>& tokens, std::size_t heights) {
  constexpr std::size_t kTriples = 6;
  if (tokens.size() < kTriples || tokens.size() > kTriples + heights) return false;
  for (const std::size_t i : {1u, 2u, 4u, 5u}) {
    std::string_view t = tokens[i];
    if (!t.empty() && is_hemisphere(t.back())) t.remove_suffix(1);
    if (!unsigned_number(t)) return false;
  }
  return true;
}

std::optional<Unreadable> check_ranges(const Position& p) {
  if (!(p.lat.degrees <= kLatitudeLimit)) return Unreadable{"latitude beyond 90 degrees"};
  if (!(p.lon.degrees <= kLongitudeLimit)) return Unreadable{"longitude beyond 180 degrees"};
  return std::nullopt;
}

// Latitude first unless the letters say otherwise.
std::variant<Position, Unreadable> in_roles(WrittenAngle a, WrittenAngle b) {
  if (a.kind != 0 && a.kind == b.kind) {
    return Unreadable{a.kind == 'N' ? "two latitudes and no longitude"
                                    : "two longitudes and no latitude"};
  }
  if (a.kind == 'E' || b.kind == 'N') std::swap(a, b);
  return Position{a, b, std::nullopt};
}

}  // namespace

namespace {

// The minutes and seconds of a D:M:S angle whose degrees `degrees` were read
// from [start, at), `at` at its first colon: the angle summed as from_parts
// sums it, d + (m + s/60)/60. False for any angle from_parts would refuse:
// decimals but in the last part, minutes or seconds of 60 or more, more than
// three parts or a part that is no plain decimal.
bool take_sexagesimal(const char* start, const char*& at, const char* end, double& degrees) {
  constexpr int kMostParts = 3;
  std::array<double, kMostParts> value{degrees, 0, 0};
  int parts = 1;
  const auto has_point = [](const char* from, const char* to) {
    return std::find(from, to, '.') != to;
  };
  for (; at != end && *at == ':'; ++parts) {
    if (parts == kMostParts || has_point(start, at)) return false;
    start = ++at;
    if (!read_short_decimal(at, end, value[static_cast<std::size_t>(parts)]) ||
        !(value[static_cast<std::size_t>(parts)] < kMinutesInDegree)) {
      return false;
    }
  }
  degrees = sum_of_parts(value[0], value[1], value[2]);
  return true;
}

// read_plain_numbers, the first `angles` fields of which may also be D:M:S.
std::size_t read_plain_fields(std::string_view line, std::span<double> values, std::size_t angles) {
  const char* at = line.data();
  const char* const end = at + line.size();
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t count = 0;
  for (;;) {
    while (at != end && blank(*at)) ++at;
    if (at == end) return count;
    if (count == values.size()) return 0;
    double sign = 1;
    if (*at == '-' || *at == '+') sign = *at++ == '-' ? -1 : 1;
    // A digit or a point starts the number: no second sign, no "inf" or "nan".
    if (at == end || !((*at >= '0' && *at <= '9') || *at == '.')) return 0;
    double value = 0;
    const char* const start = at;
    if (!read_decimal(at, end, value)) return 0;
    if (count < angles && at != end && *at == ':' && !take_sexagesimal(start, at, end, value)) {
      return 0;
    }
    if (at != end && !blank(*at)) return 0;
    values[count++] = sign * value;
  }
}

}  // namespace

LongDecimal read_long_decimal(const char* at, const char* end) {
  double value = 0;
  const auto read = std::from_chars(at, end, value, std::chars_format::fixed);
  return {read.ec == std::errc() ? read.ptr : nullptr, value};
}

std::size_t read_plain_numbers(std::string_view line, std::span<double> values) {
  return read_plain_fields(line, values, 0);
}

namespace {

// The position of the plain numbers of a line, false for a value out of its range.
bool plain_position(std::span<const double> v, Position& position) {
  const auto angle = [](double x) {
    return WrittenAngle{std::fabs(x), std::signbit(x) ? -1 : 1, 0};
  };
  position = Position{angle(v[0]), angle(v[1]), std::nullopt};
  if (v.size() > 2) position.height = v[2];
  if (!(position.lat.degrees <= kLatitudeLimit) || !(position.lon.degrees <= kLongitudeLimit)) {
    return false;
  }
  return !(position.height && !(std::fabs(*position.height) <= kHeightLimit));
}

}  // namespace

bool read_plain_position(std::string_view line, Position& position) {
  constexpr std::size_t kMostNumbers = 3;
  std::array<double, kMostNumbers> v{};
  const std::size_t count = read_plain_fields(line, v, 2);
  return count >= 2 && plain_position(std::span<const double>(v.data(), count), position);
}

bool read_plain_position(std::string_view latitude, std::string_view longitude,
                         Position& position) {
  std::array<double, 2> v{};
  return read_plain_fields(latitude, std::span<double>(v.data(), 1), 1) == 1 &&
         read_plain_fields(longitude, std::span<double>(v.data() + 1, 1), 1) == 1 &&
         plain_position(v, position);
}

bool has_two_signs(std::string_view token) {
  int sign = 1;
  return !take_sign(token, sign);
}

std::variant<WrittenAngle, Unreadable> read_angle(std::string_view token) {
  std::string_view body = token;
  WrittenAngle letter;
  bool lettered = false;
  take_letter(body, letter, lettered);
  int sign = 1;
  if (lettered && starts_with_sign(body)) {
    return unreadable(token, "both a sign and a hemisphere letter");
  }
  if (!take_sign(body, sign)) return unreadable(token, "two signs");
  if (body.empty()) return unreadable(token, "not an angle");
  Result parts = body.find(':') != std::string_view::npos ? from_parts(token, split_colons(body))
                 : has_marks(body)                        ? from_marks(token, body)
                                                          : from_parts(token, {body});
  if (auto* a = std::get_if<WrittenAngle>(&parts)) {
    a->kind = letter.kind;
    a->sign = lettered ? letter.sign : sign;
  }
  return parts;
}

namespace {

// A height token, `name` naming it in the messages.
std::variant<double, Unreadable> read_height(const std::string& token, const std::string& name) {
  if (has_two_signs(token))
    return Unreadable{"the " + name + " has two signs: " + quoted_token(token)};
  const auto height = read_number(token);
  if (!height) return Unreadable{"the " + name + " is not a number: " + quoted_token(token)};
  return *height;
}

// The ellipsoid height of the tokens after the position: h, or with
// `orthometric` the orthometric height H and the geoid height N, h = H + N.
std::variant<double, Unreadable> ellipsoid_height(const std::vector<std::string>& heights,
                                                  bool orthometric) {
  if (!orthometric) return read_height(heights[0], "height");
  if (heights.size() < 2) {
    return Unreadable{"the geoid height N is missing after the orthometric height " +
                      quoted_token(heights[0])};
  }
  const auto big_h = read_height(heights[0], "orthometric height");
  if (const auto* bad = std::get_if<Unreadable>(&big_h)) return *bad;
  const auto n = read_height(heights[1], "geoid height");
  if (const auto* bad = std::get_if<Unreadable>(&n)) return *bad;
  return std::get<double>(big_h) + std::get<double>(n);
}

}  // namespace

std::variant<Position, Unreadable> read_position(std::string_view line, bool orthometric) {
  if (const auto token = decimal_comma(line)) {
    return Unreadable{"a comma inside a number (the decimal mark is '.'): " + quoted_token(*token)};
  }
  auto joined = join_letters(fields_of(line));
  if (auto* bad = std::get_if<Unreadable>(&joined)) return *bad;
  const std::vector<std::string>& tokens = std::get<std::vector<std::string>>(joined);
  std::variant<Position, Unreadable> found = Unreadable{"expected latitude and longitude"};
  std::size_t used = 0;
  const std::size_t heights = orthometric ? 2 : 1;
  if (is_triple_form(tokens, heights)) {
    auto lat = from_triple(tokens[0], tokens[1], tokens[2]);
    auto lon = from_triple(tokens[3], tokens[4], tokens[5]);
    if (auto* bad = std::get_if<Unreadable>(&lat)) return *bad;
    if (auto* bad = std::get_if<Unreadable>(&lon)) return *bad;
    found = in_roles(std::get<WrittenAngle>(lat), std::get<WrittenAngle>(lon));
    used = 6;
  } else if (tokens.size() >= 2 && tokens.size() <= 2 + heights) {
    auto a = read_angle(tokens[0]);
    auto b = read_angle(tokens[1]);
    if (auto* bad = std::get_if<Unreadable>(&a)) return *bad;
    if (auto* bad = std::get_if<Unreadable>(&b)) return *bad;
    found = in_roles(std::get<WrittenAngle>(a), std::get<WrittenAngle>(b));
    used = 2;
  }
  auto* p = std::get_if<Position>(&found);
  if (!p) return found;
  if (tokens.size() > used) {
    const std::vector<std::string> given(tokens.begin() + static_cast<std::ptrdiff_t>(used),
                                         tokens.end());
    const auto h = ellipsoid_height(given, orthometric);
    if (const auto* bad = std::get_if<Unreadable>(&h)) return *bad;
    p->height = std::get<double>(h);
    if (!(std::fabs(*p->height) <= kHeightLimit)) {
      return Unreadable{"the height is beyond 100 km: " + quoted_token(tokens[used])};
    }
  }
  if (auto bad = check_ranges(*p)) return *bad;
  return found;
}

}  // namespace korvan::cli

namespace korvan::cli {

namespace {

// The first field of a description: one that starts as no number does, is
// no hemisphere letter and reads as no angle, so that a height and the
// parts of D M S stay numbers ("Fence", "corner", "#12" start one).
bool starts_description(std::string_view token) {
  const char c = token.front();
  if (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.') return false;
  if (token.size() == 1 && is_hemisphere(c)) return false;
  return std::holds_alternative<Unreadable>(read_angle(token));
}

}  // namespace

PointLine split_point_line(const std::string& line, bool with_id) {
  // The two numbers of a point come first: a description starts after them.
  constexpr std::size_t kNumbersBefore = 2;
  const std::vector<Span> spans = spans_of(line);
  PointLine point;
  std::size_t first = 0;
  std::size_t body_begin = 0;
  if (with_id && !spans.empty()) {
    point.id = line.substr(spans[0].begin, spans[0].end - spans[0].begin);
    body_begin = spans[0].end;
    first = 1;
  }
  std::size_t body_end = line.size();
  for (std::size_t i = first + kNumbersBefore; i < spans.size(); ++i) {
    const std::string_view token(line.data() + spans[i].begin, spans[i].end - spans[i].begin);
    if (!starts_description(token)) continue;
    body_end = spans[i].begin;
    const std::size_t last = line.find_last_not_of(" \t\r");
    point.description = line.substr(body_end, last + 1 - body_end);
    break;
  }
  point.body = line.substr(body_begin, body_end - body_begin);
  return point;
}

}  // namespace korvan::cli
