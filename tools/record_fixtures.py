#!/usr/bin/env python3
"""Writes the end-to-end fixtures of the result formatters, with PROJ as the oracle.

Two small field-record files and what the program must make of them, byte for byte:

  tests/records/data/forward_input.txt    *80* and *84* records, converted in the zones
                                          0405, 9999, 0404 with a listing file
  tests/records/data/forward_listing.txt  the explanation page, the preliminary page header
                                          and one first-zone and one continuation line per station
  tests/records/data/forward_screen.txt   the improper-zone messages, one per station
  tests/records/data/inverse_input.txt    *81* and *84* records, each *81* in its own zone
  tests/records/data/inverse_listing.txt  explanation page, final page header, listing lines
  tests/records/data/inverse_records.txt  the converted *80* records
  tests/records/data/inverse_screen.txt   the messages for the improper and the unavailable zone

Northings, eastings, latitudes and longitudes come from PROJ's `proj` program (forward and
inverse, GRS 80, each zone from its own defining constants).  Convergence and scale factor come
from fourth-order central differences of PROJ's forward projection.  Every column is formatted
here, in Python, by the fixed-column rules of the listings, independently of the program.

A value that lies so close to a rounding boundary of its printed field that two correct
computations could print it differently is reported, and the script stops: choose another point.

Usage:  tools/record_fixtures.py
Needs:  the `proj` program (Debian package proj-bin).
"""

import decimal
import math
import pathlib
import subprocess
import sys

DATA = pathlib.Path(__file__).resolve().parent.parent / "tests" / "records" / "data"

# GRS 80 as the program holds it.
SEMAJ = 6378137.0
RFLAT = 298.257222101
F = 1.0 / RFLAT
ECCSQ = 2.0 * F - F * F

RHOSEC = 206264.8062471
ROUNDING_ADDEND = 0.4999989867210388

# Closest that a value may come to a rounding boundary of its printed digits, in the
# field's own unit: metres, arc seconds, scale factor.
MARGIN_GRID = 1e-5
MARGIN_POSITION = 3e-7
MARGIN_CONVERGENCE = 1e-4
MARGIN_SCALE = 3e-11


def dm(degrees, minutes=0.0):
    return degrees + minutes / 60.0


# PROJ definitions of the zones the fixtures use, from the zone table's constants.
ALPHA_AK1 = 360.0 + math.degrees(math.atan(-0.75))
ZONES = {
    101: ("AL E", f"+proj=tmerc +lat_0={dm(30, 30)!r} +lon_0={-dm(85, 50)!r} +k={1 - 1 / 25000!r} "
                  "+x_0=200000 +y_0=0"),
    302: ("AR S", f"+proj=lcc +lat_0={dm(32, 40)!r} +lon_0=-92 +lat_1={dm(33, 18)!r} "
                  f"+lat_2={dm(34, 46)!r} +x_0=400000 +y_0=400000"),
    404: ("CA 4", f"+proj=lcc +lat_0={dm(35, 20)!r} +lon_0=-119 +lat_1=36 +lat_2={dm(37, 15)!r} "
                  "+x_0=2000000 +y_0=500000"),
    405: ("CA 5", f"+proj=lcc +lat_0={dm(33, 30)!r} +lon_0=-118 +lat_1={dm(34, 2)!r} "
                  f"+lat_2={dm(35, 28)!r} +x_0=2000000 +y_0=500000"),
    5001: ("AK 1", f"+proj=omerc +no_uoff +lat_0=57 +lonc={-dm(133, 40)!r} +alpha={ALPHA_AK1!r} "
                   f"+gamma={ALPHA_AK1!r} +k=0.9999 +x_0=5000000 +y_0=-5000000"),
    5400: ("GU  ", f"+proj=tmerc +lat_0={dm(13, 30)!r} +lon_0={360 - dm(215, 15)!r} +k=1 "
                   "+x_0=100000 +y_0=200000"),
}


class Borderline(Exception):
    pass


# ---------------------------------------------------------------------------
# PROJ


def run_proj(zone, pairs, inverse=False):
    definition = ZONES[zone][1] + " +ellps=GRS80"
    args = ["proj", "-f", "%.12f"] + (["-I"] if inverse else []) + definition.split()
    text = "".join(f"{a!r} {b!r}\n" for a, b in pairs)
    out = subprocess.run(args, input=text, capture_output=True, text=True, check=True).stdout
    return [tuple(float(v) for v in line.split()[:2]) for line in out.splitlines()]


def forward(zone, lat, lon_west):
    """Northing, easting, convergence (arc seconds, positive east) and scale factor."""
    h = 1e-3
    steps = (-2, -1, 1, 2)
    pts = [(-lon_west, lat)]
    pts += [(-lon_west, lat + s * h) for s in steps]
    pts += [(-lon_west + s * h, lat) for s in steps]
    xy = run_proj(zone, pts)
    east, north = xy[0]

    def derivative(values):  # fourth-order central difference, per radian
        return (values[0] - 8 * values[1] + 8 * values[2] - values[3]) / (12 * math.radians(h))

    de_dphi = derivative([p[0] for p in xy[1:5]])
    dn_dphi = derivative([p[1] for p in xy[1:5]])
    de_dlam = derivative([p[0] for p in xy[5:9]])
    dn_dlam = derivative([p[1] for p in xy[5:9]])
    # Grid north turned from true north: the meridian's direction on the grid.
    gamma = math.degrees(math.atan2(-de_dphi, dn_dphi)) * 3600.0
    if abs(gamma) < 1e-9:  # on the central line: no convergence, and no sign from rounding noise
        gamma = 0.0
    s = math.sin(math.radians(lat))
    prime_vertical = SEMAJ / math.sqrt(1 - ECCSQ * s * s)
    k = math.hypot(de_dlam, dn_dlam) / (prime_vertical * math.cos(math.radians(lat)))
    return north, east, gamma, k


def inverse(zone, north, east):
    """Latitude and west longitude in degrees, convergence and scale factor."""
    lon, lat = run_proj(zone, [(east, north)], inverse=True)[0]
    lon_west = -lon
    if zone == 5400:  # Guam's longitudes are west longitudes past 180 degrees
        lon_west += 360.0
    _, _, gamma, k = forward(zone, lat, lon_west)
    return lat, lon_west, gamma, k


# ---------------------------------------------------------------------------
# Fixed-column fields


def check_margin(value, decimals, margin, what):
    scaled = abs(value) * 10 ** decimals
    if abs(scaled - math.floor(scaled) - 0.5) * 10 ** -decimals < margin:
        raise Borderline(f"{what} {value!r} is too close to a rounding boundary")


def f_edit(value, w, d, margin=None, what="value"):
    """Fw.d: rounded to d decimals, a sign on zeros dropped, -.50 when one column short."""
    if margin is not None:
        check_margin(value, d, margin, what)
    text = f"{abs(value):.{d}f}"
    if d == 0:
        text += "."
    negative = value < 0 and text.strip("0.") != ""
    need = len(text) + negative
    if need <= w:
        return ("-" if negative else "").rjust(w - len(text)) + text
    if need == w + 1 and text.startswith("0."):
        return "-" + text[1:]
    return "*" * w


def i_edit(value, w, m=1):
    digits = str(abs(value)).rjust(m, "0")
    text = ("-" if value < 0 else "") + digits
    return "*" * w if len(text) > w else text.rjust(w)


def place(fields):
    """A line from (column, text) pairs; columns never written stay blank."""
    line = []
    for column, text in fields:
        start = column - 1
        if len(line) < start:
            line.extend(" " * (start - len(line)))
        line[start:start + len(text)] = text
    return "".join(line)


def dms_display(seconds_total, margin, what):
    """Degrees, minutes, seconds of an angle given in arc seconds, with the carry of
    seconds within 0.000005 of 60 into the minutes; the sign goes on the first non-zero part."""
    negative = seconds_total < 0
    s = abs(seconds_total)
    d = int(s / 3600)
    s -= 3600 * d
    m = int(s / 60)
    s -= 60 * m
    if 60 - abs(s) <= 0.000005:
        s -= 60
        m += 1
    if m == 60:
        m = 0
        d += 1
    s = abs(s)
    check_margin(s, 5 if margin == MARGIN_POSITION else 2, margin, what)
    if negative:
        if d:
            d = -d
        elif m:
            m = -m
        else:
            s = -s
    return d, m, s


def convergence_fields(gamma):
    d, m, s = dms_display(abs(gamma), MARGIN_CONVERGENCE, "convergence")
    return "-" if gamma < 0 else " ", d, m, s


def chgdec_text(elevation, decimals):
    """The elevation rounded half away from zero at the given decimal, with the point,
    right-aligned in 7, 6 or 5 columns."""
    widths = {2: 7, 1: 6, 0: 5}
    rounded = elevation.quantize(decimal.Decimal(1).scaleb(-decimals), rounding=decimal.ROUND_HALF_UP)
    text = f"{abs(rounded):.{decimals}f}" + ("." if decimals == 0 else "")
    if elevation < 0 and rounded != 0:
        text = "-" + text
    return text.rjust(widths[decimals])


def forward_elevation(columns, code):
    """Columns 70-75 as the decimal they spell: two implied decimals unless a point is written."""
    compact = columns.replace(" ", "") or "0"
    value = decimal.Decimal(compact) if "." in compact else decimal.Decimal(compact).scaleb(-2)
    if code in "BL":
        text = chgdec_text(value, 2)
    elif code in "RTE":
        text = chgdec_text(value, 1)
    elif code in "PV":
        text = chgdec_text(value, 0)
    elif code == "M":
        text = chgdec_text(value, 0)[:4] + " SC"
    else:
        text = ""
    return text.ljust(7)[:7]


def inverse_elevation(metres, hundredths, code, trailing):
    if trailing[0] == "4" or metres == "    ":
        return " " * 7
    if code in "BL":
        return f"{metres}.{hundredths}"
    if code in "RT":
        return f"{metres}.{hundredths[0]} "
    if code in "PEV":
        return f"{metres}.  "
    return f"{metres} SC"


def geoid_column(serial, table):
    height = "     "
    for number, text in table:
        if number == serial:
            height = text
    if height == "     ":
        return " " * 6
    compact = height.replace(" ", "")
    g = float(compact) if "." in compact else int(compact) / 10
    text = f"{abs(g):6.2f}"[-6:]
    return ("-" if g <= 0 else " ") + text[1:]


# ---------------------------------------------------------------------------
# Page texts


def claim_lines():
    return ["1"] + [""] * 9 + [
        place([(56, "EXPLANATION OF DATA")]), "", "",
        place([(35, "Elevations are referenced to NGVD 1929. They are considered")]),
        place([(35, "accurate to the nearest listed decimal. However if the")]),
        place([(35, "observations were obtained from GPS, then a combination")]),
        place([(35, "of the elevation accuracy and the geoid height accuracy")]),
        place([(35, "will mean that the elevations are accurate to 1 meter.")]),
        "",
        place([(35, "Geoid heights were obtained using RAPPS 180 X 180 model")]),
        place([(35, "and are considered accurate to the nearest meter in the an")]),
        place([(35, "absolute sense and relatively to the nearest decimeter.")]),
        "",
        place([(35, "Note that State Plane Coordinate System values for the")]),
        place([(35, "Northing (Y) and Easting (X) are given in meters in the")]),
        place([(35, "NAD 83 system.")]),
    ]


def header_lines(iprint, title, forward_listing):
    if iprint == 1:
        lines = ["1", place([(50, "PRELIMINARY COORDINATE LISTING ")]),
                 place([(59, "FOR " + title)]), "", ""]
    elif iprint == 2:
        lines = ["1", place([(54, "FINAL COORDINATE LISTING ")]), place([(60, "FOR " + title)]), "", ""]
    else:
        lines = ["1", "", "", "", "", ""]
    if forward_listing:
        caption = [
            place([(54, "VARNEMOOR")]),
            place([(58, "GP TO PC PROGRAM"), (120, "VERSION 1.0")]),
            place([(61, "1983 DATUM")]), "",
            place([(3, "STATION NAME"), (34, "LATITUDE"), (50, "LONGITUDE"), (68, "NORTHING(Y)"),
                   (80, "EASTING(X)"), (91, "ZONE"), (96, "CONVERGENCE"), (109, "SCALE"),
                   (120, "ELEV"), (128, "GEOID")]),
            place([(34, "(NORTH)"), (50, "(WEST)"), (68, "METER"), (80, "METER"), (97, "D"),
                   (100, "M"), (104, "S"), (109, "FACTOR"), (120, "(M)"), (128, "HT(M)")]),
            "", ""]
    else:
        caption = [
            place([(54, "VARNEMOOR")]),
            place([(58, "PC TO GP PROGRAM"), (120, "VERSION 2.0")]),
            place([(61, "1983 DATUM")]), "",
            place([(3, "STATION NAME"), (34, "NORTHING (Y)"), (48, "EASTING(X)"), (61, "LATITUDE"),
                   (78, "LONGITUDE"), (91, "ZONE"), (96, "CONVERGENCE"), (109, "SCALE"),
                   (120, "ELEV"), (128, "GEOID")]),
            place([(34, "METER"), (48, "METER"), (61, "(NORTH)"), (78, "(WEST)"), (97, "D"),
                   (100, "M"), (104, "S"), (109, "FACTOR"), (120, "(M)"), (128, "HT(M)")]),
            "", ""]
    return lines + caption


def result_fields(zone, north, east, gamma, k):
    sign, cd, cm, cs = convergence_fields(gamma)
    return [(91, ZONES[zone][0]), (96, sign), (97, i_edit(cd, 1)), (99, i_edit(cm, 2)),
            (102, f_edit(cs, 5, 2)), (108, f_edit(k, 10, 8, MARGIN_SCALE, "scale factor"))]


# ---------------------------------------------------------------------------
# Forward fixture: (cols 1-6, serial, name, lat d m s-digits, lon d m s-digits, direction,
# elevation columns 70-75, code, trailing code)

FORWARD_ZONES = (405, 9999, 404)
FORWARD_STATIONS = [
    ("KV0001", "  1", "PINE CREEK RM 3", 35, 12, "3156789", 118, 33, "0512345", "W", "012355", "B", "80"),
    ("KV0002", "  2", "SIERRA AZ MK", 34, 45, "0000000", 118, 0, "0000000", "W", "-12.35", "R", "80"),
    ("KV0003", "  3", "1ST STREET BM", 35, 59, "5999999", 119, 0, "0000001", "e", "000000", "M", "80"),
    ("KV0004", "   ", "UNNUMBERED CAIRN", 34, 10, "1234567", 117, 25, "4500000", " ", "012355", "P", "80"),
    ("KV0005", "  5", "TANK WEST", 35, 0, "3000000", 118, 59, "5900000", "W", "045678", "X", "80"),
]
FORWARD_GEOIDS = [("KV0001", "  1", " -285"), ("KV0003", "  3", "  123"), ("KV0003", "  3", "-1052"),
                  ("KV0004", "   ", "  000"), ("KV0009", "  9", "  053")]


def record80(s):
    lead, serial, name, latd, latm, lats, lond, lonm, lons, direction, elev, code, trailing = s
    hemisphere = "N"
    return (f"{lead}*80*{serial} {name:<30}{latd:02d}{latm:02d}{lats}{hemisphere}"
            f"{lond:03d}{lonm:02d}{lons}{direction}{elev}{code}  {trailing}")


def record84(lead, serial, height):
    return f"{lead}*84*{serial}".ljust(71) + height + "    "


def forward_fixture():
    records = [record84(*FORWARD_GEOIDS[0])]
    for station in FORWARD_STATIONS:
        records.append(record80(station))
    records.insert(3, record84(*FORWARD_GEOIDS[1]))
    records.insert(4, "KV0000*82*  7 NOT A STATION RECORD".ljust(80))
    records += [record84(*g) for g in FORWARD_GEOIDS[2:]]
    table = [(int(g[1].strip() or 0), g[2]) for g in FORWARD_GEOIDS]

    listing = claim_lines() + header_lines(1, "PRJ-0042", True)
    screen = []
    for s in FORWARD_STATIONS:
        lead, serial, name, latd, latm, lats, lond, lonm, lons, direction, elev, code, trailing = s
        latsec = int(lats) / 1e5
        lonsec = int(lons) / 1e5
        lat = latd + (latm + latsec / 60) / 60
        lon = lond + (lonm + lonsec / 60) / 60
        serial_number = int(serial.strip() or 0)
        for j, zone in enumerate(FORWARD_ZONES):
            if zone not in ZONES:
                screen.append(" IMPROPER STATE ZONE CODE-" + i_edit(zone, 4))
                continue
            north, east, gamma, k = forward(zone, lat, lon)
            grid = [(67, f_edit(north, 11, 3, MARGIN_GRID, "northing")),
                    (79, f_edit(east, 11, 3, MARGIN_GRID, "easting"))]
            fields = grid + result_fields(zone, north, east, gamma, k)
            if j == 0:
                fields = [(2, name.ljust(30)), (34, i_edit(latd, 2)), (37, i_edit(latm, 2)),
                          (40, f_edit(latsec, 8, 5)), (49, i_edit(lond, 3, 3)), (53, i_edit(lonm, 2, 2)),
                          (56, f_edit(lonsec, 8, 5))] + fields
                fields += [(119, forward_elevation(elev, code)), (127, geoid_column(serial_number, table))]
            listing.append(place(fields))
    return records, listing, screen


# ---------------------------------------------------------------------------
# Inverse fixture: (cols 1-6, serial, name, easting, northing, zone, metres, hundredths,
# code, columns 77-78, trailing code)

INVERSE_STATIONS = [
    ("GU0011", " 11", "AGANA TIE", 112345.678, 223456.789, 5400, "0123", "45", "B", "xy", "80"),
    ("AK0012", " 12", "SKEW AXIS STATION", 738749.389, 631556.888, 5001, "0456", "78", "R", "  ", "4 "),
    ("AR0013", " 13", "ARKANSAS SOUTH 2", 353540.694, 492540.977, 302, "0012", "34", "E", "  ", "80"),
    ("XX0099", " 99", "NO SUCH ZONE", 100000.0, 100000.0, 9999, "0001", "00", "B", "  ", "80"),
    ("AL0014", " 14", "1ST AVE TBM", 184425.078, 277207.560, 101, "123.", "45", "B", "  ", "80"),
    ("AS0098", " 98", "PAGO PAGO", 100000.0, 100000.0, 5300, "0001", "00", "B", "  ", "80"),
    ("CA0000", "   ", "UNNUMBERED CAIRN", 2022685.318, 518523.887, 404, "0100", "00", " ", "  ", "80"),
]
INVERSE_GEOIDS = [("GU0011", " 11", "  605"), ("AL0014", " 14", "  100"), ("AL0014", " 14", " -000"),
                  ("CA0000", "   ", "  -05")]


def grid_digits(value, width):
    return f"{round(value * 1000):0{width}d}"


def record81(s):
    lead, serial, name, east, north, zone, metres, hundredths, code, spare, trailing = s
    return (f"{lead}*81*{serial} {name:<30}{grid_digits(east, 10)}{grid_digits(north, 11)}"
            f"{zone:04d}{metres}{hundredths}{code}{spare}{trailing}")


def verdms_parts(degrees, what):
    """Magnitude as degrees, minutes, seconds (no carry) and the sign, after bringing the
    angle into -180..180 degrees."""
    while degrees > 180:
        degrees -= 360
    sign = -1 if degrees < 0 else 1
    x = abs(degrees)
    d = int(x)
    x = (x - d) * 60
    m = int(x)
    x = (x - m) * 60
    if x < MARGIN_POSITION or 60 - x < MARGIN_POSITION:
        raise Borderline(f"{what} seconds {x!r} are too close to a whole minute")
    units = x * 1e5 + ROUNDING_ADDEND
    if abs(units - round(units)) < MARGIN_POSITION * 1e5:
        raise Borderline(f"{what} seconds {x!r} are too close to a unit of the record")
    return d, m, int(units), sign


def converted_record(record, lat, lon_west):
    latd, latm, lat5, latsign = verdms_parts(lat, "latitude")
    lond, lonm, lon5, lonsign = verdms_parts(lon_west, "longitude")
    middle = (f"{latd:02d}{latm:02d}{lat5:07d}{'N' if latsign > 0 else 'S'}"
              f"{lond:03d}{lonm:02d}{lon5:07d}{'W' if lonsign > 0 else 'E'}")
    return record[:6] + "*80*" + record[10:44] + middle + record[69:]


def inverse_fixture():
    records = [record84(*INVERSE_GEOIDS[0])]
    records += [record81(s) for s in INVERSE_STATIONS]
    records += [record84(*g) for g in INVERSE_GEOIDS[1:]]
    table = [(int(g[1].strip() or 0), g[2]) for g in INVERSE_GEOIDS]

    listing = claim_lines() + header_lines(2, "FINAL-77", False)
    converted, screen = [], []
    for s in INVERSE_STATIONS:
        lead, serial, name, east, north, zone, metres, hundredths, code, spare, trailing = s
        record = record81(s)
        if zone == 5300:
            screen.append("0THE ZONE CONSTANTS ARE NOT YET AVAILABLE FOR -" + i_edit(zone, 4))
            continue
        if zone not in ZONES:
            screen.append("0IMPROPER STATE ZONE CODE-" + i_edit(zone, 4))
            continue
        east = int(grid_digits(east, 10)) / 1000
        north = int(grid_digits(north, 11)) / 1000
        lat, lon_west, gamma, k = inverse(zone, north, east)
        pd, pm, ps = dms_display(lat * 3600, MARGIN_POSITION, "latitude")
        ld, lm, ls = dms_display(lon_west * 3600, MARGIN_POSITION, "longitude")
        fields = [(1, name.ljust(30)), (33, f_edit(north, 12, 3)), (46, f_edit(east, 11, 3)),
                  (60, i_edit(pd, 2, 2)), (63, i_edit(pm, 2, 2)), (66, f_edit(ps, 8, 5)),
                  (75, i_edit(ld, 3, 3)), (79, i_edit(lm, 2, 2)), (82, f_edit(ls, 8, 5))]
        fields += result_fields(zone, north, east, gamma, k)
        fields += [(119, inverse_elevation(metres, hundredths, code, trailing)),
                   (127, geoid_column(int(serial.strip() or 0), table))]
        listing.append(place(fields))
        converted.append(converted_record(record, lat, lon_west))
    return records, listing, converted, screen


def write(name, lines):
    (DATA / name).write_text("".join(line + "\n" for line in lines))


def main():
    try:
        records, listing, screen = forward_fixture()
        write("forward_input.txt", records)
        write("forward_listing.txt", listing)
        write("forward_screen.txt", screen)
        records, listing, converted, screen = inverse_fixture()
        write("inverse_input.txt", records)
        write("inverse_listing.txt", listing)
        write("inverse_records.txt", converted)
        write("inverse_screen.txt", screen)
    except Borderline as fault:
        sys.exit(f"record_fixtures.py: {fault}")


if __name__ == "__main__":
    main()
