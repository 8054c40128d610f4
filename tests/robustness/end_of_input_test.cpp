// End of keyboard input after every prefix of a complete script of each
// dialogue and batch run: the program must end in an orderly way, with the
// files written so far kept. The prefixes are generated from the complete
// scripts: every whole number of answers, and every answer cut in half
// without its line end.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "robustness/hostile.h"

namespace korvan::testing {
namespace {

enum class Kind { listing, records, printout };

struct Output {
  std::string name;
  Kind kind;
};

// From `after` answers on, output `file` must hold `text`: what was written
// for a station stays written, whatever comes after.
struct Milestone {
  std::size_t after;
  std::string file;
  std::string text;
};

struct Script {
  std::string name;
  std::vector<std::string> answers;
  std::map<std::string, std::string> inputs;  // read, never changed
  std::map<std::string, std::string> old;     // exist before the run and may be written over
  std::vector<Output> outputs;
  std::vector<Milestone> milestones;
  bool printer_file = false;  // the printer is the file PRN.OUT of the folder
};

std::string keyboard(const Script& s, std::size_t answers, std::string_view cut_line = {}) {
  std::string text;
  for (std::size_t i = 0; i < answers; ++i) (text += s.answers[i]) += '\n';
  return text += cut_line;
}

std::optional<std::string> content(const Folder& f, const std::string& name) {
  if (!f.has(name)) return std::nullopt;
  return f.read(name);
}

struct Run {
  ProcessResult result;
  std::map<std::string, std::optional<std::string>> files;
};

Run run(const Script& s, const std::string& keys) {
  Folder f;
  for (const auto& [name, text] : s.inputs) f.make(name, text);
  for (const auto& [name, text] : s.old) {
    f.make(name, text);
    f.may_change(name);
  }
  ProcessOptions options;
  if (s.printer_file)
    options.environment.push_back({"KORVAN_PRINTER", (f.dir() / "PRN.OUT").string()});
  Run r{run_korvan(keys, options), {}};
  EXPECT_TRUE(ended_in_order(r.result)) << s.name << " on keyboard:\n" << keys;
  EXPECT_TRUE(f.unchanged()) << s.name << " on keyboard:\n" << keys;
  for (const Output& o : s.outputs) {
    r.files[o.name] = content(f, o.name);
    if (!r.files[o.name]) continue;
    const std::string& text = *r.files[o.name];
    if (s.old.contains(o.name) && text == s.old.at(o.name)) continue;
    EXPECT_TRUE(o.kind == Kind::listing    ? listing_well_formed(text)
                : o.kind == Kind::printout ? printout_well_formed(text)
                                           : records_well_formed(text))
        << s.name << ": " << o.name << " on keyboard:\n"
        << keys;
  }
  return r;
}

bool starts(const std::string& text, const std::string& head) {
  return text.starts_with(head);
}

void check_every_prefix(const Script& s) {
  const Run full = run(s, keyboard(s, s.answers.size()));
  for (const Output& o : s.outputs)
    ASSERT_TRUE(full.files.at(o.name)) << s.name << ": no " << o.name;
  std::map<std::string, std::optional<std::string>> before;
  for (std::size_t k = 0; k <= s.answers.size(); ++k) {
    const Run cut = run(s, keyboard(s, k));
    for (const Output& o : s.outputs) {
      const std::optional<std::string>& now = cut.files.at(o.name);
      const bool is_old = s.old.contains(o.name) && now == s.old.at(o.name);
      if (!now || is_old) continue;
      // What a shorter script wrote, a longer one wrote too, and the whole script more.
      EXPECT_TRUE(starts(*full.files.at(o.name), *now))
          << s.name << ": " << o.name << " after " << k
          << " answers is no beginning of the whole run's";
      const std::optional<std::string>& was = before[o.name];
      const bool was_old = was && s.old.contains(o.name) && was == s.old.at(o.name);
      if (was && !was_old) {
        EXPECT_TRUE(starts(*now, *was))
            << s.name << ": " << o.name << " lost lines after " << k << " answers";
      }
      before[o.name] = now;
    }
    for (const Milestone& m : s.milestones) {
      if (k < m.after) continue;
      const std::optional<std::string>& now = cut.files.at(m.file);
      EXPECT_TRUE(now && now->find(m.text) != std::string::npos)
          << s.name << ": after " << k << " answers " << m.file << " lacks " << m.text;
    }
    if (k < s.answers.size() && s.answers[k].size() >= 2) {  // the next answer cut in half
      const std::string& next = s.answers[k];
      run(s, keyboard(s, k, std::string_view(next).substr(0, next.size() / 2)));
    }
  }
}

const std::string kOldListing = [] {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "OLD LISTING LINE THAT MUST NOT SURVIVE\n";
  return text;
}();

// A complete script of each dialogue and batch run.
const Script kScripts[] = {
    {"forward dialogue",
     {"1", "Y", "Y", "OUT.LST", "Y", "STATION ONE", "34 20 00.00000", "118 30 00.00000", "W",
      "0405,0404", "Y", "STATION TWO", "45 30 15.12345", "096 30 15.5", "E", "5001 2702 3101", "N",
      "N"},
     {},
     {{"OUT.LST", kOldListing}},
     {{"OUT.LST", Kind::listing}},
     {{10, "OUT.LST", "STATION ONE"}, {16, "OUT.LST", "STATION TWO"}}},
    {"inverse dialogue",
     {"2", "Y", "Y", "PC.LST", "Y", "PC.DAT", "POINT ONE", "600000.0", "1950000.0", "0405", "Y",
      "POINT TWO", "1234567123", "600000000", "0404,5001,2702", "N", "N"},
     {},
     {},
     {{"PC.LST", Kind::listing}, {"PC.DAT", Kind::records}},
     {{10, "PC.LST", "POINT ONE"},
      {10, "PC.DAT", "POINT ONE"},
      {15, "PC.LST", "POINT TWO"},
      {15, "PC.DAT", "POINT TWO"}}},
    {"batch forward run",
     {"1", "N", "MISSING.DAT", "Y", "IN.DAT", "GP.LST", "0404,0405", "1", "G-12345", "N"},
     {{"IN.DAT", lines({kHeight1, kStation1, kStation2, kOther, kStation3})}},
     {},
     {{"GP.LST", Kind::listing}},
     {{9, "GP.LST", "EXPLANATION OF DATA"}, {9, "GP.LST", "THIRD STATION"}}},
    {"batch inverse run",
     {"2", "N", "IN.DAT", "OUT.DAT", "Y", "Y", "PC.LST", "2", "GPS-1234", "N"},
     {{"IN.DAT", lines({kStation1, kGrid1, kNoZone, kGrid2, kHeight11, kGrid3})}},
     {{"OUT.DAT", kOldListing}},
     {{"OUT.DAT", Kind::records}, {"PC.LST", Kind::listing}},
     {{9, "OUT.DAT", "NEVADA C"}, {9, "PC.LST", "NEVADA C"}}},
    {"listing printer",
     {"3", "LIST.TXT", "Y", "3", "LIST.TXT", "N"},
     {{"LIST.TXT", "1\n0 FIRST PAGE\n LINE\n1\n SECOND PAGE\n"}},
     {},
     {{"PRN.OUT", Kind::printout}},
     {{2, "PRN.OUT", "0 FIRST PAGE"}},
     true},
};

// The script's name in the test's: "batch forward run" gives BatchForwardRun.
std::string test_name(const ::testing::TestParamInfo<Script>& info) {
  std::string name;
  bool word_start = true;
  for (const char c : info.param.name) {
    if (c == ' ') {
      word_start = true;
    } else {
      name += word_start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      word_start = false;
    }
  }
  return name;
}

// A script in a failure: its name.
void PrintTo(const Script& s, std::ostream* out) {
  *out << s.name;
}

class EndOfInput : public ::testing::TestWithParam<Script> {};

TEST_P(EndOfInput, AfterEveryAnswer) {
  check_every_prefix(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Scripts, EndOfInput, ::testing::ValuesIn(kScripts), test_name);

}  // namespace
}  // namespace korvan::testing
