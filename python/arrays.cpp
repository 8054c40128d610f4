#include "arrays.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "cli/angles_in.h"
#include "cli/geojson.h"
#include "cli/numbers_out.h"
#include "cli/text.h"
#include "cli/zone_choice.h"
#include "projections/geodesy.h"
#include "zones/convert.h"

namespace korvan::python {

namespace {

// The input limits of the command line's points.
using cli::kHeightLimit;
using cli::kLatitudeLimit;
using cli::kLongitudeLimit;

// Fewer points than this on a thread cost more to start it than it saves.
constexpr std::size_t kLeastPointsPerThread = 1 << 14;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Why one point gave no result, as the command line says it: a fault of the
// input, a result that is not finite, or a result that is no point; with the
// zone it was converted in (0 for an input fault).
enum class FaultKind { none, input, not_finite, no_point };

struct PointFault {
  FaultKind kind = FaultKind::none;
  const char* detail = nullptr;
  int zone = 0;
};

std::string describe(const PointFault& f, bool forward) {
  const std::string zone = cli::four_digits(f.zone);
  switch (f.kind) {
    case FaultKind::not_finite:
      return std::string("the result is not finite in zone ") + zone;
    case FaultKind::no_point:
      return std::string(forward ? "no grid point in zone " : "no position in zone ") + zone +
             ": " + f.detail;
    case FaultKind::input:
    case FaultKind::none:
      break;
  }
  return f.detail;
}

// The elevation factor of a point's height, none without heights.
std::optional<double> factor_of_height(const Points& in, std::size_t i, double phi) {
  if (!in.height) return std::nullopt;
  return elevation_factor(phi, (*in.height)[i]);
}

const char* height_fault(const Points& in, std::size_t i) {
  if (!in.height) return nullptr;
  const double h = (*in.height)[i];
  if (!std::isfinite(h)) return "the height is not finite";
  if (!(std::fabs(h) <= kHeightLimit)) return "the height is beyond 100 km";
  return nullptr;
}

const char* position_input_fault(double lat, double lon) {
  if (!std::isfinite(lat) || !std::isfinite(lon)) return "the latitude or longitude is not finite";
  if (!(std::fabs(lat) <= kLatitudeLimit)) return "latitude beyond 90 degrees";
  if (!(std::fabs(lon) <= kLongitudeLimit)) return "longitude beyond 180 degrees";
  return nullptr;
}

void write_row(const Results& out, std::size_t i, double first, double second, double gamma,
               double k, std::optional<double> ef) {
  out.first[i] = first;
  out.second[i] = second;
  out.convergence[i] = degrees(gamma);
  out.scale[i] = k;
  if (out.elevation_factor) {
    out.elevation_factor[i] = *ef;
    out.combined_factor[i] = k * *ef;
  }
}

void write_nan_row(const Results& out, std::size_t i) {
  for (double* column : {out.first, out.second, out.convergence, out.scale, out.elevation_factor,
                         out.combined_factor}) {
    if (column) column[i] = kNaN;
  }
}

// One point forward in a zone whose kind the caller chose: the command
// line's checks in its order, then the row.
template <class Zone>
PointFault forward_point(const Zone& zone, int code, const Points& in, std::size_t i, double metres,
                         int decimals, const Results& out) {
  const double lat = in.first[i];
  const double lon = in.second[i];
  const GridPoint g = forward_degrees(zone, lat, lon);
  const std::optional<double> ef = factor_of_height(in, i, phi_of_degrees(lat));
  if (!finite(g) || (ef && !std::isfinite(*ef))) return {FaultKind::not_finite, nullptr, code};
  if (const char* fault = factor_fault(g.gamma, g.k)) return {FaultKind::no_point, fault, code};
  // x / 1 is x: metres skip the two divisions and give the same numbers.
  const double north = metres == 1.0 ? g.north : g.north / metres;
  const double east = metres == 1.0 ? g.east : g.east / metres;
  if (!cli::printable(north, decimals) || !cli::printable(east, decimals) ||
      !cli::factors_printable(g.k, ef)) {
    return {FaultKind::no_point, "a value too large to print", code};
  }
  write_row(out, i, north, east, g.gamma, g.k, ef);
  return {};
}

template <class Zone>
PointFault inverse_point(const Zone& zone, int code, const Points& in, std::size_t i, double metres,
                         const Results& out) {
  const GeoDegrees p = inverse_degrees(zone, in.first[i] * metres, in.second[i] * metres);
  const std::optional<double> ef = factor_of_height(in, i, p.phi);
  if (!finite(p) || (ef && !std::isfinite(*ef))) return {FaultKind::not_finite, nullptr, code};
  if (const char* fault = position_fault(p)) return {FaultKind::no_point, fault, code};
  if (!cli::factors_printable(p.k, ef))
    return {FaultKind::no_point, "a value too large to print", code};
  write_row(out, i, p.lat, p.lon, p.gamma, p.k, ef);
  return {};
}

// The zone code of point i: the one code, the point's code, or its legal
// zone (0 where none holds it).
int code_of_point(const ZoneChoice& zones, const Points& in, std::size_t i) {
  if (zones.codes) return zones.codes[i];
  if (!zones.automatic) return zones.code;
  return cli::zone_of_point(in.first[i], in.second[i]).value_or(0);
}

// A conversion of points [begin, end): `convert(i)` converts one point and
// says why it failed. Stops at the first fault or fills its row with NaN.
template <class Convert>
std::optional<Fault> convert_range(std::size_t begin, std::size_t end, OnFault on_fault,
                                   const Results& out, bool forward, Convert convert) {
  for (std::size_t i = begin; i < end; ++i) {
    const PointFault fault = convert(i);
    if (fault.kind == FaultKind::none) continue;
    if (on_fault == OnFault::stop) return Fault{i, describe(fault, forward)};
    write_nan_row(out, i);
  }
  return std::nullopt;
}

// Why a point's input values give no result, as the command line reads
// them: out of the branch of every good point.
template <bool Forward>
[[gnu::cold]] PointFault input_fault_of(const Points& in, std::size_t i) {
  if constexpr (Forward) {
    if (const char* fault = position_input_fault(in.first[i], in.second[i])) {
      return {FaultKind::input, fault, 0};
    }
  } else if (!std::isfinite(in.first[i]) || !std::isfinite(in.second[i])) {
    return {FaultKind::input, "the northing or easting is not finite", 0};
  }
  if (const char* fault = height_fault(in, i)) return {FaultKind::input, fault, 0};
  return {};
}

// The checks of a point's input values: one test of every limit, which NaN
// fails, and the reason only for a point that fails it.
template <bool Forward>
inline PointFault input_fault(const Points& in, std::size_t i) {
  const double first = std::fabs(in.first[i]);
  const double second = std::fabs(in.second[i]);
  const bool height = !in.height || std::fabs((*in.height)[i]) <= kHeightLimit;
  const bool good = Forward ? first <= kLatitudeLimit && second <= kLongitudeLimit
                            : first < kInfinity && second < kInfinity;
  if (good && height) return {};
  return input_fault_of<Forward>(in, i);
}

template <bool Forward, class Zone>
PointFault convert_point(const Zone& zone, int code, const Points& in, std::size_t i,
                         const cli::Unit& unit, const Results& out) {
  if (const PointFault fault = input_fault<Forward>(in, i); fault.kind != FaultKind::none) {
    return fault;
  }
  if constexpr (Forward) {
    return forward_point(zone, code, in, i, unit.metres, unit.decimals, out);
  } else {
    return inverse_point(zone, code, in, i, unit.metres, out);
  }
}

// Points [begin, end) of one zone for all, its kind chosen once so that the
// loop calls the zone's evaluator directly.
template <bool Forward>
std::optional<Fault> convert_one_zone(const ZoneChoice& zones, const Points& in,
                                      const cli::Unit& unit, OnFault on_fault, const Results& out,
                                      std::size_t begin, std::size_t end) {
  const ZoneSetup& setup = zone_setups()[find_slot(zones.code)];
  return std::visit(
      [&](const auto& zone) -> std::optional<Fault> {
        using Zone = std::decay_t<decltype(zone)>;
        if constexpr (std::is_same_v<Zone, std::monostate>) {
          return std::nullopt;  // the bindings admit only usable codes
        } else {
          return convert_range(begin, end, on_fault, out, Forward, [&](std::size_t i) {
            return convert_point<Forward>(zone, zones.code, in, i, unit, out);
          });
        }
      },
      setup);
}

// Points [begin, end), each in its own zone.
template <bool Forward>
std::optional<Fault> convert_zone_each(const ZoneChoice& zones, const Points& in,
                                       const cli::Unit& unit, OnFault on_fault, const Results& out,
                                       std::size_t begin, std::size_t end) {
  return convert_range(begin, end, on_fault, out, Forward, [&](std::size_t i) {
    if (const PointFault fault = input_fault<Forward>(in, i); fault.kind != FaultKind::none) {
      return fault;
    }
    const int code = code_of_point(zones, in, i);
    if (code == 0) return PointFault{FaultKind::input, "no zone holds the point", 0};
    const ZoneSetup& setup = zone_setups()[find_slot(code)];
    return evaluate_zone<PointFault>(setup, [&](const auto& zone) {
      return convert_point<Forward>(zone, code, in, i, unit, out);
    });
  });
}

// `run(begin, end)` over contiguous chunks of [0, n) on up to `threads`
// threads, this one taking the first; the first fault by index.
template <class Run>
std::optional<Fault> in_chunks(std::size_t n, int threads, Run run) {
  const std::size_t most = std::max<std::size_t>(1, n / kLeastPointsPerThread);
  const std::size_t count = std::min(static_cast<std::size_t>(std::max(threads, 1)), most);
  std::vector<std::optional<Fault>> faults(count);
  std::vector<std::thread> workers;
  workers.reserve(count - 1);
  const auto chunk = [n, count, &faults, &run](std::size_t c) {
    faults[c] = run(n * c / count, n * (c + 1) / count);
  };
  for (std::size_t c = 1; c < count; ++c) workers.emplace_back(chunk, c);
  chunk(0);
  for (std::thread& worker : workers) worker.join();
  // The chunks are in index order: the first fault found is the first.
  for (std::optional<Fault>& fault : faults) {
    if (fault) return std::move(fault);
  }
  return std::nullopt;
}

template <bool Forward>
std::optional<Fault> convert(const Points& in, const ZoneChoice& zones, const cli::Unit& unit,
                             OnFault on_fault, const Results& out, int threads) {
  const bool one_zone = !zones.codes && !zones.automatic;
  return in_chunks(in.n, threads, [&](std::size_t begin, std::size_t end) {
    return one_zone ? convert_one_zone<Forward>(zones, in, unit, on_fault, out, begin, end)
                    : convert_zone_each<Forward>(zones, in, unit, on_fault, out, begin, end);
  });
}

}  // namespace

std::optional<Fault> convert_forward(const Points& points, const ZoneChoice& zones,
                                     const cli::Unit& unit, OnFault on_fault, const Results& out,
                                     int threads) {
  return convert<true>(points, zones, unit, on_fault, out, threads);
}

std::optional<Fault> convert_inverse(const Points& points, const ZoneChoice& zones,
                                     const cli::Unit& unit, OnFault on_fault, const Results& out,
                                     int threads) {
  return convert<false>(points, zones, unit, on_fault, out, threads);
}

void legal_zones(const Column& lat, const Column& lon, std::size_t n, std::int32_t* codes,
                 int threads) {
  in_chunks(n, threads, [&](std::size_t begin, std::size_t end) -> std::optional<Fault> {
    for (std::size_t i = begin; i < end; ++i) {
      const bool position = !position_input_fault(lat[i], lon[i]);
      codes[i] = position ? cli::zone_of_point(lat[i], lon[i]).value_or(0) : 0;
    }
    return std::nullopt;
  });
}

}  // namespace korvan::python
