// One whole station as a batch run takes it: the record read once, then
// driver, set-up, projection, formatter and listing line.
#include <benchmark/benchmark.h>

#include <ostream>
#include <streambuf>
#include <string>

#include "io/channels.h"
#include "projections/constants.h"
#include "records/field_records.h"
#include "records/geoid.h"
#include "report/drivers.h"
#include "report/report.h"
#include "zones/zone_table.h"

namespace {

// A stream that takes every character and keeps none.
class NullBuffer : public std::streambuf {
 protected:
  // No put area is set, so single characters arrive here. not_eof keeps the result from reading as
  // a failure, which would set badbit on the stream.
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  // Reporting all n characters as taken keeps the stream good.
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// buffer is declared before sink, which points to it, and so also outlives it.
struct Listing {
  NullBuffer buffer;
  std::ostream sink{&buffer};
  Listing() {
    korvan::setconst();
    korvan::tblspc();
    korvan::empty_geoid_table();
    korvan::bind(korvan::kListing, nullptr, &sink);
    korvan::bind(korvan::kRecords, nullptr, &sink);
  }
  // Runs before the members are destroyed, so neither channel is left pointing at a dead stream.
  ~Listing() {
    korvan::bind(korvan::kListing, nullptr, nullptr);
    korvan::bind(korvan::kRecords, nullptr, nullptr);
  }
};

void BM_ForwardStation(benchmark::State& state) {
  Listing listing;
  const std::string record =
      "      *80*017 STATION SEVENTEEN             34200000000N118300000000W012355B    ";
  const korvan::ZoneCodes icode{static_cast<int>(state.range(0)), 0, 0};
  korvan::GeodeticStation station;
  for (auto _ : state) {
    // Starts each round from the same line count, whatever the previous station left there.
    korvan::files_block.to_write("a new page").lines = 0;
    if (korvan::read_geodetic_station(record, station) != korvan::ReadStatus::ok) {
      // After SkipWithError the loop must be left explicitly; returning also lets listing unbind
      // its channels.
      return state.SkipWithError("the station record cannot be read");
    }
    korvan::drgppc(record, station, icode, 1, 0);
  }
}
// Zone codes are written without their leading zero, since 0101 would be an octal literal, 65.
BENCHMARK(BM_ForwardStation)->Arg(404)->Arg(101)->Arg(5001);

void BM_InverseStation(benchmark::State& state) {
  Listing listing;
  const std::string input =
      "      *81*017 STATION SEVENTEEN             195399137605925518340405012355B    ";
  const korvan::ZoneCodes icode{static_cast<int>(state.range(0)), 0, 0};
  korvan::GridStation station;
  std::string record;
  for (auto _ : state) {
    korvan::files_block.to_write("a new page").lines = 0;
    // record is not const here, so it is restored each round in case a call alters it; the copy is
    // part of the timing.
    record = input;
    if (korvan::read_grid_station(record, station) != korvan::ReadStatus::ok) {
      return state.SkipWithError("the station record cannot be read");
    }
    korvan::drpcgp(record, station, icode, 1, 1);
  }
}
BENCHMARK(BM_InverseStation)->Arg(405)->Arg(101)->Arg(5001);

}  // namespace
