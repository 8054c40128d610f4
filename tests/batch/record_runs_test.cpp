// Batch runs on several threads: files of many runs of records (page breaks,
// geoid heights before and after their stations, improper zones, unreadable
// fields with their screen messages, a faulty record far into the file) must
// give the screen, the listing and the record file of one thread converting
// record after record, byte for byte, whatever the number of threads.
#include "batch/record_runs.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/batch_common.h"
#include "batch/batch_fixture.h"
#include "io/channels.h"
#include "projections/constants.h"
#include "records/geoid.h"
#include "report/report.h"
#include "support/compiler_bugs.h"
#include "zones/zone_table.h"

namespace korvan {
namespace {

using testing::count_of;
using testing::read_file;
using testing::run_program;
using testing::Scratch;
using testing::write_file;
using testing::batch::same_bytes;

// An 80-column record with texts at the given columns (counted from 1).
std::string record(std::initializer_list<std::pair<std::size_t, std::string>> pieces) {
  std::string text(80, ' ');
  for (const auto& [column, piece] : pieces) text.replace(column - 1, piece.size(), piece);
  return text;
}

// value with leading zeros to `width` digits.
std::string number(long value, std::size_t width) {
  const std::string digits = std::to_string(value);
  return std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
}

// Station i of a forward file: positions over CA 4 and 5, elevation codes in
// turn, every 7th serial number unreadable and every 11th elevation.
std::string forward_station(int i) {
  const std::string serial = i % 7 == 3 ? "X1 " : number(i % 1000, 3);
  const std::string elevation = i % 11 == 5 ? "12.A45" : number(10000 + i * 37 % 90000, 6);
  KORVAN_GCC_BUG_105329_BEGIN
  return record(
      {{7, "*80*"},
       {11, serial},
       {15, "STATION " + std::to_string(i)},
       {45, "3" + std::to_string(5 + i % 3) + number(i % 60, 2) + number(i * 7919 % 6000000, 7)},
       {56, "N"},
       {57, "11" + std::to_string(7 + i % 3) + number(i * 13 % 60, 2) +
                number(i * 104729 % 6000000, 7)},
       {69, "W"},
       {70, elevation},
       {76, std::string(1, "BLRTEPVMX"[i % 9])}});
  KORVAN_GCC_BUG_105329_END
}

std::string geoid(const std::string& serial, int tenths) {
  return record({{7, "*84*"}, {11, serial}, {72, number(tenths, 5)}});
}
std::string geoid(int serial, int tenths) {
  return geoid(number(serial, 3), tenths);
}

// Station i of an inverse file: grid points in CA 4, every 13th in zone 9999
// (improper) and every 17th in 5300 (no constants).
std::string inverse_station(int i) {
  const std::string zone = i % 13 == 6 ? "9999" : i % 17 == 8 ? "5300" : "0404";
  return record({{7, "*81*"},
                 {11, number(i % 1000, 3)},
                 {15, "GRID " + std::to_string(i)},
                 {45, number(1900000000 + i * 7919 % 200000000, 10)},
                 {55, number(500000000 + i * 104729 % 100000000, 11)},
                 {66, zone},
                 {70, number(i * 31 % 10000, 4) + number(i % 100, 2)},
                 {76, std::string(1, "BLRTEPVM"[i % 8])}});
}

// A file of `count` stations with geoid records among them (every 7th with
// an unreadable serial number), a record of another kind now and then, and a
// faulty record at `faulty` (none if 0).
std::string batch_file(int count, int faulty, std::string (*station)(int)) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    if (i == faulty) text += record({{7, station(i).substr(6, 4)}, {45, "3X"}}) + "\n";
    text += station(i) + "\n";
    if (i % 35 == 10)
      text += geoid("4X ", -300 + i % 700) + "\n";
    else if (i % 5 == 0)
      text += geoid(i % 1000, -300 + i % 700) + "\n";
    if (i % 97 == 0) text += record({{7, "*82*"}, {15, "NOT A STATION"}}) + "\n";
  }
  return text;
}

struct Outputs {
  std::string screen, listing, records;
};

Outputs run_with_threads(const char* threads, const std::string& keys) {
  ::setenv("KORVAN_THREADS", threads, 1);
  Outputs out;
  out.screen = run_program(keys);
  ::unsetenv("KORVAN_THREADS");
  out.listing = read_file("RUN.LIS");
  out.records = read_file("RUN.OUT");
  std::remove("RUN.LIS");
  std::remove("RUN.OUT");
  return out;
}

// The outputs of the run on one thread, which must also be those on 2, 3 and 8.
Outputs same_with_any_threads(const std::string& input, const std::string& keys) {
  Scratch scratch;
  write_file("IN.DAT", input);
  const Outputs one = run_with_threads("1", keys);
  EXPECT_GT(one.listing.size(), 100000u);  // many pages of stations
  for (const char* threads : {"2", "3", "8"}) {
    SCOPED_TRACE(std::string("threads ") + threads);
    const Outputs many = run_with_threads(threads, keys);
    EXPECT_TRUE(same_bytes(one.screen, many.screen));
    EXPECT_TRUE(same_bytes(one.listing, many.listing));
    EXPECT_TRUE(same_bytes(one.records, many.records));
  }
  return one;
}

const std::string kForwardKeys = "1\nN\nIN.DAT\nRUN.LIS\n0404,9999,0405\n1\nRUNS\nN\n";
const std::string kInverseKeys = "2\nN\nIN.DAT\nRUN.OUT\nY\nRUN.LIS\n2\nRUNS\nN\n";

TEST(BatchRecordRuns, ForwardFileOfManyRuns) {
  const Outputs out = same_with_any_threads(batch_file(3000, 0, forward_station), kForwardKeys);
  EXPECT_EQ(count_of(out.screen, " IMPROPER STATE ZONE CODE-9999\n"), 3000u);
  // Stations: every 7th from the 3rd. The geoid records left out, told in
  // the first pass before any station: one after every 35th station from the 10th.
  const std::string ignored = " SERIAL NUMBER CANNOT BE READ, RECORD IGNORED:       *84*4X  ";
  EXPECT_EQ(count_of(out.screen, " SERIAL NUMBER"), 429u + 86u);
  EXPECT_EQ(count_of(out.screen, ignored), 86u);
  EXPECT_LT(out.screen.rfind(ignored), out.screen.find(" IMPROPER STATE ZONE CODE"));
  // The first page, and one more after every 50 stations: the further zone of
  // each 50th station opens it.
  EXPECT_EQ(count_of(out.listing, "GP TO PC PROGRAM"), 1u + 3000u / 50);
  EXPECT_NE(out.listing.find(" STATION 3000 "), std::string::npos);
}

TEST(BatchRecordRuns, ForwardFaultyRecordFarIntoTheFileStopsTheRunThere) {
  const Outputs out = same_with_any_threads(batch_file(3000, 2222, forward_station), kForwardKeys);
  EXPECT_NE(out.listing.find(" STATION 2221 "), std::string::npos);
  EXPECT_EQ(out.listing.find(" STATION 2222 "), std::string::npos);
}

TEST(BatchRecordRuns, InverseFileOfManyRuns) {
  same_with_any_threads(batch_file(3000, 0, inverse_station), kInverseKeys);
}

TEST(BatchRecordRuns, InverseFaultyRecordFarIntoTheFileStopsTheRunThere) {
  const Outputs out = same_with_any_threads(batch_file(3000, 1500, inverse_station), kInverseKeys);
  // The record file and the listing end with the station before the faulty record.
  for (const std::string* file : {&out.records, &out.listing}) {
    EXPECT_NE(file->find("GRID 1499 "), std::string::npos);
    EXPECT_EQ(file->find("GRID 1500 "), std::string::npos);
  }
  EXPECT_EQ(out.records.rfind("*80*"), out.records.rfind("GRID 1499 ") - 8);
}

// The count asked, and the default: for the batch runs the processors this
// process may use, for the command line's filters and the module at most
// kMostThreadsByDefault of them.
TEST(BatchRecordRuns, ThreadSetting) {
  cpu_set_t allowed;
  ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  const int processors = CPU_COUNT(&allowed);
  const std::pair<int (*)(), int> readers[]{
      {batch_threads, std::min(processors, 64)},
      {conversion_threads, std::min(processors, kMostThreadsByDefault)},
  };
  const std::pair<const char*, int> cases[]{{"1", 1}, {"3", 3}, {"64", 64}};
  for (const auto& [reader, by_default] : readers) {
    for (const auto& [setting, want] : cases) {
      ::setenv("KORVAN_THREADS", setting, 1);
      EXPECT_EQ(reader(), want) << setting;
    }
    for (const char* unusable : {"0", "65", "-2", "four", "4x", ""}) {
      ::setenv("KORVAN_THREADS", unusable, 1);
      EXPECT_EQ(reader(), by_default) << unusable;
    }
    ::unsetenv("KORVAN_THREADS");
    EXPECT_EQ(reader(), by_default);
  }
}

// Converts the records of IN.DAT with `convert` on `threads` threads.
void convert_file(const char* threads, const RecordConversion& convert) {
  ::setenv("KORVAN_THREADS", threads, 1);
  ASSERT_TRUE(open(kInput, "IN.DAT", OpenStatus::old));
  RunTally tally;
  convert_records([&convert] { return convert; }, "*80*", tally);
  close(kInput);
  ::unsetenv("KORVAN_THREADS");
}

// What a conversion thread may not do, asked for while it converts a record:
// the program stops at once, naming the operation, in every build.
TEST(BatchThreadContract, OperationThatCannotBeDeferredStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Scratch scratch;
  write_file("IN.DAT", batch_file(600, 0, forward_station));
  static const Layout kNumber("(I3)");
  const std::pair<const char*, std::function<void()>> cases[]{
      {"reading a line",
       [] {
         std::string_view line;
         read_line(kInput, line);
       }},
      {"a formatted read",
       [] {
         int n = 0;
         read(kInput, kNumber, {&n});
       }},
      {"opening a file", [] { open(kListing, "OTHER.LIS", OpenStatus::unknown); }},
      {"closing a channel", [] { close(kInput); }},
      {"binding a channel", [] { bind(kScreen, nullptr, nullptr); }},
      {"adding to the geoid table", [] { add_geoid(geoid(7, 123)); }},
      {"loading the zone table", [] { tblspc(); }},
      // The blocks that every thread reads were written with no guard.
      {"setting the ellipsoid constants", [] { setconst(); }},
      {"starting a batch run",
       [] {
         run_batgp({404, 0, 0});
       }},
      {"setting the listing kind",
       [] { report_block.to_write("setting the listing kind").iprint = 1; }},
  };
  for (const auto& [operation, make] : cases) {
    const auto convert = [&make = make](std::string_view record, bool) {
      if (record.find("STATION 300 ") != std::string::npos) make();
      return true;
    };
    EXPECT_DEATH(convert_file("2", convert),
                 std::string("internal error: ") + operation + " on a thread that converts records")
        << operation;
  }
}

// A write of lines already made is deferred like every other write, so the
// screen is that of one thread whatever the number.
TEST(BatchThreadContract, LinesWrittenOnAConversionThreadComeInFileOrder) {
  Scratch scratch;
  write_file("IN.DAT", batch_file(2000, 0, forward_station));
  std::string screens[2];
  const char* threads[]{"1", "3"};
  for (int i = 0; i < 2; ++i) {
    std::ostringstream screen;
    bind(kScreen, nullptr, &screen);
    convert_file(threads[i], [](std::string_view record, bool) {
      write_lines(kScreen, std::string(record.substr(14, 20)) + "\n");
      return true;
    });
    bind(kScreen, nullptr, nullptr);
    screens[i] = screen.str();
  }
  EXPECT_EQ(count_of(screens[0], "\n"), 2000u + 2000u / 5 + 2000u / 97);
  EXPECT_TRUE(same_bytes(screens[0], screens[1]));
}

}  // namespace
}  // namespace korvan
