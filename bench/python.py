#!/usr/bin/env python3
"""The Python module against pyproj on 1,000,000 points.

    PYTHONPATH=build/python python3 bench/python.py [--points N] [--rounds R]

One Lambert zone (0405, CA 5) and one transverse Mercator zone (0202, AZ C),
forward and inverse, on one thread and on the default threads, against
pyproj's Transformer.transform() on the same arrays. The rounds interleave
the contenders and the table shows the median seconds of each and its ratio
to pyproj's; korvan also gives the convergence and scale factor, pyproj
northing and easting only.
"""

import argparse
import statistics
import time

import numpy as np
import pyproj

import korvan

# Each zone with its metre EPSG CRS and a box inside its area (degrees).
ZONES = [
    ("0405", "lambert", "EPSG:26945", (33.5, 34.8), (-119.4, -116.0)),
    ("0202", "transverse mercator", "EPSG:26949", (31.5, 36.5), (-113.3, -110.5)),
]


def seconds(run):
    start = time.perf_counter()
    run()
    return time.perf_counter() - start


def contenders(code, epsg, lat, lon, north, east):
    to_grid = pyproj.Transformer.from_crs("EPSG:4269", epsg, always_xy=True)
    to_geo = pyproj.Transformer.from_crs(epsg, "EPSG:4269", always_xy=True)
    return {
        "forward": [
            ("pyproj transform", lambda: to_grid.transform(lon, lat)),
            ("korvan 1 thread", lambda: korvan.forward(lat, lon, code, threads=1)),
            ("korvan default threads", lambda: korvan.forward(lat, lon, code)),
        ],
        "inverse": [
            ("pyproj transform", lambda: to_geo.transform(east, north)),
            ("korvan 1 thread", lambda: korvan.inverse(north, east, code, threads=1)),
            ("korvan default threads", lambda: korvan.inverse(north, east, code)),
        ],
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--points", type=int, default=1_000_000)
    parser.add_argument("--rounds", type=int, default=15)
    args = parser.parse_args()
    rng = np.random.default_rng(83)
    print(f"{args.points} points, {args.rounds} interleaved rounds, median seconds")
    print(f"{'zone':26} {'direction':9} {'contender':24} {'seconds':>9} {'/ pyproj':>9}")
    for code, kind, epsg, (south, north_edge), (west, east_edge) in ZONES:
        lat = rng.uniform(south, north_edge, args.points)
        lon = rng.uniform(west, east_edge, args.points)
        grid = korvan.forward(lat, lon, code)
        runs = contenders(code, epsg, lat, lon, grid.north, grid.east)
        for direction, entries in runs.items():
            times = {name: [] for name, _ in entries}
            for _ in range(args.rounds):
                for name, run in entries:
                    times[name].append(seconds(run))
            base = statistics.median(times[entries[0][0]])
            for name, _ in entries:
                median = statistics.median(times[name])
                print(f"{code + ' ' + kind:26} {direction:9} {name:24} {median:9.4f} "
                      f"{median / base:9.3f}")


if __name__ == "__main__":
    main()
