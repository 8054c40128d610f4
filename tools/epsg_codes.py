#!/usr/bin/env python3
"""Writes src/zones/epsg_codes.cpp: every EPSG projected CRS on a NAD83 realization that
is a zone of the table in metres, US survey feet or international feet, with its zone,
unit and realization.

A CRS is tied to a zone by its conversion alone, never by its name: the projection
method and every parameter, brought to degrees, metres and unity, must equal those of
the zone. A zone's own parameters are those of its NAD83 metre CRS, the one
tests/zones/data/epsg_zones.txt ties to it (see tools/epsg_zones.py). Guam, which EPSG
gives no NAD83 CRS, takes the zone's own definition: transverse Mercator, origin
13 deg 30' N, 144 deg 45' E, scale 1, false easting 100 000 m, false northing 200 000 m.

Only current CRSs count (EPSG's deprecated ones are left out, as projinfo leaves them
out), and only those whose axes are a northing and an easting in one of the three
units. The realization does not enter the conversion: a position in NAD83(2011) gives
plane coordinates in NAD83(2011).

Reads PROJ's database (proj.db) with the Python standard library; the database is
found through `projinfo --searchpaths` (Debian proj-bin), else at /usr/share/proj.
Usage: tools/epsg_codes.py [output file]   (default src/zones/epsg_codes.cpp)
       tools/epsg_codes.py --check [KORVAN]
           fails if the committed table differs, if a code of src/zones/zone_areas.cpp
           is missing, or if the rows of `KORVAN zones --epsg --csv` are not PROJ's
       tools/epsg_codes.py --report
           the count of codes of each realization, the CRSs that match no zone, and
           the deprecated ones that match a zone but are left out
"""

import csv
import io
import math
import pathlib
import re
import sqlite3
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tools"))
from epsg_zones import metre_zones  # noqa: E402

# The datums of the NAD83 realizations, by EPSG code, with the name the table gives.
REALIZATIONS = {
    6269: "NAD83",
    6152: "NAD83(HARN)",
    6759: "NAD83(NSRS2007)",
    1116: "NAD83(2011)",
    1133: "NAD83(CORS96)",
    1117: "NAD83(PA11)",
    1118: "NAD83(MA11)",
}
UNITS = {9001: "m", 9003: "us-ft", 9002: "ft"}
SEXAGESIMAL_DMS = 9110  # EPSG's angle unit written ddd.mmssss

# Parameters agree within these: 1e-9 degree is 0.1 mm on the ground; 1 mm covers
# a false easting given in feet to three decimals.
ANGLE_TOLERANCE = 1e-9
LENGTH_TOLERANCE = 1e-3
SCALE_TOLERANCE = 1e-12

TRANSVERSE_MERCATOR = 9807
GUAM = (5400, TRANSVERSE_MERCATOR, (
    (8801, "angle", 13.5), (8802, "angle", 144.75), (8805, "scale", 1.0),
    (8806, "length", 100000.0), (8807, "length", 200000.0)))


def database():
    try:
        paths = subprocess.run(["projinfo", "--searchpaths"], capture_output=True, text=True,
                               check=True).stdout.splitlines()
    except (OSError, subprocess.CalledProcessError):
        paths = []
    for path in paths + ["/usr/share/proj"]:
        if (pathlib.Path(path) / "proj.db").is_file():
            return sqlite3.connect(f"file:{pathlib.Path(path) / 'proj.db'}?mode=ro", uri=True)
    sys.exit("proj.db not found")


def dms_degrees(value):
    """Degrees of an angle written ddd.mmssss (sexagesimal DMS)."""
    sign = -1.0 if value < 0 else 1.0
    text = f"{abs(value):.10f}"
    whole, fraction = text.split(".")
    minutes, seconds = int(fraction[:2]), float(fraction[2:4] + "." + fraction[4:])
    return sign * (int(whole) + minutes / 60 + seconds / 3600)


class Units:
    """Brings a parameter to degrees, metres or unity by its unit of measure."""

    def __init__(self, db):
        self.units = {code: (kind, factor) for code, kind, factor in db.execute(
            "SELECT code, type, conv_factor FROM unit_of_measure WHERE auth_name = 'EPSG'")}

    def normal(self, value, code):
        kind, factor = self.units[code]
        if code == SEXAGESIMAL_DMS:
            return "angle", dms_degrees(value)
        if kind == "angle":
            return "angle", math.degrees(value * factor)
        return kind, value * factor


def conversion(db, units, code):
    """(method code, ((parameter code, kind, value), ...)) of an EPSG conversion."""
    columns = ", ".join(f"param{i}_code, param{i}_value, param{i}_uom_code" for i in range(1, 8))
    row = db.execute(f"SELECT method_code, {columns} FROM conversion_table "
                     "WHERE auth_name = 'EPSG' AND code = ?", (code,)).fetchone()
    params = []
    for i in range(1, len(row), 3):
        param, value, uom = row[i:i + 3]
        if param is not None:
            params.append((int(param), *units.normal(value, int(uom))))
    return int(row[0]), tuple(sorted(params))


def same(a, b):
    method_a, params_a = a
    method_b, params_b = b
    if method_a != method_b or [p[:2] for p in params_a] != [p[:2] for p in params_b]:
        return False
    tolerance = {"angle": ANGLE_TOLERANCE, "length": LENGTH_TOLERANCE, "scale": SCALE_TOLERANCE}
    return all(abs(x[2] - y[2]) <= tolerance[x[1]] for x, y in zip(params_a, params_b))


def projected_crs(db, deprecated=0):
    """(code, name, datum, conversion code, cs code) of every current (or, with
    deprecated=1, deprecated) projected CRS on a NAD83 realization."""
    marks = ",".join("?" * len(REALIZATIONS))
    return db.execute(
        "SELECT p.code, p.name, g.datum_code, p.conversion_code, p.coordinate_system_code "
        "FROM projected_crs p JOIN geodetic_crs g "
        "ON g.auth_name = p.geodetic_crs_auth_name AND g.code = p.geodetic_crs_code "
        f"WHERE p.auth_name = 'EPSG' AND p.deprecated = ? AND g.datum_auth_name = 'EPSG' "
        f"AND g.datum_code IN ({marks}) AND p.conversion_auth_name = 'EPSG' ORDER BY p.code",
        [deprecated, *REALIZATIONS]).fetchall()


def axis_unit(db, cs):
    """The unit of a northing-and-easting coordinate system, or None."""
    axes = db.execute("SELECT orientation, uom_code FROM axis WHERE coordinate_system_auth_name"
                      " = 'EPSG' AND coordinate_system_code = ?", (cs,)).fetchall()
    if sorted(a[0] for a in axes) != ["east", "north"] or len({a[1] for a in axes}) != 1:
        return None
    return UNITS.get(int(axes[0][1]))


def crs_box(db, epsg):
    """(south, west, north, east) of the extent of a projected CRS, degrees."""
    return db.execute(
        "SELECT e.south_lat, e.west_lon, e.north_lat, e.east_lon FROM usage u JOIN extent e "
        "ON e.auth_name = u.extent_auth_name AND e.code = u.extent_code "
        "WHERE u.object_table_name = 'projected_crs' AND u.object_auth_name = 'EPSG' "
        "AND u.object_code = ?", (epsg,)).fetchone()


def overlap(a, b):
    """The overlap of two boxes in square degrees; none across the 180th meridian."""
    south, west = max(a[0], b[0]), max(a[1], b[1])
    north, east = min(a[2], b[2]), min(a[3], b[3])
    return max(0.0, north - south) * max(0.0, east - west)


def zone_definitions(db, units):
    """[(zone code, conversion)] of every zone of the table that has one."""
    by_metre_crs = metre_zones()
    zones = []
    for epsg, zone in by_metre_crs.items():
        code = db.execute("SELECT conversion_code FROM projected_crs WHERE auth_name = 'EPSG' "
                          "AND code = ?", (epsg,)).fetchone()[0]
        zones.append((zone, conversion(db, units, code)))
    zone, method, params = GUAM
    zones.append((zone, (method, tuple(sorted(params)))))
    return sorted(zones)


def matches(db):
    """([(epsg, zone, unit, realization, name)], [(epsg, name, why)] unmatched)."""
    units = Units(db)
    zones = zone_definitions(db, units)
    areas = zone_area_boxes()
    rows, unmatched = [], []
    for epsg, name, datum, conv, cs in projected_crs(db):
        unit = axis_unit(db, cs)
        found = [zone for zone, definition in zones if same(conversion(db, units, conv), definition)]
        if len(found) > 1:
            # Zones of one definition (New Jersey and New York East) convert alike; the
            # CRS is the one whose area of use is most the zone's.
            box = crs_box(db, epsg)
            found.sort(key=lambda zone: -overlap(box, areas[zone]))
            if overlap(box, areas[found[0]]) == overlap(box, areas[found[1]]):
                sys.exit(f"EPSG:{epsg} ({name}) matches zones {found}")
        if not found:
            unmatched.append((epsg, name, "no zone has its method and parameters"))
        elif unit is None:
            unmatched.append((epsg, name, "its axes are not a northing and an easting in m, us-ft or ft"))
        else:
            rows.append((epsg, found[0], unit, REALIZATIONS[datum], name))
    return rows, unmatched


ZONE_AREA = re.compile(r'\{(\d+), "[^"]*", (\d+), (\d+), (\d+), ([-\d.]+), ([-\d.]+), '
                       r'([-\d.]+), ([-\d.]+)\}')


def zone_areas():
    return ZONE_AREA.findall((ROOT / "src/zones/zone_areas.cpp").read_text())


def zone_area_boxes():
    """{zone code: (south, west, north, east)} of src/zones/zone_areas.cpp."""
    return {int(row[0]): tuple(float(v) for v in row[4:]) for row in zone_areas()}


def zone_area_codes():
    """[(epsg, zone, unit)] of the codes src/zones/zone_areas.cpp gives."""
    codes = []
    for zone, m, us, ft, *_ in zone_areas():
        for epsg, unit in ((m, "m"), (us, "us-ft"), (ft, "ft")):
            if int(epsg):
                codes.append((int(epsg), int(zone), unit))
    return codes


# The short names the table's rows give the units and realizations, so that a row fits
# a line.
UNIT_NAMES = {"m": ("m", "EpsgUnit::metre"), "us-ft": ("us_ft", "EpsgUnit::us_foot"),
              "ft": ("ft", "EpsgUnit::foot")}


def realization_name(realization):
    """The name of a realization in the table: r_nsrs2007 for NAD83(NSRS2007), r_nad83
    for NAD83 itself."""
    inner = re.fullmatch(r"NAD83(?:\((\w+)\))?", realization).group(1)
    return "r_" + (inner or "nad83").lower()


def table(rows):
    lines = [
        "// The EPSG projected CRSs on a NAD83 realization that are zones of the table,",
        "// matched by their method and parameters in PROJ's EPSG database.",
        "// Written by tools/epsg_codes.py; do not edit by hand.",
        '#include "zones/epsg_codes.h"',
        "",
        "namespace korvan {",
        "",
        "namespace {",
        "",
    ]
    lines += [f"constexpr EpsgUnit {short} = {full};" for short, full in UNIT_NAMES.values()]
    lines += [f'constexpr const char* {realization_name(r)} = "{r}";' for r in REALIZATIONS.values()]
    lines += ["", "constexpr EpsgCode kCodes[]{"]
    for epsg, zone, unit, realization, name in rows:
        lines.append(f'    {{{epsg}, {zone}, {UNIT_NAMES[unit][0]}, {realization_name(realization)}, "{name}"}},')
    lines += ["};", "", "}  // namespace", "", "const std::span<const EpsgCode> epsg_codes(kCodes);",
              "", "}  // namespace korvan", ""]
    return "\n".join(lines)


def listed(korvan):
    """The rows of `korvan zones --epsg --csv`, as the table's rows."""
    out = subprocess.run([korvan, "zones", "--epsg", "--csv"], capture_output=True, text=True,
                         check=True).stdout
    records = list(csv.reader(io.StringIO(out)))
    if records[0] != ["epsg", "zone", "unit", "realization", "name"]:
        sys.exit(f"korvan zones --epsg --csv has the header {records[0]}")
    return [(int(epsg), int(zone), unit, realization, name)
            for epsg, zone, unit, realization, name in records[1:]]


def check(rows, committed, korvan):
    if committed.read_text() != table(rows):
        sys.exit(f"{committed} differs from what PROJ's EPSG database gives; run tools/epsg_codes.py")
    found = {(epsg, zone, unit) for epsg, zone, unit, _, _ in rows}
    missing = [c for c in zone_area_codes() if c not in found]
    if missing:
        sys.exit(f"codes of src/zones/zone_areas.cpp the EPSG table lacks: {missing}")
    if korvan:
        shown = listed(korvan)
        if shown != rows:
            wrong = next(pair for pair in zip(shown + [None] * len(rows), rows) if pair[0] != pair[1])
            sys.exit(f"korvan zones --epsg differs from PROJ: it lists {wrong[0]}, PROJ gives {wrong[1]}")
    print(f"{committed}: {len(rows)} EPSG codes agree with PROJ"
          + (", and so does korvan zones --epsg" if korvan else ""))


def deprecated_zones(db):
    """(epsg, name, zone, unit) of the deprecated CRSs whose conversion is a zone's; most
    were deprecated for an axis unit that is not their conversion's."""
    units = Units(db)
    zones = zone_definitions(db, units)
    found = []
    for epsg, name, _, conv, cs in projected_crs(db, deprecated=1):
        match = [zone for zone, definition in zones if same(conversion(db, units, conv), definition)]
        if match:
            found.append((epsg, name, match[0], axis_unit(db, cs)))
    return found


def report(db, rows, unmatched):
    for realization in REALIZATIONS.values():
        count = {u: sum(1 for r in rows if r[3] == realization and r[2] == u) for u in UNITS.values()}
        print(f"{realization:16} {sum(count.values()):4} codes "
              f"({count['m']} m, {count['us-ft']} us-ft, {count['ft']} ft)")
    for epsg, name, why in unmatched:
        print(f"not a zone: EPSG:{epsg} {name}: {why}")
    for epsg, name, zone, unit in deprecated_zones(db):
        print(f"deprecated, left out: EPSG:{epsg} {name}: zone {zone:04d}, axes in {unit}")


def main():
    committed = ROOT / "src/zones/epsg_codes.cpp"
    db = database()
    rows, unmatched = matches(db)
    if sys.argv[1:2] == ["--check"] and len(sys.argv) <= 3:
        return check(rows, committed, sys.argv[2] if len(sys.argv) == 3 else None)
    if sys.argv[1:] == ["--report"]:
        return report(db, rows, unmatched)
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else committed
    out.write_text(table(rows))
    print(f"{len(rows)} EPSG codes written to {out}")


if __name__ == "__main__":
    main()
