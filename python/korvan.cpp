// The Python module korvan: state plane conversions of numpy arrays (and
// scalars, lists, pandas Series) through the conversion core, with the
// command line's zone codes, units and refusals. The conversions themselves
// are arrays.cpp's; this file reads the arguments, makes the result arrays
// and raises the errors.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "arrays.h"
#include "batch/record_runs.h"
#include "cli/options.h"
#include "cli/text.h"
#include "cli/zone_choice.h"
#include "zones/convert.h"
#include "zones/zone_areas.h"

namespace py = pybind11;

namespace korvan::python {

namespace {

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
using Codes = py::array_t<std::int32_t, py::array::c_style>;

// An argument as a contiguous array of doubles: no copy for a contiguous
// float64 array, a converted copy for anything else numpy reads as numbers.
Doubles doubles(const py::handle& values, const char* name) {
  // A text is refused before numpy sees it, because the forced cast would otherwise parse a
  // numeric text such as "34.5" into a 0-d array and let it pass as a scalar.
  if (py::isinstance<py::str>(values)) {
    throw py::type_error(std::string(name) + " must be numbers, not a string");
  }
  // The c_style flag makes a strided or transposed input into a contiguous row-major copy.
  // column() depends on this, since it reads value i at offset i from the data pointer.
  auto array = Doubles::ensure(values);
  if (!array) throw py::error_already_set();
  return array;
}

// The arguments of one conversion as columns of the same length: an array of
// n values, or a scalar (0-d) for every point. `shape` is that of the
// results: of the first array argument, () where all are scalars.
struct Shaped {
  // Left empty, this makes 0-d result arrays, which hold exactly one value and so match the
  // starting n of 1.
  std::vector<py::ssize_t> shape;
  std::size_t n = 1;
  // True until the first argument with a dimension arrives. It also decides at the end whether the
  // caller gets plain numbers or arrays.
  bool scalar = true;
};

// Called once per argument, in order: the first one with a dimension fixes shape and n, later ones
// only have to match in size. Latitudes of shape (2, 3) and longitudes of shape (6,) are therefore
// paired by flattened index and give results of shape (2, 3). There is no broadcasting: an array
// of one value is not a scalar, and next to an array of five it is refused.
void take_shape(Shaped& shaped, const Doubles& array, const char* name) {
  if (array.ndim() == 0) return;
  const auto size = static_cast<std::size_t>(array.size());
  if (shaped.scalar) {
    shaped.shape.assign(array.shape(), array.shape() + array.ndim());
    shaped.n = size;
    shaped.scalar = false;
    return;
  }
  if (size != shaped.n) {
    throw py::value_error(std::string(name) + " has " + std::to_string(size) +
                          " values where the other arguments have " + std::to_string(shaped.n));
  }
}

// Stride 0 turns every index into offset 0, so a scalar serves all points without being copied n
// times. The Column holds only the raw pointer, so the array must outlive it.
Column column(const Doubles& array) {
  return Column{array.data(), array.ndim() == 0 ? std::size_t{0} : std::size_t{1}};
}

// The unit of a conversion: that of `units`, else that of an EPSG code of
// the zone, else metres.
cli::Unit unit_of(const py::object& units, const std::optional<cli::Unit>& of_zone) {
  // Without `units` the unit named by an EPSG code wins, and metres are used only when neither
  // names one.
  if (units.is_none()) return of_zone.value_or(cli::kMetre);
  const std::string name = py::cast<std::string>(units);
  const auto* found = std::find_if(std::begin(cli::kUnits), std::end(cli::kUnits),
                                   [&name](const cli::Unit& u) { return name == u.name; });
  if (found == std::end(cli::kUnits)) {
    throw py::value_error("unknown unit '" + name + "': the units are m, us-ft and ft");
  }
  // Units are compared by their length in metres. Naming the EPSG code's own unit again is
  // accepted, while a different one is refused rather than silently overriding the code.
  if (of_zone && of_zone->metres != found->metres) {
    throw py::value_error("units='" + name + "' differs from the unit of the EPSG code (" +
                          of_zone->name + ")");
  }
  return *found;
}

// One zone as the command line's -z reads it: "0405", "405", 405,
// "EPSG:2229" (which names the unit) or "auto".
cli::ZoneRequest read_zone(const py::handle& zone) {
  std::string text;
  // Integers are turned into text so that 405 and "405" go through the same reader. Python's bool
  // is a subclass of int, so it is excluded by hand; True would otherwise be read as zone 1.
  if (py::isinstance<py::str>(zone)) {
    text = py::cast<std::string>(zone);
  } else if (py::isinstance<py::int_>(zone) && !py::isinstance<py::bool_>(zone)) {
    text = std::to_string(py::cast<long long>(zone));
  } else {
    throw py::type_error(
        "a zone is a code (\"0405\" or 405), an EPSG code (\"EPSG:2229\") or "
        "\"auto\", not " +
        py::cast<std::string>(py::repr(zone)));
  }
  try {
    return cli::read_zones(text, 1);
  } catch (const cli::UsageError& e) {
    // The command line's own message is passed on as a ValueError, so a bad zone reads the same in
    // both.
    throw py::value_error(e.message);
  }
}

// The zones of a conversion: one for all points, "auto", or one per point.
struct Zones {
  // In the per-point case choice.codes points into the buffer of `codes` below. Returning the
  // struct by value is fine, as that hands on the reference to the numpy array and leaves its
  // buffer where it is, but the struct must live until the conversion ends.
  ZoneChoice choice;
  std::optional<cli::Unit> unit;  // of EPSG codes
  Codes codes;                    // the codes per point, held while they are read
};

// One unit holds for the whole conversion, so EPSG codes of different units cannot be mixed. A
// request without a unit changes nothing: in a list of "0405" and "EPSG:2229" the unit of the EPSG
// code applies to both points.
void take_unit(Zones& zones, const cli::ZoneRequest& request) {
  if (!request.unit) return;
  if (zones.unit && zones.unit->metres != request.unit->metres) {
    throw py::value_error("the EPSG codes name different units");
  }
  zones.unit = request.unit;
}

// Codes given as integers (zone codes, which name no unit), read in place:
// each distinct code is checked once, so that a column of a few zones over a
// million points checks a few.
void read_integer_codes(const py::array& values, std::int32_t* codes) {
  using Integers = py::array_t<long long, py::array::c_style | py::array::forcecast>;
  const Integers integers = Integers::ensure(values);
  if (!integers) throw py::error_already_set();
  // Indexed by zone code, with -1 for a code not read yet.
  std::vector<std::int32_t> read_code(static_cast<std::size_t>(kZoneCodes), -1);
  const long long* given = integers.data();
  for (std::size_t i = 0; i < static_cast<std::size_t>(integers.size()); ++i) {
    const long long code = given[i];
    // The range test has to come first, since the code is used as an index into read_code below.
    if (!(code >= 0 && code < kZoneCodes)) {
      codes[i] = read_zone(py::int_(code)).codes.front();  // raises: no zone code
      continue;
    }
    // A reference, so that the assignment below fills the table. The column 405, 405, 406 calls
    // read_zone twice, and a code that read_zone refuses raises at its first occurrence.
    std::int32_t& read = read_code[static_cast<std::size_t>(code)];
    if (read < 0) read = read_zone(py::int_(code)).codes.front();
    codes[i] = read;
  }
}

// Reads one code per point into an int32 array of its own, which the conversion threads later read
// without Python. The number of codes must equal shaped.n, so the shapes of the coordinates have
// to be taken before this is called. With scalar coordinates n is 1, and a list of one code is
// accepted while a list of three is refused.
Zones zones_per_point(const py::handle& zone, const Shaped& shaped) {
  const py::array values = py::array::ensure(zone);
  if (!values) throw py::error_already_set();
  if (static_cast<std::size_t>(values.size()) != shaped.n) {
    throw py::value_error("zone has " + std::to_string(values.size()) +
                          " codes where the points are " + std::to_string(shaped.n));
  }
  Zones zones;
  zones.codes = Codes(static_cast<py::ssize_t>(shaped.n));
  std::int32_t* codes = zones.codes.mutable_data();
  zones.choice.codes = codes;
  // Only signed and unsigned integer arrays take the quick path. Booleans have the kind 'b' and
  // floats 'f', so both go through the object path below, where read_zone refuses them with a
  // TypeError.
  const char kind = values.dtype().kind();
  if (kind == 'i' || kind == 'u') {
    read_integer_codes(values, codes);
    return zones;
  }
  // Texts and mixed values, one Python object each; each distinct small
  // integer is read once.
  std::vector<std::int32_t> read_code(static_cast<std::size_t>(kZoneCodes), -1);
  // ravel puts the items in row-major order, the order in which the points are numbered, and
  // tolist turns numpy's typed elements into the Python objects that the isinstance tests below
  // expect.
  const py::list items = values.attr("ravel")().attr("tolist")();
  std::size_t i = 0;
  for (const py::handle item : items) {
    const bool small_int = py::isinstance<py::int_>(item) && !py::isinstance<py::bool_>(item) &&
                           py::cast<long long>(item) >= 0 && py::cast<long long>(item) < kZoneCodes;
    // The 0 for other items is a filler: both uses of `at` as an index are guarded by small_int.
    const auto at = small_int ? static_cast<std::size_t>(py::cast<long long>(item)) : 0;
    if (!small_int || read_code[at] < 0) {
      const cli::ZoneRequest request = read_zone(item);
      // A request for "auto" is turned away before its codes are used, because the choice is
      // either automatic for all points or a code for each.
      if (request.automatic) throw py::value_error("\"auto\" is a zone for all points, not one");
      // Texts are not kept in read_code, so the unit of every EPSG text in the list is checked
      // here, repeated ones included.
      take_unit(zones, request);
      if (small_int) read_code[at] = request.codes.front();
      codes[i++] = request.codes.front();
    } else {
      codes[i++] = read_code[at];
    }
  }
  return zones;
}

// Whether a zone argument is one zone for every point: a text, an integer,
// or a numpy scalar (a 0-d array) of either.
bool one_zone(const py::handle& zone) {
  // A bool also passes this test as an int, which leads it to read_zone and its TypeError.
  if (py::isinstance<py::str>(zone) || py::isinstance<py::int_>(zone)) return true;
  // A list or tuple counts as one code per point even when it holds a single element, so the
  // results are then arrays.
  if (py::isinstance<py::list>(zone) || py::isinstance<py::tuple>(zone)) return false;
  const py::array values = py::array::ensure(zone);
  if (!values) throw py::error_already_set();
  // Anything numpy wraps as a 0-d array counts as one zone. That includes None, which read_zone
  // then refuses by its repr.
  return values.ndim() == 0;
}

// One zone as a Python text or integer: a numpy scalar's item.
py::object one_zone_value(const py::handle& zone) {
  if (py::isinstance<py::str>(zone) || py::isinstance<py::int_>(zone)) {
    return py::reinterpret_borrow<py::object>(zone);
  }
  return py::array::ensure(zone).attr("item")();
}

// Turns the zone argument into exactly one of the three forms of ZoneChoice. The conversion looks
// at `codes` first, then `automatic`, then `code`, so the forms not chosen stay at their defaults.
Zones zones_of(const py::handle& zone, const Shaped& shaped) {
  if (one_zone(zone)) {
    const cli::ZoneRequest request = read_zone(one_zone_value(zone));
    Zones zones;
    zones.unit = request.unit;
    zones.choice.automatic = request.automatic;
    if (!request.automatic) zones.choice.code = request.codes.front();
    return zones;
  }
  return zones_per_point(zone, shaped);
}

OnFault on_fault_of(const std::string& errors) {
  if (errors == "raise") return OnFault::stop;
  if (errors == "nan") return OnFault::fill_nan;
  throw py::value_error("errors is \"raise\" or \"nan\", not \"" + errors + "\"");
}

// The count is an upper limit. The conversion gives a further thread work only for every 16384
// points, so with 4 threads allowed 30000 points run on one and 40000 on two.
int threads_of(const py::object& threads) {
  if (threads.is_none()) return conversion_threads();
  const int count = py::cast<int>(threads);
  if (count < 1) throw py::value_error("threads must be at least 1");
  return count;
}

// The result, a named tuple type of the module: of arrays, or of floats
// where every argument was a scalar.
py::object make_result(const char* type, const std::vector<Doubles>& columns, bool scalar) {
  // The values are unpacked in column order into the named tuple, so the number and order of
  // columns must match the fields registered under `type` at the end of this file. The type is
  // looked up in the module by its name at run time.
  py::list values;
  for (const Doubles& c : columns) {
    if (scalar) {
      // With scalar arguments the column is a 0-d array, and its data pointer leads to its only
      // value.
      values.append(py::float_(*c.data()));
    } else {
      values.append(c);
    }
  }
  return py::module_::import("korvan").attr(type)(*values);
}

using Convert = std::optional<Fault> (*)(const Points&, const ZoneChoice&, const cli::Unit&,
                                         OnFault, const Results&, int);

// A conversion from the arguments to the named tuple: the shared part of
// forward and inverse.
py::object convert(Convert direction, const char* type, const py::object& first,
                   const py::object& second, const char* first_name, const char* second_name,
                   const py::object& zone, const py::object& units, const py::object& height,
                   const std::string& errors, const py::object& threads) {
  // The arrays a, b and h stay in scope to the end of the function because the points hold only
  // raw pointers into them. Where the argument had to be converted, this is the only reference to
  // the copy.
  const Doubles a = doubles(first, first_name);
  const Doubles b = doubles(second, second_name);
  std::optional<Doubles> h;
  if (!height.is_none()) h = doubles(height, "height");
  Shaped shaped;
  take_shape(shaped, a, first_name);
  take_shape(shaped, b, second_name);
  if (h) take_shape(shaped, *h, "height");
  // A code per point makes the results arrays even when all coordinates are scalars; they are then
  // 0-d arrays.
  const bool zone_array = !one_zone(zone);
  // The order matters here: the zones need the final n from take_shape, and the unit needs what
  // the zones' EPSG codes named.
  const Zones zones = zones_of(zone, shaped);
  const cli::Unit unit = unit_of(units, zones.unit);
  const OnFault on_fault = on_fault_of(errors);
  const int count = threads_of(threads);

  std::vector<Doubles> columns;
  // The arrays start uninitialised. A run without a fault writes each row, either with results or
  // with NaN.
  for (int c = 0; c < (h ? 6 : 4); ++c) columns.emplace_back(shaped.shape);
  Results out{columns[0].mutable_data(), columns[1].mutable_data(), columns[2].mutable_data(),
              columns[3].mutable_data()};
  // Both pointers are set together, and only when heights are given. The row writer tests only
  // elevation_factor, then writes both columns from a factor that exists only where points.height
  // is set.
  if (h) {
    out.elevation_factor = columns[4].mutable_data();
    out.combined_factor = columns[5].mutable_data();
  }
  Points points{column(a), column(b), std::nullopt, shaped.n};
  if (h) points.height = column(*h);
  std::optional<Fault> fault;
  {
    // The lock is released just for this block, in which raw pointers alone are used and no Python
    // object is touched. The fault is plain C++ data declared outside, and the block ends before
    // the code below raises or builds the result, both of which need the lock again.
    py::gil_scoped_release unlocked;
    fault = direction(points, zones.choice, unit, on_fault, out, count);
  }
  // Only errors="raise" can get here, and the partly filled columns are dropped with the
  // exception. The index counts in the flattened arrays and is the lowest one at fault, however
  // many threads ran.
  if (fault) {
    throw py::value_error("point " + std::to_string(fault->index) + ": " + fault->reason);
  }
  // The suffix picks the six-field tuple, in step with the six columns made above.
  const std::string name = std::string(type) + (h ? "WithHeight" : "");
  return make_result(name.c_str(), columns, shaped.scalar && !zone_array);
}

py::object forward(const py::object& lat, const py::object& lon, const py::object& zone,
                   const py::object& units, const py::object& height, const std::string& errors,
                   const py::object& threads) {
  return convert(convert_forward, "Grid", lat, lon, "lat", "lon", zone, units, height, errors,
                 threads);
}

py::object inverse(const py::object& north, const py::object& east, const py::object& zone,
                   const py::object& units, const py::object& height, const std::string& errors,
                   const py::object& threads) {
  return convert(convert_inverse, "Position", north, east, "north", "east", zone, units, height,
                 errors, threads);
}

py::object zone_at(const py::object& lat, const py::object& lon, const py::object& threads) {
  const Doubles a = doubles(lat, "lat");
  const Doubles b = doubles(lon, "lon");
  Shaped shaped;
  take_shape(shaped, a, "lat");
  take_shape(shaped, b, "lon");
  const int count = threads_of(threads);
  // An empty shape gives a 0-d array with room for the one code of a scalar point.
  Codes codes(shaped.shape);
  std::int32_t* out = codes.mutable_data();
  {
    py::gil_scoped_release unlocked;
    // A latitude or longitude that is not finite or out of range raises nothing here; its code is
    // 0, as for a point that no zone holds.
    legal_zones(column(a), column(b), shaped.n, out, count);
  }
  if (!shaped.scalar) return codes;
  // Arrays keep the 0 because int32 has no None; a scalar answer can say None.
  if (*out == 0) return py::none();
  return py::int_(*out);
}

py::object epsg_or_none(int epsg) {
  // Both branches are wrapped as py::object because None and an int are different C++ types, which
  // the conditional operator could not join.
  return epsg == 0 ? py::object(py::none()) : py::object(py::int_(epsg));
}

py::list zones() {
  py::list table;
  for (const int code : usable_codes()) {
    const ZoneInfo info = zone_info(code);
    // The area can be null. The row then keeps its code, label and projection, and its name, EPSG
    // codes and bounds become None.
    const ZoneArea* area = area_of(code);
    // Made anew for each zone: the list stores a reference, so one shared dict would show the last
    // zone in every row.
    py::dict row;
    row["code"] = cli::four_digits(code);
    row["label"] = info.name;
    row["name"] = area ? py::object(py::str(area->name)) : py::object(py::none());
    row["projection"] = projection_name(info.projection);
    row["epsg_m"] = epsg_or_none(area ? area->epsg_m : 0);
    row["epsg_us_ft"] = epsg_or_none(area ? area->epsg_us_ft : 0);
    row["epsg_ft"] = epsg_or_none(area ? area->epsg_ft : 0);
    // The 0.0 used without an area only gives the pair a value; the test on `area` below replaces
    // it with None. Since the test is not on the number, a true bound of 0 degrees would stay 0.0.
    for (const auto& [key, value] :
         {std::pair{"south", area ? area->south : 0.0}, std::pair{"west", area ? area->west : 0.0},
          std::pair{"north", area ? area->north : 0.0},
          std::pair{"east", area ? area->east : 0.0}}) {
      row[key] = area ? py::object(py::float_(value)) : py::object(py::none());
    }
    table.append(row);
  }
  return table;
}

}  // namespace

}  // namespace korvan::python

namespace {

// The first line stands in for the generated signature, so its argument names and defaults have to
// be kept equal to those in the m.def call for forward below. The same holds for the other
// docstrings.
constexpr const char* kForwardDoc =
    R"(forward(lat, lon, zone, *, units=None, height=None, errors="raise", threads=None)

Geodetic NAD 83 positions to state plane coordinates.

lat, lon   degrees, north and east positive (west longitudes are negative):
           floats, lists, numpy arrays of any shape, pandas Series.
zone       a zone code ("0405" or 405), an EPSG code ("EPSG:2229", which
           sets the unit), "auto" (each point's legal zone, as zone_at
           gives it), or a code per point (an array or list of codes).
units      "m", "us-ft" or "ft": the unit of north and east. Default: the
           unit of the EPSG code, else metres.
height     ellipsoid heights in metres; with them the result also has the
           elevation factor R/(R + h) and the combined factor k R/(R + h).
errors     "raise": a point that gives no grid point raises ValueError
           naming its index (in the flattened arrays) and the reason;
           "nan": its row is NaN and the other points are converted.
threads    the threads of a large conversion; default as the command
           line's (KORVAN_THREADS, else the processors allowed, at most 4).

Returns Grid(north, east, convergence, scale), or
GridWithHeight(north, east, convergence, scale, elevation_factor,
combined_factor) with heights: float64 arrays of the shape of the input,
floats where every argument is a scalar. The convergence is in degrees,
positive east of the central meridian. The values are those the korvan
command line prints, before rounding.)";

constexpr const char* kInverseDoc =
    R"(inverse(north, east, zone, *, units=None, height=None, errors="raise", threads=None)

State plane coordinates to geodetic NAD 83 positions.

north, east  northing and easting in the unit: floats, lists, numpy
             arrays of any shape, pandas Series.
zone         a zone code ("0405" or 405), an EPSG code ("EPSG:2229", which
             sets the unit), or a code per point (an array or list).
units        "m", "us-ft" or "ft". Default: the unit of the EPSG code,
             else metres.
height       ellipsoid heights in metres, for the elevation and combined
             factors.
errors       "raise" (ValueError naming the first bad index and the
             reason) or "nan" (that row NaN, the rest converted).
threads      as for forward.

Returns Position(lat, lon, convergence, scale), or PositionWithHeight(lat,
lon, convergence, scale, elevation_factor, combined_factor): latitude and
longitude in degrees, north and east positive, longitude in -180..180; the
convergence in degrees.)";

constexpr const char* kZoneAtDoc = R"(zone_at(lat, lon, *, threads=None)

The legal zone of each point (degrees, north and east positive): the zone
whose counties hold it, or, where the county table draws no lines for the
zone (Alaska's meridian zones, Hawaii's islands), the zone whose area of use
holds it. An int32 array of codes, 0 where no zone holds the point; for
scalars an int, or None.)";

constexpr const char* kZonesDoc = R"(zones()

The zone table: one dict per zone the program converts in, with its code
("0405"), label ("CA 5"), name (its area's EPSG name), projection
("lambert", "transverse-mercator" or "oblique-mercator"), the EPSG codes of
its metre, US survey foot and international foot CRSs (epsg_m, epsg_us_ft,
epsg_ft; None where EPSG has none), and its area of use (south, west, north,
east in degrees). pandas.DataFrame(korvan.zones()) makes a table of it.)";

}  // namespace

// Runs when the module is imported. The conversions are set up and the four result types
// registered here, before a caller can reach any function.
PYBIND11_MODULE(korvan, m) {
  namespace kp = korvan::python;
  // The docstrings begin with the signatures as a user writes them.
  py::options options;
  // Applies to functions defined while `options` exists, so it has to precede the m.def calls.
  // Otherwise pybind11 would put its own signature line above the handwritten one.
  options.disable_function_signatures();
  m.doc() = "State plane coordinates of NAD 83 on numpy arrays: the KORVAN conversion core.";
  m.attr("__version__") = KORVAN_VERSION;
  korvan::set_up_conversions();
  const py::object namedtuple = py::module_::import("collections").attr("namedtuple");
  // The field order here and in the three types below is the order of the result columns: the two
  // coordinates, convergence, scale and then, with heights, the elevation and combined factors.
  m.attr("Grid") = namedtuple("Grid", "north east convergence scale");
  m.attr("GridWithHeight") =
      namedtuple("GridWithHeight", "north east convergence scale elevation_factor combined_factor");
  m.attr("Position") = namedtuple("Position", "lat lon convergence scale");
  m.attr("PositionWithHeight") = namedtuple(
      "PositionWithHeight", "lat lon convergence scale elevation_factor combined_factor");
  for (const char* type : {"Grid", "GridWithHeight", "Position", "PositionWithHeight"}) {
    // namedtuple takes the module name from the Python frame that called it, and a call from C++
    // has none of its own. Setting it here lets pickle find the types as korvan.Grid and so on.
    m.attr(type).attr("__module__") = "korvan";
  }
  // Arguments after kw_only must be given by name, which keeps units, height, errors and threads
  // from being mixed up by position.
  m.def("forward", &kp::forward, kForwardDoc, py::arg("lat"), py::arg("lon"), py::arg("zone"),
        py::kw_only(), py::arg("units") = py::none(), py::arg("height") = py::none(),
        py::arg("errors") = "raise", py::arg("threads") = py::none());
  m.def("inverse", &kp::inverse, kInverseDoc, py::arg("north"), py::arg("east"), py::arg("zone"),
        py::kw_only(), py::arg("units") = py::none(), py::arg("height") = py::none(),
        py::arg("errors") = "raise", py::arg("threads") = py::none());
  m.def("zone_at", &kp::zone_at, kZoneAtDoc, py::arg("lat"), py::arg("lon"), py::kw_only(),
        py::arg("threads") = py::none());
  m.def("zones", &kp::zones, kZonesDoc);
}
