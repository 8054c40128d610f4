"""Shared pieces of the module's tests: the korvan program the build made,
and points inside each zone's area of use."""

import os
import subprocess

import numpy as np
import pytest

import korvan


@pytest.fixture(scope="session")
def program():
    path = os.environ.get("KORVAN_BINARY")
    if not path or not os.access(path, os.X_OK):
        pytest.fail("KORVAN_BINARY names no korvan program (ctest sets it)")
    return path


def run_csv(program, args, lines):
    """The program's CSV rows (dicts) for input lines, one row per line."""
    done = subprocess.run([program, *args, "--csv"], input="".join(lines), capture_output=True,
                          text=True, check=False)
    rows = done.stdout.splitlines()
    header = rows[0].split(",")
    return [dict(zip(header, row.split(","))) for row in rows[1:]]


def points_in(zone, per_side=3):
    """A per_side x per_side grid inside the zone's area of use (its box
    pulled in by a tenth at each edge), degrees."""
    lat = np.linspace(zone["south"], zone["north"], per_side + 2)[1:-1]
    west, east = zone["west"], zone["east"]
    if west > east:  # a box across the 180th meridian
        east += 360.0
    lon = np.linspace(west, east, per_side + 2)[1:-1]
    lon = np.where(lon > 180.0, lon - 360.0, lon)
    lat, lon = np.meshgrid(lat, lon)
    return np.round(lat.ravel(), 6), np.round(lon.ravel(), 6)


@pytest.fixture(scope="session")
def zones():
    return [z for z in korvan.zones() if z["south"] is not None]
