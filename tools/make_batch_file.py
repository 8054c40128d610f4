#!/usr/bin/env python3
"""Writes large field-record files for timing the batch runs.

  make_batch_file.py [--stations N] [--out DIR] [--seed S]

Writes, in DIR (default: the current folder):
  forward.dat   N *80* records spread over the area of zone CA 4 (0404), with
                elevations and elevation codes, and an *84* record for every
                tenth station
  inverse.dat   N *81* records over the same area, zone 0404, with *84* records
  latlon.txt    the forward points as "latitude longitude" lines (degrees,
                longitude negative west) for cs2cs
  grid.txt      the inverse points as "easting northing" lines for cs2cs
"""
import argparse
import os
import random

CODES = "BLRTEPVM "


def put(record, column, text):
    record[column - 1:column - 1 + len(text)] = text


def station_fields(record, i, rng):
    put(record, 11, "%3d" % (i % 1000))
    put(record, 15, ("STATION %d" % i).ljust(30))
    put(record, 70, "%06d" % rng.randrange(0, 300000))
    put(record, 76, rng.choice(CODES))


def forward_record(i, lat, lon, rng):
    record = [" "] * 80
    put(record, 7, "*80*")
    station_fields(record, i, rng)
    for column, value, width in ((45, lat, 2), (57, lon, 3)):
        degrees = int(value)
        minutes = int((value - degrees) * 60)
        s5 = int(round(((value - degrees) * 60 - minutes) * 60 * 100000))
        if s5 >= 6000000:
            s5 = 5999999
        put(record, column, "%0*d%02d%07d" % (width, degrees, minutes, s5))
    put(record, 56, "N")
    put(record, 69, "W")
    return "".join(record)


def inverse_record(i, east, north, rng):
    record = [" "] * 80
    put(record, 7, "*81*")
    station_fields(record, i, rng)
    put(record, 45, "%010d" % round(east * 1000))
    put(record, 55, "%011d" % round(north * 1000))
    put(record, 66, "0404")
    return "".join(record)


def geoid_record(i, rng):
    record = [" "] * 80
    put(record, 7, "*84*")
    put(record, 11, "%3d" % (i % 1000))
    put(record, 72, "%5d" % rng.randrange(-400, -200))
    return "".join(record)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--stations", type=int, default=1_000_000)
    parser.add_argument("--out", default=".")
    parser.add_argument("--seed", type=int, default=1983)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    os.makedirs(args.out, exist_ok=True)
    path = lambda name: os.path.join(args.out, name)
    with open(path("forward.dat"), "w") as forward, open(path("latlon.txt"), "w") as latlon, \
            open(path("inverse.dat"), "w") as inverse, open(path("grid.txt"), "w") as grid:
        for i in range(args.stations):
            lat = rng.uniform(35.4, 37.4)
            lon = rng.uniform(117.8, 120.3)
            east = rng.uniform(1_800_000.0, 2_200_000.0)
            north = rng.uniform(510_000.0, 730_000.0)
            forward.write(forward_record(i, lat, lon, rng) + "\n")
            inverse.write(inverse_record(i, east, north, rng) + "\n")
            latlon.write("%.9f %.9f\n" % (lat, -lon))
            grid.write("%.3f %.3f\n" % (east, north))
            if i % 10 == 0:
                forward.write(geoid_record(i, rng) + "\n")
                inverse.write(geoid_record(i, rng) + "\n")


if __name__ == "__main__":
    main()
