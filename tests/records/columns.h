// Expected lines built as data, column by column.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/channels.h"
#include "projections/constants.h"
#include "records/field_records.h"
#include "records/geoid.h"
#include "report/formgp.h"
#include "report/report.h"
#include "support/blocks.h"
#include "support/texts.h"
#include "zones/zone_table.h"

namespace korvan::testing {

using Fields = std::initializer_list<std::pair<int, std::string_view>>;

// `line` with each text written from the column given (columns from 1),
// blank-padded up to it.
inline void place(std::string& line, Fields fields) {
  for (const auto& [column, text] : fields) {
    const auto start = static_cast<std::size_t>(column - 1);
    if (line.size() < start + text.size()) line.resize(start + text.size(), ' ');
    line.replace(start, text.size(), text);
  }
}

// A line with each text starting in the column given (columns from 1); the
// columns between are blank and the line ends after its last text.
inline std::string at(Fields fields) {
  std::string line;
  place(line, fields);
  return line;
}

inline std::string lines(std::initializer_list<std::string> each) {
  std::string text;
  for (const auto& line : each) text += line + "\n";
  return text;
}

inline std::string read_data(const std::string& name) {
  std::ifstream in(std::filesystem::path(KORVAN_TEST_DATA) / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An 80-column record from (column, text) fields.
inline std::string record(Fields fields) {
  std::string text = at(fields);
  text.resize(80, ' ');
  return text;
}

// A listing's page header for project `project`: the listing kind's title
// (iprint 1 preliminary, 2 final, else none), the agency, the `program`
// line, the datum, and the column headings over their units, of which
// `coordinates` are the listing's own and the station name and the columns
// from the zone on are those of every listing.
inline std::string page_header(int iprint, std::string_view project, Fields program,
                               Fields coordinates, Fields units) {
  const std::string title = "FOR " + std::string(project);
  std::vector<std::string> want{"1", "", "", "", "", ""};
  if (iprint == 1) {
    want = {"1", at({{50, "PRELIMINARY COORDINATE LISTING "}}), at({{59, title}}), "", ""};
  } else if (iprint == 2) {
    want = {"1", at({{54, "FINAL COORDINATE LISTING "}}), at({{60, title}}), "", ""};
  }
  std::string headings = at(coordinates);
  place(headings, {{3, "STATION NAME"},
                   {91, "ZONE"},
                   {96, "CONVERGENCE"},
                   {109, "SCALE"},
                   {120, "ELEV"},
                   {128, "GEOID"}});
  std::string under = at(units);
  place(under, {{97, "D"}, {100, "M"}, {104, "S"}, {109, "FACTOR"}, {120, "(M)"}, {128, "HT(M)"}});
  for (std::string line : {at({{54, "VARNEMOOR"}}), at(program), at({{61, "1983 DATUM"}}),
                           std::string(), headings, under, std::string(), std::string()}) {
    want.push_back(line);
  }
  std::string text;
  for (const auto& line : want) text += line + "\n";
  return text;
}

// Each listing line as one letter: H a page header, F a first-zone line (of
// the station `name`, from column `name_column`), C a continuation line (its
// first text past column `continued_from`).
inline std::string line_kinds(const std::vector<std::string>& all, int name_column,
                              std::string_view name, std::size_t continued_from) {
  std::string shape;
  const auto name_at = static_cast<std::size_t>(name_column - 1);
  for (const std::string& line : all) {
    if (line == "1") shape += 'H';
    if (line.size() == 132 && line.compare(name_at, name.size(), name) == 0) shape += 'F';
    if (line.size() == 117 && line.find_first_not_of(' ') >= continued_from) shape += 'C';
  }
  return shape;
}

// The screen, the listing file and the record file bound to strings, the
// constants and the zone table set, every block the formatters share reset.
class ChannelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_shared_blocks();
    setconst();
    tblspc();
    bind(kScreen, nullptr, &screen);
    bind(kListing, nullptr, &listing);
    bind(kRecords, nullptr, &records);
  }
  void TearDown() override {
    bind(kScreen, nullptr, nullptr);
    bind(kListing, nullptr, nullptr);
    bind(kRecords, nullptr, nullptr);
    bind(kInput, nullptr, nullptr);
    reset_shared_blocks();
  }
  std::vector<std::string> listing_lines() const { return lines_of(listing.str()); }

  // A batch run's first steps on the fixture `name` under tests/records/data:
  // the input bound to it, the listing kind and project number set, the first
  // page `header` written and every *84* record in the geoid table; the input
  // is then rewound for the stations.
  void start_fixture_run(const std::string& name, int iprint, const std::string& title,
                         void (*header)()) {
    fixture.open(std::string(KORVAN_TEST_DATA) + "/records/data/" + name);
    ASSERT_TRUE(fixture.is_open()) << name;
    bind(kInput, &fixture, nullptr);
    report_block.to_write("setting the listing kind").iprint = iprint;
    report_block.to_write("setting the listing kind").title = title;
    claim();
    header();
    std::string r;
    while (read_record(kInput, r)) {
      if (has_code(r, "*84*")) add_geoid(r);
    }
    rewind(kInput);
  }

  std::ifstream fixture;
  std::ostringstream screen;
  std::ostringstream listing;
  std::ostringstream records;
};

}  // namespace korvan::testing
