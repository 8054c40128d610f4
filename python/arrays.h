// The array conversions of the Python module: columns of numbers in, columns
// of numbers out, each point through the conversion core (zones/convert.h)
// and refused by the command line's rules, the columns split over threads.
// Nothing here knows of Python: the bindings (korvan.cpp) hand in raw
// columns, with the interpreter's lock released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "cli/options.h"

namespace korvan::python {

// The zone of each point: one code for every point, a code per point
// (`codes`, zone codes the table converts in), or the legal zone of each
// point (`automatic`).
struct ZoneChoice {
  int code = 0;
  const std::int32_t* codes = nullptr;
  bool automatic = false;
};

// A column of n values, or one value for every point (stride 0).
struct Column {
  const double* values = nullptr;
  std::size_t stride = 1;
  double operator[](std::size_t i) const { return values[i * stride]; }
};

// The points of a conversion: the two coordinates (latitude and longitude in
// degrees, or northing and easting in the unit), and the ellipsoid heights in
// metres where given.
struct Points {
  Column first;
  Column second;
  std::optional<Column> height;
  std::size_t n = 0;
};

// The result columns, n values each: northing and easting in the unit (or
// latitude and longitude in degrees, longitude east positive), the
// convergence in degrees, the grid scale factor and, with heights, the
// elevation and combined factors (null without).
struct Results {
  double* first = nullptr;
  double* second = nullptr;
  double* convergence = nullptr;
  double* scale = nullptr;
  double* elevation_factor = nullptr;
  double* combined_factor = nullptr;
};

// How a conversion treats a point that gives no result: it stops at the
// first (the caller raises), or it fills the point's row with NaN and goes on.
enum class OnFault { stop, fill_nan };

// The first point that gave no result: its index and why.
struct Fault {
  std::size_t index = 0;
  std::string reason;
};

// Geodetic to grid, or grid to geodetic, over `threads` threads (fewer for
// few points). Returns the first fault by index, none where every point
// converted (with OnFault::fill_nan, always none).
std::optional<Fault> convert_forward(const Points& points, const ZoneChoice& zones,
                                     const cli::Unit& unit, OnFault on_fault, const Results& out,
                                     int threads);
std::optional<Fault> convert_inverse(const Points& points, const ZoneChoice& zones,
                                     const cli::Unit& unit, OnFault on_fault, const Results& out,
                                     int threads);

// The legal zone of each of n points (latitude, longitude in degrees), 0
// where none holds it.
void legal_zones(const Column& lat, const Column& lon, std::size_t n, std::int32_t* codes,
                 int threads);

}  // namespace korvan::python
