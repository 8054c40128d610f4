// Differential test of the layout engine against a Fortran runtime: the
// program built from layout/fortran/fortran_io.f90 applies every case of
// layout/fortran/cases.txt with Fortran's own formatted READ and WRITE, and
// the engine applies the same cases; the results must agree case by case.
// Where the engine's rules deliberately part from Fortran, the table gives
// the reason and the engine's result, and the Fortran result must still
// differ from it (a mark that no longer holds is reported).
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "layout/layout.h"

namespace korvan {
namespace {

const std::string kCaseTable = std::string(KORVAN_TEST_DATA) + "/layout/fortran/cases.txt";

// The Fortran program, where the build found a Fortran compiler.
#ifdef KORVAN_FORTRAN_IO
constexpr const char* kFortranIo = KORVAN_FORTRAN_IO;
#else
constexpr const char* kFortranIo = nullptr;
#endif

struct Item {
  char type;           // 'i' integer, 'd' real, 's' text
  std::size_t length;  // of a text target
};

struct Case {
  int line = 0;
  std::string text;  // the table line, for messages
  std::string kind;  // read, write or memwrite
  std::string layout;
  std::vector<Item> items;
  std::vector<std::string> args;  // input lines, or values
  std::optional<std::string> reason;
  std::optional<std::string> expected;  // the engine's result where Fortran differs
};

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

std::vector<Item> parse_items(const std::string& kinds) {
  std::vector<Item> items;
  for (std::size_t k = 0; k < kinds.size();) {
    Item item{kinds[k++], 0};
    while (k < kinds.size() && kinds[k] >= '0' && kinds[k] <= '9') {
      item.length = item.length * 10 + static_cast<std::size_t>(kinds[k++] - '0');
    }
    items.push_back(item);
  }
  return items;
}

std::vector<Case> load_cases() {
  std::ifstream file(kCaseTable);
  if (!file) throw std::runtime_error("cannot open " + kCaseTable);
  std::vector<Case> cases;
  std::string text;
  for (int line = 1; std::getline(file, text); ++line) {
    if (text.empty() || text[0] == '#') continue;
    std::vector<std::string> fields = split(text, '|');
    if (fields[0] == "differs") {
      if (cases.empty() || fields.size() < 3) throw std::runtime_error("stray differs line");
      cases.back().reason = fields[1];
      cases.back().expected = text.substr(fields[0].size() + fields[1].size() + 2);
      continue;
    }
    if (fields.size() < 3) throw std::runtime_error("short case line " + std::to_string(line));
    Case c{line,
           text,
           fields[0],
           fields[1],
           parse_items(fields[2]),
           std::vector<std::string>(fields.begin() + 3, fields.end()),
           {},
           {}};
    cases.push_back(std::move(c));
  }
  return cases;
}

// Runs the Fortran program once over the table: line number -> result.
std::map<int, std::string> fortran_results(int& exit_status) {
  // The oracle is not instrumented; a sanitizer runtime linked into it must
  // not judge the Fortran library's own allocations.
  const std::string command =
      "ASAN_OPTIONS=detect_leaks=0 '" + std::string(kFortranIo) + "' '" + kCaseTable + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, n);
  exit_status = pclose(pipe);
  std::map<int, std::string> results;
  for (const std::string& line : split(output, '\n')) {
    if (line.empty()) continue;
    const std::size_t bar = line.find('|');
    results[std::stoi(line.substr(0, bar))] = line.substr(bar + 1);
  }
  return results;
}

std::string unbracket(const std::string& value) {
  if (value.size() < 2 || value.front() != '[' || value.back() != ']') {
    throw std::runtime_error("a text value must stand in brackets: " + value);
  }
  return value.substr(1, value.size() - 2);
}

double to_double(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) {
    throw std::runtime_error("not a real: " + text);
  }
  return value;
}

int to_int(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) {
    throw std::runtime_error("not an integer: " + text);
  }
  return value;
}

// The shortest text that reads back as the same double (a negative zero
// keeps its sign), so that Fortran's ES25.17E3 and the engine's values
// compare exactly.
std::string shortest(double value) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

// A read result with every real rewritten by `shortest`.
std::string canonical(const Case& c, const std::string& result) {
  if (c.kind != "read" || !result.starts_with("ok|")) return result;
  std::vector<std::string> fields = split(result, '|');
  if (fields.size() != c.items.size() + 1) return result;
  std::string out = "ok";
  for (std::size_t k = 0; k < c.items.size(); ++k) {
    out += '|';
    out += c.items[k].type == 'd' ? shortest(to_double(fields[k + 1])) : fields[k + 1];
  }
  return out;
}

class Lines : public LineSource {
 public:
  explicit Lines(const std::vector<std::string>& lines) : lines_(lines) {}
  bool next(std::string_view& line) override {
    if (next_ == lines_.size()) return false;
    line = lines_[next_++];
    return true;
  }

 private:
  const std::vector<std::string>& lines_;
  std::size_t next_ = 0;
};

std::string engine_read(const Case& c) {
  const std::size_t n = c.items.size();
  std::vector<int> ints(n, -999);
  std::vector<double> reals(n, -999.0);
  std::vector<std::string> texts(n);
  std::vector<Target> targets;
  for (std::size_t k = 0; k < n; ++k) {
    switch (c.items[k].type) {
      case 'i':
        targets.emplace_back(&ints[k]);
        break;
      case 'd':
        targets.emplace_back(&reals[k]);
        break;
      default:
        texts[k].assign(c.items[k].length, '?');
        targets.emplace_back(&texts[k]);
    }
  }
  Lines source(c.args);
  const ReadStatus status = parse(Layout(c.layout), source, targets);
  if (status == ReadStatus::error) return "error";
  if (status == ReadStatus::end) return "end";
  std::string out = "ok";
  for (std::size_t k = 0; k < n; ++k) {
    out += '|';
    switch (c.items[k].type) {
      case 'i':
        out += std::to_string(ints[k]);
        break;
      case 'd':
        out += shortest(reals[k]);
        break;
      default:
        out += '[' + texts[k] + ']';
    }
  }
  return out;
}

// The case's values; `texts` keeps the characters the text values view.
std::vector<Value> values_of(const Case& c, std::size_t first, std::vector<std::string>& texts) {
  if (c.args.size() - first != c.items.size()) throw std::runtime_error("values do not match");
  texts.reserve(c.items.size());
  std::vector<Value> values;
  for (std::size_t k = 0; k < c.items.size(); ++k) {
    const std::string& arg = c.args[first + k];
    switch (c.items[k].type) {
      case 'i':
        values.emplace_back(to_int(arg));
        break;
      case 'd':
        values.emplace_back(to_double(arg));
        break;
      default:
        values.emplace_back(std::string_view(texts.emplace_back(unbracket(arg))));
    }
  }
  return values;
}

std::string engine_write(const Case& c) {
  std::vector<std::string> texts;
  const std::vector<Value> values = values_of(c, 0, texts);
  std::string out;
  render(Layout(c.layout), values, out);
  out.pop_back();  // the last line's end
  std::string result;
  for (const std::string& line : split(out, '\n')) {
    result += (result.empty() ? "[" : "|[") + line + ']';
  }
  return result;
}

std::string engine_memwrite(const Case& c) {
  std::vector<std::string> texts;
  const std::vector<Value> v = values_of(c, 1, texts);
  std::string text = unbracket(c.args.at(0));
  const Layout layout(c.layout);
  switch (v.size()) {
    case 1:
      write_text(text, layout, {v[0]});
      break;
    case 2:
      write_text(text, layout, {v[0], v[1]});
      break;
    case 3:
      write_text(text, layout, {v[0], v[1], v[2]});
      break;
    default:
      throw std::runtime_error("memwrite takes one to three values");
  }
  return '[' + text + ']';
}

std::string engine_result(const Case& c) {
  try {
    if (c.kind == "read") return engine_read(c);
    if (c.kind == "write") return engine_write(c);
    if (c.kind == "memwrite") return engine_memwrite(c);
    return "unknown case kind " + c.kind;
  } catch (const std::exception& e) {
    return std::string("exception: ") + e.what();
  }
}

TEST(LayoutFortran, EngineAgreesWithTheFortranRuntime) {
  if (kFortranIo == nullptr) {
    GTEST_SKIP() << "no Fortran compiler was found when the tests were configured; "
                    "the layout engine is not compared with a Fortran runtime";
  }
  const std::vector<Case> cases = load_cases();
  int exit_status = 0;
  const std::map<int, std::string> fortran = fortran_results(exit_status);
  ASSERT_EQ(exit_status, 0) << kFortranIo << " failed";
  ASSERT_EQ(fortran.size(), cases.size()) << "the Fortran program answered only some cases";

  int differing = 0;
  for (const Case& c : cases) {
    const auto found = fortran.find(c.line);
    ASSERT_NE(found, fortran.end()) << "cases.txt:" << c.line << " has no Fortran result";
    const std::string gfortran = canonical(c, found->second);
    const std::string engine = engine_result(c);
    const std::string where = "cases.txt:" + std::to_string(c.line) + ": " + c.text;
    if (!c.expected) {
      EXPECT_EQ(engine, gfortran) << where << "\n  Fortran: " << gfortran
                                  << "\n  engine:  " << engine;
      continue;
    }
    ++differing;
    const std::string want = canonical(c, *c.expected);
    EXPECT_EQ(engine, want) << where << "\n  expected (" << *c.reason << "): " << want
                            << "\n  engine:   " << engine;
    EXPECT_NE(gfortran, want) << where << "\n  marked as differing (" << *c.reason
                              << ") but the Fortran runtime now agrees: " << gfortran;
  }
  std::printf("%zu cases, %d of them where the engine's rules part from Fortran\n", cases.size(),
              differing);
}

}  // namespace
}  // namespace korvan
