"""The Python module as a user sees it: its numbers against the korvan
program's printed digits and against PROJ, its arguments, its errors and its
threads."""

import math

import numpy as np
import pandas as pd
import pyproj
import pytest

import korvan
from conftest import points_in, run_csv

# The command line's CSV decimals: metres, feet, degrees, scale factors.
METRE_DECIMALS = 3
FOOT_DECIMALS = 4
ANGLE_DECIMALS = 9
SCALE_DECIMALS = 8


def printed(value, decimals):
    """A value as the command line prints it; -0 prints as 0."""
    text = f"{value:.{decimals}f}"
    return text[1:] if text.startswith("-") and not text.strip("-0.") else text


def printed_column(values, decimals):
    return [printed(v, decimals) for v in values]


def unsigned_zero(text):
    return text[1:] if text.startswith("-") and not text.strip("-0.") else text


def test_every_zone_forward_and_inverse_print_the_command_lines_digits(program, zones):
    for zone in zones:
        code = zone["code"]
        lat, lon = points_in(zone)
        grid = korvan.forward(lat, lon, code)
        rows = run_csv(program, ["forward", "-z", code],
                       [f"{a!r} {o!r}\n" for a, o in zip(lat, lon)])
        for name, column, decimals in [("northing", grid.north, METRE_DECIMALS),
                                       ("easting", grid.east, METRE_DECIMALS),
                                       ("convergence", grid.convergence, ANGLE_DECIMALS),
                                       ("scale", grid.scale, SCALE_DECIMALS)]:
            assert printed_column(column, decimals) == [unsigned_zero(r[name]) for r in rows], \
                f"zone {code} forward {name}"
        geo = korvan.inverse(grid.north, grid.east, code)
        rows = run_csv(program, ["inverse", "-z", code],
                       [f"{n!r} {e!r}\n" for n, e in zip(grid.north, grid.east)])
        for name, column, decimals in [("latitude", geo.lat, ANGLE_DECIMALS),
                                       ("longitude", geo.lon, ANGLE_DECIMALS),
                                       ("convergence", geo.convergence, ANGLE_DECIMALS),
                                       ("scale", geo.scale, SCALE_DECIMALS)]:
            assert printed_column(column, decimals) == [unsigned_zero(r[name]) for r in rows], \
                f"zone {code} inverse {name}"


# The tolerances of the program's PROJ oracle: the grid's print resolution,
# a hundredth of an arc second, and the scale factor's printed digits.
MM = 0.001
CONVERGENCE_DEGREES = 0.01 / 3600
SCALE = 1e-8


def test_every_zone_agrees_with_proj_within_print_resolution(zones):
    for zone in zones:
        if zone["epsg_m"] is None:
            continue
        lat, lon = points_in(zone)
        grid = korvan.forward(lat, lon, zone["code"])
        to_grid = pyproj.Transformer.from_crs("EPSG:4269", f"EPSG:{zone['epsg_m']}",
                                              always_xy=True)
        east, north = to_grid.transform(lon, lat)
        assert np.max(np.abs(grid.north - north)) <= MM, zone["code"]
        assert np.max(np.abs(grid.east - east)) <= MM, zone["code"]
        factors = pyproj.Proj(f"EPSG:{zone['epsg_m']}").get_factors(lon, lat)
        assert np.allclose(grid.scale, factors.meridional_scale, rtol=0, atol=SCALE), zone["code"]
        assert np.allclose(grid.convergence, factors.meridian_convergence,
                           rtol=0, atol=CONVERGENCE_DEGREES), zone["code"]


# An EPSG code and the zone and unit it names.
EPSG_UNITS = [("EPSG:2229", "0405", "us-ft"), ("EPSG:26945", "0405", "m"),
              ("EPSG:2256", "2500", "ft"), ("EPSG:2223", "0202", "ft")]


@pytest.mark.parametrize("epsg,code,unit", EPSG_UNITS)
def test_epsg_codes_set_the_unit_as_on_the_command_line(program, zones, epsg, code, unit):
    zone = next(z for z in zones if z["code"] == code)
    lat, lon = points_in(zone)
    by_epsg = korvan.forward(lat, lon, epsg)
    by_unit = korvan.forward(lat, lon, code, units=unit)
    np.testing.assert_array_equal(by_epsg.north, by_unit.north)
    np.testing.assert_array_equal(by_epsg.east, by_unit.east)
    decimals = METRE_DECIMALS if unit == "m" else FOOT_DECIMALS
    rows = run_csv(program, ["forward", "-z", epsg], [f"{a!r} {o!r}\n" for a, o in zip(lat, lon)])
    assert printed_column(by_epsg.north, decimals) == [r["northing"] for r in rows]
    east, north = pyproj.Transformer.from_crs("EPSG:4269", epsg, always_xy=True).transform(lon, lat)
    metres = {"m": 1.0, "us-ft": 1200 / 3937, "ft": 0.3048}[unit]
    assert np.max(np.abs(by_epsg.north - north)) * metres <= MM
    assert np.max(np.abs(by_epsg.east - east)) * metres <= MM
    back = korvan.inverse(by_epsg.north, by_epsg.east, epsg)
    assert np.max(np.abs(back.lat - lat)) < 1e-9 and np.max(np.abs(back.lon - lon)) < 1e-9


def test_units_differing_from_the_epsg_codes_are_refused():
    with pytest.raises(ValueError, match="differs from the unit of the EPSG code"):
        korvan.forward(34.0, -118.0, "EPSG:2229", units="m")
    with pytest.raises(ValueError, match="unknown unit 'yd'"):
        korvan.forward(34.0, -118.0, "0405", units="yd")


def test_heights_give_the_command_lines_factors(program):
    lat, lon, h = [34.1, 34.5], [-118.3, -117.0], [100.0, 2500.0]
    grid = korvan.forward(lat, lon, "0405", height=h)
    rows = run_csv(program, ["forward", "-z", "0405"],
                   [f"{a} {o} {z}\n" for a, o, z in zip(lat, lon, h)])
    assert printed_column(grid.elevation_factor, SCALE_DECIMALS) == \
        [r["elevation_factor"] for r in rows]
    assert printed_column(grid.combined_factor, SCALE_DECIMALS) == \
        [r["combined_factor"] for r in rows]
    geo = korvan.inverse(grid.north, grid.east, "0405", height=h)
    np.testing.assert_allclose(geo.elevation_factor, grid.elevation_factor, rtol=0, atol=1e-12)


def test_arguments_of_every_form_give_the_arrays_numbers():
    lat = np.linspace(33.6, 34.7, 12)
    lon = np.linspace(-119.0, -116.5, 12)
    want = korvan.forward(lat, lon, "0405")
    wide = np.zeros((12, 2))
    wide[:, 0], wide[:, 1] = lat, lon
    forms = {
        "lists": (lat.tolist(), lon.tolist()),
        "non-contiguous": (wide[:, 0], wide[:, 1]),
        "pandas": (pd.Series(lat), pd.Series(lon)),
        "reversed views": (lat[::-1][::-1], lon[::-1][::-1]),
    }
    for form, (a, o) in forms.items():
        got = korvan.forward(a, o, 405)
        for name in want._fields:
            np.testing.assert_array_equal(getattr(got, name), getattr(want, name), err_msg=form)
    shaped = korvan.forward(lat.reshape(3, 4), lon.reshape(3, 4), "405")
    assert shaped.north.shape == (3, 4)
    np.testing.assert_array_equal(shaped.north.ravel(), want.north)


def test_float32_input_is_converted_as_its_float64_values():
    lat = np.linspace(33.6, 34.7, 5, dtype=np.float32)
    lon = np.linspace(-119.0, -116.5, 5, dtype=np.float32)
    got = korvan.forward(lat, lon, "0405")
    want = korvan.forward(lat.astype(np.float64), lon.astype(np.float64), "0405")
    np.testing.assert_array_equal(got.north, want.north)
    assert got.north.dtype == np.float64


def test_scalars_give_floats():
    grid = korvan.forward(34.1, -118.3, "0405")
    assert isinstance(grid, korvan.Grid)
    assert all(isinstance(v, float) for v in grid)
    assert korvan.forward(34.1, -118.3, np.int64(405)) == grid
    assert korvan.forward(np.float64(34.1), np.float32(-118.3), "0405").north == \
        korvan.forward(34.1, float(np.float32(-118.3)), "0405").north
    array = korvan.forward([34.1], [-118.3], "0405")
    assert grid.north == array.north[0]
    geo = korvan.inverse(grid.north, grid.east, "0405", height=10.0)
    assert isinstance(geo, korvan.PositionWithHeight) and isinstance(geo.lat, float)
    assert abs(geo.lat - 34.1) < 1e-9


# Points the command line refuses, each with the reason it gives.
BAD_POINTS = [
    ((95.0, -118.0), "latitude beyond 90 degrees"),
    ((34.0, -190.0), "longitude beyond 180 degrees"),
    ((90.0, -118.0), "no grid point in zone 0405: the scale factor is zero or infinite"),
    ((-90.0, -118.0), "the result is not finite in zone 0405"),
]


def test_the_points_the_command_line_refuses_are_refused_with_its_reason(program):
    lines = [f"{a} {o}\n" for (a, o), _ in BAD_POINTS]
    rows = run_csv(program, ["forward", "-z", "0405"], lines)
    for ((lat, lon), reason), row in zip(BAD_POINTS, rows):
        assert row["error"] == reason
        points = [34.0, lat, 34.1], [-118.0, lon, -118.1]
        with pytest.raises(ValueError) as raised:
            korvan.forward(*points, "0405")
        assert str(raised.value) == f"point 1: {reason}"


def test_errors_nan_fills_the_bad_rows_and_converts_the_rest():
    lat = [34.0, 95.0, math.nan, 34.1]
    lon = [-118.0, -118.0, -118.0, -118.1]
    grid = korvan.forward(lat, lon, "0405", errors="nan", height=[0, 0, 0, 0])
    for column in grid:
        assert np.isnan(column[1:3]).all() and not np.isnan(column[[0, 3]]).any()
    np.testing.assert_array_equal(grid.north[[0, 3]], korvan.forward(lat[::3], lon[::3], "0405").north)
    with pytest.raises(ValueError, match="^point 1: latitude beyond 90 degrees$"):
        korvan.forward(lat[:3], lon[:3], "0405", height=[0, 0, 0], errors="raise")
    with pytest.raises(ValueError, match="^point 1: the latitude or longitude is not finite$"):
        korvan.forward([34.0, math.nan], [-118.0, -118.0], "0405")
    geo = korvan.inverse([math.inf, 566596.788], [1972317.506, 1972317.506], "0405", errors="nan")
    assert math.isnan(geo.lat[0]) and abs(geo.lat[1] - 34.1) < 1e-8


# Zones refused, with the command line's message.
BAD_ZONES = [("9999", "unknown zone code 9999"), (9999, "unknown zone code 9999"),
             ("EPSG:4326", "EPSG:4326 is not a NAD 83 state plane zone"),
             ("0404,0405", "at most 1 zone"), ("CA5", "not a zone code: 'CA5'"),
             (["0405", "9998"], "unknown zone code 9998"),
             (np.array([405, 9998]), "unknown zone code 9998"),
             (np.array([405, -1]), "not a zone code: '-1'")]


@pytest.mark.parametrize("zone,message", BAD_ZONES)
def test_unknown_zones_raise_with_the_code(zone, message):
    with pytest.raises(ValueError, match=message):
        korvan.forward([34.0, 34.1], [-118.0, -118.1], zone)


def test_bad_arguments_are_named():
    with pytest.raises(ValueError, match="lon has 3 values where the other arguments have 2"):
        korvan.forward([34.0, 34.1], [-118.0, -118.1, -118.2], "0405")
    with pytest.raises(ValueError, match='errors is "raise" or "nan"'):
        korvan.forward(34.0, -118.0, "0405", errors="ignore")
    with pytest.raises(ValueError, match="threads must be at least 1"):
        korvan.forward(34.0, -118.0, "0405", threads=0)


def test_auto_and_zone_at_give_the_command_lines_legal_zone(program):
    # Los Angeles, Phoenix, Denver, Anchorage, Honolulu, and the Atlantic.
    lat = [34.05, 33.45, 39.74, 61.22, 21.31, 40.0]
    lon = [-118.24, -112.07, -104.99, -149.90, -157.86, -30.0]
    codes = korvan.zone_at(lat, lon)
    for a, o, code in zip(lat, lon, codes):
        done = __import__("subprocess").run([program, "zones", "--at", str(a), str(o)],
                                            capture_output=True, text=True, check=False)
        want = int(done.stdout.split()[0]) if done.returncode == 0 else 0
        assert code == want, (a, o)
    assert korvan.zone_at(40.0, -30.0) is None and korvan.zone_at(34.05, -118.24) == 405
    grid = korvan.forward(lat[:5], lon[:5], "auto")
    each = korvan.forward(lat[:5], lon[:5], codes[:5])
    np.testing.assert_array_equal(grid.north, each.north)
    with pytest.raises(ValueError, match="point 5: no zone holds the point"):
        korvan.forward(lat, lon, "auto")


def test_a_zone_per_point_converts_each_point_in_its_zone():
    lat = np.array([34.1, 37.5, 34.2, 37.6])
    lon = np.array([-118.3, -121.0, -118.2, -121.1])
    zones = np.array([405, 403, 405, 403])
    for given in (zones, zones.astype(np.uint16), ["0405", "0403", 405, "403"], pd.Series(zones)):
        grid = korvan.forward(lat, lon, given)
        for code in (405, 403):
            alone = korvan.forward(lat[zones == code], lon[zones == code], code)
            np.testing.assert_array_equal(grid.north[zones == code], alone.north)
        geo = korvan.inverse(grid.north, grid.east, given)
        np.testing.assert_allclose(geo.lat, lat, rtol=0, atol=1e-9)


def test_threads_give_the_arrays_of_one_thread():
    rng = np.random.default_rng(25)
    n = 200_003
    lat = rng.uniform(33.5, 34.8, n)
    lon = rng.uniform(-119.4, -116.0, n)
    lat[[150_000, 199_999]] = 91.0
    one = korvan.forward(lat, lon, "0405", errors="nan", threads=1)
    for threads in (2, 5, 7, None):
        many = korvan.forward(lat, lon, "0405", errors="nan", threads=threads)
        for name in one._fields:
            np.testing.assert_array_equal(getattr(many, name), getattr(one, name))
    # The first bad point is named whichever thread met it.
    lat[60_000] = 92.0
    with pytest.raises(ValueError, match="^point 60000: "):
        korvan.forward(lat, lon, "0405", threads=5)
    geo_one = korvan.inverse(one.north, one.east, "0405", errors="nan", threads=1)
    geo_many = korvan.inverse(one.north, one.east, "0405", errors="nan", threads=5)
    np.testing.assert_array_equal(geo_one.lat, geo_many.lat)


def test_zones_is_the_command_lines_table(program):
    import subprocess
    done = subprocess.run([program, "zones", "--csv"], capture_output=True, text=True, check=True)
    rows = done.stdout.splitlines()[1:]
    table = [z for z in korvan.zones() if z["south"] is not None]
    assert [r.split(",")[0] for r in rows] == [z["code"] for z in table]
    frame = pd.DataFrame(korvan.zones())
    la = frame[frame.code == "0405"].iloc[0]
    assert (la.label, la.projection, la.epsg_m, la.epsg_us_ft) == ("CA 5", "lambert", 26945, 2229)


def test_help_shows_the_docstrings():
    assert korvan.forward.__doc__.startswith("forward(lat, lon, zone, *, units=None")
    assert "errors" in korvan.inverse.__doc__ and "legal zone" in korvan.zone_at.__doc__
