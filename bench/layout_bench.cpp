// The layout engine on the lines of a batch run, parse excluded.
#include <benchmark/benchmark.h>

#include <string>

#include "layout/layout.h"

namespace {

using korvan::Layout;
using korvan::Target;
using korvan::Value;

const std::string kPositionRecord =
    "      *80*017 STATION SEVENTEEN              34200000000N118300000000W012355B  4 ";

void BM_ReadPosition(benchmark::State& state) {
  // Being static, the layout is parsed on the first call only, ahead of the timed loop; later
  // calls with other iteration counts reuse it. The first angle takes columns 45 to 55, 1X passes
  // 56, the second takes 57 to 68 and A1 takes 69.
  static const Layout layout("(T45,I2,I2,F7.5,1X,I3,I2,F7.5,T69,A1)");
  int latdeg = 0, latmin = 0, londeg = 0, lonmin = 0;
  double latsec = 0, lonsec = 0;
  char direction = ' ';
  for (auto _ : state) {
    auto status =
        korvan::read_text(kPositionRecord, layout,
                          {&latdeg, &latmin, &latsec, &londeg, &lonmin, &lonsec, &direction});
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(lonsec);
  }
}
BENCHMARK(BM_ReadPosition);

void BM_WriteFirstZoneLine(benchmark::State& state) {
  static const Layout layout(
      "(1X,A30,T34,I2,1X,I2,1X,F8.5,T49,I3.3,1X,I2.2,1X,F8.5,T67,F11.3,T79,F11.3,T91,A4,T96,A1,"
      "I1,1X,I2,1X,F5.2,T108,F10.8,T119,A7,T127,A6)");
  const std::string name = "STATION SEVENTEEN             ";
  std::string out;
  for (auto _ : state) {
    out.clear();
    // One value per data descriptor, in layout order and of the matching kind, hence 0.0 and not 0
    // for an F field. A text Value holds a string_view, so name must outlive the array. F11.3
    // rounds 592551.8337 to 592551.834.
    const Value values[] = {name, 34,          20,           0.0,       118,     30,
                            0.0,  592551.8337, 1953991.3759, "CA 5",    "-",     0,
                            17,   6.021,       0.99994854,   " 123.55", "-28.50"};
    korvan::render(layout, values, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_WriteFirstZoneLine);

void BM_WriteContinuationLine(benchmark::State& state) {
  // Repeats the first zone line's edits from T67 to T108; change both together or their columns no
  // longer line up.
  static const Layout layout("(T67,F11.3,T79,F11.3,T91,A4,T96,A1,I1,1X,I2,1X,F5.2,T108,F10.8)");
  std::string out;
  for (auto _ : state) {
    out.clear();
    const Value values[] = {745188.577, 1945291.697, "CA 5", "-", 0, 20, 40.50, 1.00006175};
    korvan::render(layout, values, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_WriteContinuationLine);

void BM_ReadGrid(benchmark::State& state) {
  // The record has no decimal points, so Fw.d places them: 0657257865 under F10.3 is 657257.865.
  static const Layout layout("(T45,F10.3,T55,F11.3,T66,I4)");
  const std::string record =
      "      *81*  0 STATION 0                     0657257865021006474080404        ";
  double north = 0, east = 0;
  int zone = 0;
  for (auto _ : state) {
    auto status = korvan::read_text(record, layout, {&north, &east, &zone});
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(east);
  }
}
BENCHMARK(BM_ReadGrid);

}  // namespace
