// The layout engine on random layout texts and input lines.
//
// Input: the first line is a layout text, every further line an input line.
// The layout is parsed (a malformed text must be refused with
// std::invalid_argument, nothing else); the input lines are read by it; the
// values read are written back by it; and every data descriptor is checked
// alone: a field is exactly w columns wide, it is the text that the output
// rules give (with std::to_chars as the oracle of the rounding), and what it
// wrote reads back as the value (to d decimals for Fw.d) unless it wrote
// asterisks. Every numeric field read from the first input line, at its
// first columns, is the value that the input rules give through
// std::from_chars, bit for bit, or unreadable exactly when they say so.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "layout/layout.h"

namespace korvan::fuzzing {
namespace {

// The program's own layouts are under 140 columns and a few dozen edits;
// far larger ones only make the fuzzer slow.
constexpr std::size_t kMaxEdits = 2000;
constexpr std::size_t kMaxColumns = 20000;
constexpr std::size_t kUnsizedText = 8;  // length of the text read and written by a bare A

class Lines : public LineSource {
 public:
  explicit Lines(std::vector<std::string_view> lines) : lines_(std::move(lines)) {}
  bool next(std::string_view& line) override {
    if (at_ >= lines_.size()) return false;
    line = lines_[at_++];
    return true;
  }

 private:
  std::vector<std::string_view> lines_;
  std::size_t at_ = 0;
};

std::size_t columns_of(const Layout& layout) {
  std::size_t columns = 0;
  for (const DataEdit& e : layout.edits()) {
    if (e.descriptor == '\'')
      columns += e.text.size();
    else if (e.descriptor == 'A' && e.width < 0)
      columns += kUnsizedText;
    else if (e.width > 0)
      columns += static_cast<std::size_t>(e.width);
  }
  return columns;
}

std::string edit_text(const DataEdit& e) {
  std::string text = "(";
  text += e.descriptor;
  if (e.width >= 0) text += std::to_string(e.width);
  if (e.digits >= 0) text += "." + std::to_string(e.digits);
  return text + ")";
}

// The one line a single-field write makes, without its '\n'.
std::string field_of(const Layout& single, const Value& value) {
  std::string out;
  render(single, std::span<const Value>(&value, 1), out);
  require(!out.empty() && out.back() == '\n', "a write ends its line", out);
  out.pop_back();
  require(out.find('\n') == std::string::npos, "one field is one line", out);
  return out;
}

bool all_asterisks(std::string_view field) {
  return field.find_first_not_of('*') == std::string_view::npos;
}

// Fw.d by the output rules, from the correctly rounded conversion of
// std::to_chars: the oracle of the engine's own (faster) editor.
std::string reference_real(int w, int d, double value) {
  const auto width = static_cast<std::size_t>(w);
  std::string text(700, ' ');
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), std::fabs(value),
                                          std::chars_format::fixed, d);
  if (error != std::errc{}) return std::string(width, '*');
  text.resize(static_cast<std::size_t>(end - text.data()));
  if (d == 0) text += '.';
  const bool all_zero = text.find_first_not_of("0.") == std::string::npos;
  const std::string sign = value < 0 && !all_zero ? "-" : "";
  const std::size_t need = text.size() + sign.size();
  if (need <= width) return std::string(width - need, ' ') + sign + text;
  if (need == width + 1 && text.starts_with("0.")) return sign + text.substr(1);
  return std::string(width, '*');
}

std::string reference_integer(int w, int m, int value) {
  const auto width = static_cast<std::size_t>(w);
  const std::int64_t wide = value;
  std::string digits = std::to_string(wide < 0 ? -wide : wide);
  const std::size_t least = m < 0 ? 1 : static_cast<std::size_t>(m);
  if (value == 0 && least == 0) return std::string(width, ' ');
  if (digits.size() < least) digits.insert(0, least - digits.size(), '0');
  if (value < 0) digits.insert(0, 1, '-');
  if (digits.size() > width) return std::string(width, '*');
  return std::string(width - digits.size(), ' ') + digits;
}

// Fw.d and Iw input by the input rules, the digits and the power of ten
// handed to std::from_chars in one piece: the oracle of the engine's readers.
// Returns false for an unreadable field.
std::string_view field_at(std::string_view line, std::size_t column, int width) {
  const std::string_view field = line_columns(line, column, static_cast<std::size_t>(width));
  return field.substr(0, field.find(','));
}

std::string compact(std::string_view field) {
  std::string text;
  for (const char c : field) {
    if (c != ' ') text += c;
  }
  return text;
}

bool reference_read_real(std::string_view field, int decimals, double& value) {
  const std::string text = compact(field);
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  std::string digits;
  int after_point = -1;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      digits += text[i];
      if (after_point >= 0) ++after_point;
    } else if (text[i] == '.' && after_point < 0) {
      after_point = 0;
    } else {
      break;
    }
  }
  long exponent = 0;
  if (i < text.size()) {
    if (std::string_view("EeDd").find(text[i]) != std::string_view::npos) ++i;
    bool minus = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
    if (i >= text.size()) return false;
    for (; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      exponent = std::min(exponent * 10 + (text[i] - '0'), 100000L);
    }
    if (minus) exponent = -exponent;
  }
  if (digits.empty()) return value = 0.0, true;
  const long scale = exponent - (after_point >= 0 ? after_point : decimals);
  digits += "e" + std::to_string(scale);
  double parsed = 0;
  const auto [ptr, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
  if (error == std::errc::result_out_of_range) {
    if (scale > 0) return false;
    parsed = 0.0;
  } else if (error != std::errc{}) {
    return false;
  }
  value = negative ? -parsed : parsed;
  return true;
}

bool reference_read_integer(std::string_view field, int& value) {
  const std::string text = compact(field);
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > (std::int64_t{1} << 31)) return false;
  }
  const std::int64_t v = negative ? -magnitude : magnitude;
  if (v > std::numeric_limits<int>::max()) return false;
  value = static_cast<int>(v);
  return true;
}

// Each numeric descriptor of the layout alone, at the first columns of a
// line, against the oracle: the same value, bit for bit, or both unreadable.
void check_numeric_reads(const DataEdit& e, std::string_view line) {
  for (std::size_t column = 0; column < std::min<std::size_t>(line.size(), 12); ++column) {
    const Layout single("(T" + std::to_string(column + 1) + "," + edit_text(e).substr(1));
    const std::string_view field = field_at(line, column, e.width);
    if (e.descriptor == 'F') {
      double got = 0, want = 0;
      const bool ok = read_text(line, single, {&got}) == ReadStatus::ok;
      const bool want_ok = reference_read_real(field, e.digits, want);
      require(ok == want_ok, "Fw.d read as the input rules say: readable or not", field);
      if (ok) {
        require(std::memcmp(&got, &want, sizeof got) == 0, "Fw.d read as the input rules say",
                std::string(field) + "] " + std::to_string(got) + " want " + std::to_string(want) +
                    " [");
      }
    } else if (e.descriptor == 'I') {
      int got = 0, want = 0;
      const bool ok = read_text(line, single, {&got}) == ReadStatus::ok;
      const bool want_ok = reference_read_integer(field, want);
      require(ok == want_ok, "Iw read as the input rules say: readable or not", field);
      if (ok) require(got == want, "Iw read as the input rules say", field);
    }
  }
}

void integer_round_trip(const DataEdit& e, int value) {
  const Layout single(edit_text(e));
  const std::string field = field_of(single, value);
  require(field.size() == static_cast<std::size_t>(e.width), "Iw writes w columns", field);
  require(field == reference_integer(e.width, e.digits, value), "Iw.m as the output rules give it",
          field + "] want [" + reference_integer(e.width, e.digits, value));
  if (all_asterisks(field)) return;
  int back = 0;
  const Layout reader("(I" + std::to_string(e.width) + ")");
  require(read_text(field, reader, {&back}) == ReadStatus::ok, "Iw output reads back", field);
  require(back == value, "Iw output reads back as the value", field);
}

void real_round_trip(const DataEdit& e, double value) {
  const Layout single(edit_text(e));
  const std::string field = field_of(single, value);
  require(field.size() == static_cast<std::size_t>(e.width), "Fw.d writes w columns", field);
  if (std::isfinite(value)) {
    require(field == reference_real(e.width, e.digits, value), "Fw.d as the output rules give it",
            field + "] want [" + reference_real(e.width, e.digits, value));
  }
  if (all_asterisks(field) || !std::isfinite(value)) return;
  double back = 0;
  require(read_text(field, single, {&back}) == ReadStatus::ok, "Fw.d output reads back", field);
  const double half_unit = 0.5 * std::pow(10.0, -e.digits);
  const double slack = std::fabs(value) * 8 * std::numeric_limits<double>::epsilon() +
                       std::numeric_limits<double>::denorm_min();
  require(std::fabs(back - value) <= half_unit * (1 + 1e-9) + slack,
          "Fw.d output reads back within half a unit of its last decimal", field);
}

void text_round_trip(const DataEdit& e, const std::string& value) {
  const Layout single(edit_text(e));
  const std::string field = field_of(single, std::string_view(value));
  // Columns are characters for UTF-8 text beyond ASCII, else bytes.
  const bool by_characters = column_count_of(value) != value.size();
  const auto count = [&](std::string_view t) {
    return by_characters ? column_count_of(t) : t.size();
  };
  const std::size_t columns = count(value);
  const std::size_t w = e.width < 0 ? columns : static_cast<std::size_t>(e.width);
  require(count(field) == w, "Aw writes w columns", field);
  // Bytes that were not UTF-8, cut so that they are: read back as characters.
  if (!by_characters && column_count_of(field) != field.size()) return;
  std::string back(columns, '#');
  require(read_text(field, single, {&back}) == ReadStatus::ok, "Aw output reads back", field);
  std::string want(by_characters ? line_columns(value, 0, w)
                                 : std::string_view(value).substr(0, w));
  want.append(columns - std::min(columns, count(want)), ' ');
  require(back == want, "Aw output reads back as the text", field);
}

// An in-memory write replaces the whole text: its one line, cut or filled
// with blanks to the text's length.
const std::string kHighBytes = [] {
  std::string bytes;
  for (int b = 0x80; b <= 0xFF; ++b) bytes += static_cast<char>(b);
  return bytes;
}();

// A write is by characters when a text written is UTF-8 beyond ASCII and
// none is other bytes of 0x80 or more (Latin-1); else by bytes.
bool by_characters(std::initializer_list<Value> values) {
  bool wide = false;
  bool other = false;
  for (const Value& v : values) {
    if (const auto* t = std::get_if<std::string_view>(&v)) {
      const bool high = t->find_first_of(kHighBytes) != std::string_view::npos;
      wide = wide || (high && column_count_of(*t) != t->size());
      other = other || (high && column_count_of(*t) == t->size());
    }
  }
  return wide && !other;
}

void whole_write(const Layout& layout, std::initializer_list<Value> values, std::size_t length) {
  std::string line;
  render(layout, std::span<const Value>(values.begin(), values.size()), line);
  line.pop_back();
  std::string text(length, '#');
  try {
    write_text(text, layout, values);
  } catch (const std::invalid_argument&) {
    require(line.find('\n') != std::string::npos,
            "only a write of several lines is refused in memory", line);
    return;
  }
  if (by_characters(values)) {
    line = std::string(line_columns(line, 0, length));
    line.append(length - std::min(length, column_count_of(line)), ' ');
  } else {
    line.resize(length, ' ');
  }
  require(text == line, "an in-memory write is its line, cut or filled to the text's length", text);
}

// An in-memory write into a column range changes that range only.
void range_write(const Layout& layout, std::initializer_list<Value> values, std::size_t seed) {
  std::string text(80, '#');
  const int first = 1 + static_cast<int>(seed % 80);
  const int length = static_cast<int>((seed / 80) % static_cast<std::size_t>(82 - first));
  try {
    write_text(text, first, length, layout, values);
  } catch (const std::invalid_argument&) {
    return;  // a layout of several lines, or a value that does not suit its descriptor
  }
  const bool wide = by_characters(values);
  const auto column = [&](int c) {
    const auto at = static_cast<std::size_t>(c - 1);
    return wide ? line_columns(text, at, 1) : std::string_view(text).substr(at, 1);
  };
  require((wide ? column_count_of(text) : text.size()) == 80,
          "a range write keeps the text's length", text);
  for (int c = 1; c <= 80; ++c) {
    if (c >= first && c < first + length) continue;
    require(column(c) == "#", "a range write keeps other columns", text);
  }
}

double raw_double(const std::uint8_t* data, std::size_t size) {
  double value = 0;
  if (size >= sizeof value) std::memcpy(&value, data + size - sizeof value, sizeof value);
  return value;
}

}  // namespace
}  // namespace korvan::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvan;
  using namespace korvan::fuzzing;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = input.find('\n');
  const std::string_view text = input.substr(0, end);
  const std::string_view rest =
      end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);

  std::optional<Layout> parsed;
  try {
    parsed.emplace(text);
  } catch (const std::invalid_argument&) {
    return 0;  // refused as it must be
  }
  const Layout& layout = *parsed;
  if (layout.edits().size() > kMaxEdits || columns_of(layout) > kMaxColumns) return 0;

  // One variable for every data descriptor, of the kind it reads.
  std::vector<int> ints;
  std::vector<double> reals;
  std::vector<std::string> texts;
  ints.reserve(layout.edits().size());
  reals.reserve(layout.edits().size());
  texts.reserve(layout.edits().size());
  std::vector<Target> targets;
  for (const DataEdit& e : layout.edits()) {
    if (!e.is_data()) continue;
    if (e.descriptor == 'I') targets.emplace_back(&ints.emplace_back(0));
    if (e.descriptor == 'F') targets.emplace_back(&reals.emplace_back(0.0));
    if (e.descriptor == 'A') {
      const std::size_t length =
          e.width > 0 ? static_cast<std::size_t>(e.width) % 97 + 1 : kUnsizedText;
      targets.emplace_back(&texts.emplace_back(length, ' '));
    }
  }
  Lines lines(split_lines(rest));
  const ReadStatus status = parse(layout, lines, targets);
  require(status == ReadStatus::ok || status == ReadStatus::end || status == ReadStatus::error,
          "a read ends ok, at the end or at an error");
  if (!rest.empty()) {  // the first line alone, as an in-memory read sees it
    Lines first({split_lines(rest).front()});
    parse(layout, first, targets);
  }

  // Everything read is written back by the same layout: one line per '/', plus the last.
  std::vector<Value> values;
  std::size_t i = 0, r = 0, t = 0, slashes = 0;
  for (const DataEdit& e : layout.edits()) {
    if (e.descriptor == '/') ++slashes;
    if (e.descriptor == 'I') values.emplace_back(ints[i++]);
    if (e.descriptor == 'F') values.emplace_back(reals[r++]);
    if (e.descriptor == 'A') values.emplace_back(std::string_view(texts[t++]));
  }
  std::string out;
  render(layout, values, out);
  require(!out.empty() && out.back() == '\n', "a write ends its last line", out);
  std::size_t ends = 0;
  for (const char c : out) ends += c == '\n';
  require(ends == slashes + 1, "a write makes one line per '/' and one more", out);

  if (!rest.empty()) {
    const std::string_view first = split_lines(rest).front();
    std::size_t numeric = 0;
    for (const DataEdit& e : layout.edits()) {
      if ((e.descriptor == 'F' || e.descriptor == 'I') && ++numeric <= 8)
        check_numeric_reads(e, first);
    }
  }

  // Each data descriptor alone, on what was read and on raw extremes.
  const double raw = raw_double(data, size);
  i = r = t = 0;
  std::size_t checked = 0;
  for (const DataEdit& e : layout.edits()) {
    if (!e.is_data() || ++checked > 64) continue;
    if (e.descriptor == 'I') {
      integer_round_trip(e, ints[i++]);
      integer_round_trip(e, static_cast<int>(static_cast<std::uint32_t>(size * 2654435761u)));
    }
    if (e.descriptor == 'F') {
      real_round_trip(e, reals[r++]);
      real_round_trip(e, raw);
      real_round_trip(e, -raw);
      // Next to a half unit of the last decimal, where rounding is decided.
      const double half =
          (std::trunc(std::fmod(raw, 1e12)) + 0.5) / std::pow(10.0, std::min(e.digits, 30));
      if (std::isfinite(half)) {
        for (const double v : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300)})
          real_round_trip(e, v);
      }
    }
    if (e.descriptor == 'A') text_round_trip(e, texts[t++]);
  }
  if (values.size() <= 3) {
    const Value none = 0;
    const Value a = values.size() > 0 ? values[0] : none;
    const Value b = values.size() > 1 ? values[1] : none;
    const Value c = values.size() > 2 ? values[2] : none;
    const std::size_t length = size % 150;
    if (values.size() == 0) whole_write(layout, {}, length);
    if (values.size() == 1) whole_write(layout, {a}, length);
    if (values.size() == 2) whole_write(layout, {a, b}, length);
    if (values.size() == 3) whole_write(layout, {a, b, c}, length);
    if (values.size() == 0) range_write(layout, {}, size * 31 + 7);
    if (values.size() == 1) range_write(layout, {a}, size * 31 + 7);
    if (values.size() == 2) range_write(layout, {a, b}, size * 31 + 7);
    if (values.size() == 3) range_write(layout, {a, b, c}, size * 31 + 7);
  }
  return 0;
}
