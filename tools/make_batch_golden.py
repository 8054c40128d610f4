#!/usr/bin/env python3
"""Writes the field-record fixtures of the batch runs and their golden outputs.

The station tables below are written as 80-column field-record files; the script then reads
those files back column by column, as the batch runs read them, and writes what the program
must make of them, byte for byte:

  forward.dat         *80*, *84* and other records; *84* records before and after their
                      stations, two for one station, one with a blank serial number
  forward.lis         its listing in zones 0404,2702: explanation page, preliminary header
                      "FOR GPS-1234", a first-zone and a continuation line per station
  forward_plain.dat   the same stations without *84* records
  forward_plain.lis   its listing in zones "0404 2702" as the second batch run of a program
                      run: listing kind 3 (no preliminary or final line), no geoid heights
  interactive.lis     an interactive forward listing typed after the forward.dat run: the
                      preliminary header with that run's project number, the typed station
                      (serial number 0) with the geoid height of forward.dat's blank serial
  faulty.dat          five *80* records, the third with an X in its latitude seconds
  faulty.lis          final listing "FOR G-12345" in zone 0404: the first two stations
  inverse.dat         *80*, *81*, *84* and other records; an *81* record in zone 9999 (no
                      such zone) and one in zone 5300 (no constants)
  inverse.out         the output file: every record in its place, each *81* record replaced by
                      its converted *80* record, the records in zones 9999 and 5300 unchanged
  inverse.lis         its final listing "FOR GPS-1234", with elevations and geoid heights
  inverse_messages.txt  the screen lines of that run: the driver's two zone messages
  inverse_screen.txt  the screen of the same run without a listing: a screen block per
                      converted station and the zone messages in their places
  inverse_faulty.dat  *80*, *81*, an *81* record with an X in its northing, *84*, *81*
  inverse_faulty.out  the two records before the faulty one
  inverse_faulty.lis  preliminary listing "FOR FAULT 81" with the one station before it
  inverse_faulty_messages.txt  the error message and the faulty record

Every northing and easting comes from PROJ's cs2cs between NAD83 (EPSG:4269) and the
zone's EPSG system (CA 4: EPSG:26944; NV C: EPSG:32108), checked against PROJ's proj/invproj
with the zone's own defining constants.  Every latitude and longitude of the inverse run comes
from cs2cs in the other direction, checked the same way.  Convergence and scale factor come
from fourth-order central differences of PROJ's forward projection and are checked against
what `proj -V` prints ("Convergence", "Parallel scale (k)").  Every column is then laid out
here by the fixed-column rules of the listings and records, independently of the program.

A printed value that lies within a tenth of a rounding unit of a rounding boundary is reported
with a warning (two correct computations could print it differently): choose another station.

Usage:  tools/make_batch_golden.py [--check]
        --check   write nothing; compare the files in tests/batch/data with what would be written
Needs:  cs2cs, proj and invproj (Debian package proj-bin).
"""

import math
import pathlib
import re
import subprocess
import sys

DATA = pathlib.Path(__file__).resolve().parent.parent / "tests" / "batch" / "data"

RECORD_ADDEND = 0.4999989867210388  # the converted record's seconds rounding addend
STEP_DEG = 1e-3  # finite-difference step for convergence and scale factor

WARNINGS = []
CLOSEST = [1.0, ""]  # the nearest approach to a rounding boundary, in rounding units


def dm(degrees, minutes=0.0):
    return degrees + minutes / 60.0


# Zones of the fixtures: name, EPSG code, PROJ definition from the zone table's constants.
ELLPS = "+ellps=GRS80 +units=m +no_defs"
ZONES = {
    404: ("CA 4", "EPSG:26944",
          f"+proj=lcc +lat_1={dm(36)!r} +lat_2={dm(37, 15)!r} +lat_0={dm(35, 20)!r} "
          f"+lon_0={-dm(119)!r} +x_0=2000000 +y_0=500000 {ELLPS}"),
    2702: ("NV C", "EPSG:32108",
           f"+proj=tmerc +lat_0={dm(34, 45)!r} +lon_0={-dm(116, 40)!r} +k_0={1 - 1 / 10000!r} "
           f"+x_0=500000 +y_0=6000000 {ELLPS}"),
}


# ---------------------------------------------------------------------------------------------
# PROJ


def run(args, text):
    done = subprocess.run(args, input=text, capture_output=True, text=True, check=True)
    return done.stdout


def numbers(line):
    return [float(v) for v in line.split()]


def cs2cs_forward(zone, lat, lon_w):
    """Northing, easting of a NAD83 position in the zone's EPSG system."""
    epsg = ZONES[zone][1]
    out = run(["cs2cs", "-f", "%.9f", "EPSG:4269", epsg], f"{lat:.13f} {-lon_w:.13f}\n")
    east, north = numbers(out)[:2]
    return north, east


def cs2cs_inverse(zone, north, east):
    """Latitude, west longitude (degrees) of a grid point in the zone's EPSG system."""
    epsg = ZONES[zone][1]
    out = run(["cs2cs", "-f", "%.13f", epsg, "EPSG:4269"], f"{east!r} {north!r}\n")
    lat, lon = numbers(out)[:2]
    return lat, -lon


def proj_forward_many(zone, lonlat, digits=13):
    """PROJ's forward projection of (east longitude, latitude) pairs written with `digits`
    decimals: easting, northing."""
    text = "".join(f"{lon:.{digits}f} {lat:.{digits}f}\n" for lon, lat in lonlat)
    out = run(["proj", "-f", "%.10f", *ZONES[zone][2].split()], text)
    return [numbers(r)[:2] for r in out.splitlines() if r.strip()]


def proj_verbose(zone, lat, lon_w):
    """Convergence (arc seconds) and scale factor as `proj -V` prints them."""
    out = run(["proj", "-V", *ZONES[zone][2].split()], f"{-lon_w:.13f} {lat:.13f}\n")
    k = float(re.search(r"Parallel scale \(k\) : +([0-9.]+)", out).group(1))
    g = float(re.search(r"Convergence : .*\[ *(-?[0-9.]+) *\]", out).group(1))
    return g * 3600.0, k


def invproj(zone, north, east):
    out = run(["invproj", "-f", "%.13f", *ZONES[zone][2].split()], f"{east!r} {north!r}\n")
    lon, lat = numbers(out)[:2]
    return lat, -lon


def factors(zone, lat, lon_w):
    """Convergence (arc seconds, positive east of the central meridian) and scale factor.

    Fourth-order central differences of PROJ's forward projection with respect to latitude
    and east longitude; the meridian and parallel scales must agree (conformal)."""
    a = 6378137.0
    f = 1 / 298.257222101
    e2 = 2 * f - f * f
    offsets = (2, 1, -1, -2)
    # Centre rounded to 1e-10 degree (at most 6 micrometres away) so that every stencil point
    # is an exact decimal in the text handed to PROJ and the spacing is exactly the step.
    lat = round(lat, 10)
    lon_e = round(-lon_w, 10)
    pts = [(lon_e, lat + j * STEP_DEG) for j in offsets]
    pts += [(lon_e + j * STEP_DEG, lat) for j in offsets]
    xy = proj_forward_many(zone, pts, digits=10)

    def derivative(values, i):
        f2, f1, m1, m2 = (v[i] for v in values)
        return (-f2 + 8 * f1 - 8 * m1 + m2) / (12 * math.radians(STEP_DEG))

    x_phi, y_phi = derivative(xy[:4], 0), derivative(xy[:4], 1)
    x_lam, y_lam = derivative(xy[4:], 0), derivative(xy[4:], 1)
    s = math.sin(math.radians(lat))
    w2 = 1 - e2 * s * s
    nu = a / math.sqrt(w2)
    rho = a * (1 - e2) / (w2 * math.sqrt(w2))
    k_parallel = math.hypot(x_lam, y_lam) / (nu * math.cos(math.radians(lat)))
    k_meridian = math.hypot(x_phi, y_phi) / rho
    if abs(k_parallel - k_meridian) > 5e-11:
        sys.exit(f"not conformal at {lat} {lon_w}: {k_parallel} {k_meridian}")
    # East of the central meridian grid north lies east of true north: gamma > 0.
    gamma = math.degrees(math.atan2(-x_phi, y_phi)) * 3600.0
    g_v, k_v = proj_verbose(zone, lat, lon_w)
    if abs(gamma - g_v) > 2e-4 or f"{k_parallel:.8f}" != f"{k_v:.8f}":
        sys.exit(f"zone {zone} at {lat} {lon_w}: differences give {gamma} {k_parallel}, "
                 f"proj -V gives {g_v} {k_v}")
    return gamma, k_parallel


def forward(zone, lat, lon_w):
    north, east = cs2cs_forward(zone, lat, lon_w)
    e2, n2 = proj_forward_many(zone, [(-lon_w, lat)])[0]
    if abs(north - n2) > 1e-6 or abs(east - e2) > 1e-6:
        sys.exit(f"cs2cs and proj differ in zone {zone} at {lat} {lon_w}: "
                 f"{north} {east} / {n2} {e2}")
    gamma, k = factors(zone, lat, lon_w)
    return north, east, gamma, k


def inverse(zone, north, east):
    lat, lon_w = cs2cs_inverse(zone, north, east)
    lat2, lon2 = invproj(zone, north, east)
    if abs(lat - lat2) * 3600 > 1e-7 or abs(lon_w - lon2) * 3600 > 1e-7:
        sys.exit(f"cs2cs and invproj differ in zone {zone} at {north} {east}: "
                 f"{lat} {lon_w} / {lat2} {lon2}")
    gamma, k = factors(zone, lat, lon_w)
    return lat, lon_w, gamma, k


# ---------------------------------------------------------------------------------------------
# Rounding-boundary watch


def watch(what, value, decimals, boundary=0.5):
    """Warns when value lies within a tenth of a unit of the last printed decimal from a
    rounding boundary (by default halfway between two printed values)."""
    scaled = abs(value) * 10 ** decimals
    frac = scaled - math.floor(scaled)
    if abs(frac - boundary) < CLOSEST[0]:
        CLOSEST[:] = [abs(frac - boundary), what]
    if abs(frac - boundary) < 0.1:
        WARNINGS.append(f"{what}: {value!r} lies within a tenth of a rounding unit of a "
                        f"boundary at {decimals} decimals")


# ---------------------------------------------------------------------------------------------
# Fixed-column output


def fmt_f(value, w, d):
    """Fw.d: rounded to d decimals, a sign only when a digit is not zero, asterisks when too
    wide; a leading zero is left out when the field is one column short."""
    negative = value < 0
    text = f"{abs(value):.{d}f}"
    if negative and text.strip("0.") == "":
        negative = False
    need = len(text) + (1 if negative else 0)
    if need <= w:
        return (" " * (w - need)) + ("-" if negative else "") + text
    if need == w + 1 and text.startswith("0"):
        return ("-" if negative else "") + text[1:]
    return "*" * w


def fmt_i(value, w, m=1):
    digits = f"{abs(value):0{m}d}"
    text = ("-" if value < 0 else "") + digits
    return "*" * w if len(text) > w else text.rjust(w)


class Line:
    """One output line built column by column; it is as long as its furthest written column."""

    def __init__(self):
        self.chars = []

    def put(self, column, text):
        end = column - 1 + len(text)
        if len(self.chars) < end:
            self.chars += [" "] * (end - len(self.chars))
        self.chars[column - 1:end] = list(text)
        return self

    def text(self):
        return "".join(self.chars)


def todms(seconds_of_arc):
    """Degrees, minutes, seconds of a non-negative angle given in seconds of arc, with the
    carry of a seconds value within 0.000005 of 60 into the minutes and degrees."""
    s = seconds_of_arc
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
    return d, m, abs(s)


def verdms(degrees):
    """Degrees, minutes, seconds of the magnitude, without carry, and the sign flag."""
    sign = -1 if degrees < 0 else 1
    x = abs(degrees)
    d = int(x)
    x = (x - d) * 60
    m = int(x)
    x = (x - m) * 60
    return d, m, x, sign


def convergence_parts(what, gamma_sec):
    sign = "-" if gamma_sec < 0 else " "
    d, m, s = todms(abs(gamma_sec))
    watch(what + " convergence seconds", s, 2)
    return sign, d, m, s


# ---------------------------------------------------------------------------------------------
# Field records


def put(record, column, text):
    record[column - 1:column - 1 + len(text)] = list(text)


def make_record(code, serial="", name="", fields=(), elevation="", elev_code=" ", trailing="",
                lead=""):
    r = [" "] * 80
    put(r, 1, lead)
    put(r, 7, code)
    put(r, 11, serial.rjust(3) if serial else "   ")
    put(r, 15, name.ljust(30))
    put(r, 70, elevation.rjust(6) if elevation else "      ")
    put(r, 76, elev_code)
    put(r, 79, trailing.ljust(2))
    for column, text in fields:
        put(r, column, text)
    return "".join(r).rstrip()


def dms_text(deg, minutes, seconds, deg_width):
    s5 = round(seconds * 100000)
    return f"{deg:0{deg_width}d}{minutes:02d}{s5:07d}"


def station80(serial, name, lat, lon, elevation="", elev_code=" ", hemisphere="N",
              direction="W", trailing=""):
    fields = [(45, dms_text(*lat, 2)), (56, hemisphere), (57, dms_text(*lon, 3)),
              (69, direction)]
    return make_record("*80*", serial, name, fields, elevation, elev_code, trailing)


def station81(serial, name, east, north, zone, elevation="", elev_code=" ", trailing=""):
    fields = [(45, east), (55, north), (66, f"{zone:04d}")]
    return make_record("*81*", serial, name, fields, elevation, elev_code, trailing)


def geoid84(serial, height):
    return make_record("*84*", serial, fields=[(72, height.rjust(5))])


def columns(record, first, last):
    return record.ljust(80)[first - 1:last]


class Unreadable(ValueError):
    """A numeric field that the input rules cannot read."""


def read_int(text):
    """Iw input: blanks ignored, blank is zero."""
    t = text.replace(" ", "")
    if not re.fullmatch(r"[+-]?\d*", t):
        raise Unreadable(text)
    return int(t) if t.strip("+-") else 0


def read_real(text, d):
    """Fw.d input: blanks ignored; without a point the last d digits are decimals."""
    t = text.replace(" ", "")
    if not re.fullmatch(r"[+-]?(\d+\.?\d*|\.\d+)?", t):
        raise Unreadable(text)
    if not t.strip("+-"):
        return 0.0
    if "." in t:
        return float(t)
    return int(t) / 10 ** d


def has_code(record, code):
    return columns(record, 7, 10) == code


# ---------------------------------------------------------------------------------------------
# Geoid heights and elevations


def geoid_table(records):
    return [(read_int(columns(r, 11, 13)), columns(r, 72, 76)) for r in records
            if has_code(r, "*84*")]


def geoid_text(table, serial):
    t = "     "
    for number, text in table:
        if number == serial:
            t = text
    if t == "     ":
        return " " * 6
    g = read_real(t, 1)
    sign = "-" if g <= 0 else " "
    return sign + fmt_f(abs(g), 6, 2)[1:]


def chgdec(w, d, x):
    """The elevation text of the forward listing: rounded half away from zero by adding
    5 * 10**-(d+1), written F20.10 and cut after d decimals, ended by '$'."""
    d = abs(d)
    big_w = min(w, 15)
    if big_w <= 3:
        big_w = 4
    d2 = d if d < big_w else big_w - 1
    r = 5.0
    for _ in range(d + 1):
        r *= 0.1
    x = (abs(x) + r) * (-1 if x < 0 else 1)
    ib = fmt_f(x, 20, 10)
    out = [" "] * 21
    f = next((i + 1 for i in range(10) if ib[i] != " "), 11)
    m = 11 - f + d2
    if m > big_w:
        big_w = m
    o = max(10 - (big_w - d2), 0)
    p = 0
    for j in range(1, big_w + 2):
        out[j - 1] = ib[min(o + j, 20) - 1]
        if out[j - 1] == ".":
            p = j
    out[d + p] = "$"
    return out


def forward_elevation(record):
    value = read_real(columns(record, 70, 75), 2)
    code = columns(record, 76, 76)
    if code in ("B", "L"):
        buff = chgdec(7, 2, value)
    elif code in ("R", "T", "E"):
        buff = chgdec(6, 1, value)
    elif code in ("P", "V"):
        buff = chgdec(5, 0, value)
    elif code == "M":
        buff = chgdec(5, 0, value)
        buff[4:8] = [" ", "S", "C", "$"]
    else:
        return " " * 7
    text = ""
    for c in buff:
        if c == "$" or len(text) == 7:
            break
        text += c
    return text.ljust(7)


def inverse_elevation(record):
    metres, hundredths = columns(record, 70, 73), columns(record, 74, 75)
    code, trailing = columns(record, 76, 76), columns(record, 79, 80)
    if trailing[0] == "4" or metres == "    ":
        return " " * 7
    if code in ("B", "L"):
        return f"{metres}.{hundredths}"
    if code in ("R", "T"):
        return f"{metres}.{hundredths[0]} "
    if code in ("P", "E", "V"):
        return f"{metres}.  "
    return f"{metres} SC"


# ---------------------------------------------------------------------------------------------
# Listing pages


def claim():
    lines = ["1"] + [""] * 9
    lines.append(Line().put(56, "EXPLANATION OF DATA").text())
    lines += ["", ""]
    texts = [
        "Elevations are referenced to NGVD 1929. They are considered",
        "accurate to the nearest listed decimal. However if the",
        "observations were obtained from GPS, then a combination",
        "of the elevation accuracy and the geoid height accuracy",
        "will mean that the elevations are accurate to 1 meter.",
        None,
        "Geoid heights were obtained using RAPPS 180 X 180 model",
        "and are considered accurate to the nearest meter in the an",
        "absolute sense and relatively to the nearest decimeter.",
        None,
        "Note that State Plane Coordinate System values for the",
        "Northing (Y) and Easting (X) are given in meters in the",
        "NAD 83 system.",
    ]
    lines += ["" if t is None else Line().put(35, t).text() for t in texts]
    assert len(lines) == 26
    return lines


def header_top(iprint, title):
    if iprint == 1:
        return ["1", Line().put(50, "PRELIMINARY COORDINATE LISTING ").text(),
                Line().put(59, "FOR " + title).text(), "", ""]
    if iprint == 2:
        return ["1", Line().put(54, "FINAL COORDINATE LISTING ").text(),
                Line().put(60, "FOR " + title).text(), "", ""]
    return ["1", "", "", "", "", ""]


def hdgp(iprint, title):
    caption = Line().put(3, "STATION NAME").put(34, "LATITUDE").put(50, "LONGITUDE")
    caption.put(68, "NORTHING(Y)").put(80, "EASTING(X)").put(91, "ZONE").put(96, "CONVERGENCE")
    caption.put(109, "SCALE").put(120, "ELEV").put(128, "GEOID")
    units = Line().put(34, "(NORTH)").put(50, "(WEST)").put(68, "METER").put(80, "METER")
    units.put(97, "D").put(100, "M").put(104, "S").put(109, "FACTOR").put(120, "(M)")
    units.put(128, "HT(M)")
    return header_top(iprint, title) + [
        Line().put(54, "VARNEMOOR").text(),
        Line().put(58, "GP TO PC PROGRAM").put(120, "VERSION 1.0").text(),
        Line().put(61, "1983 DATUM").text(), "", caption.text(), units.text(), "", ""]


def hdpc(iprint, title):
    caption = Line().put(3, "STATION NAME").put(34, "NORTHING (Y)").put(48, "EASTING(X)")
    caption.put(61, "LATITUDE").put(78, "LONGITUDE").put(91, "ZONE").put(96, "CONVERGENCE")
    caption.put(109, "SCALE").put(120, "ELEV").put(128, "GEOID")
    units = Line().put(34, "METER").put(48, "METER").put(61, "(NORTH)").put(78, "(WEST)")
    units.put(97, "D").put(100, "M").put(104, "S").put(109, "FACTOR").put(120, "(M)")
    units.put(128, "HT(M)")
    return header_top(iprint, title) + [
        Line().put(54, "VARNEMOOR").text(),
        Line().put(58, "PC TO GP PROGRAM").put(120, "VERSION 2.0").text(),
        Line().put(61, "1983 DATUM").text(), "", caption.text(), units.text(), "", ""]


def put_result(line, what, zone, north, east, gamma, k):
    """Columns 67-117 of a forward listing line."""
    watch(what + " northing", north, 3)
    watch(what + " easting", east, 3)
    watch(what + " scale factor", k, 8)
    sign, d, m, s = convergence_parts(what, gamma)
    line.put(67, fmt_f(north, 11, 3)).put(79, fmt_f(east, 11, 3)).put(91, ZONES[zone][0])
    line.put(96, sign + fmt_i(d, 1)).put(99, fmt_i(m, 2)).put(102, fmt_f(s, 5, 2))
    line.put(108, fmt_f(k, 10, 8))


class Report:
    """The listing line counter and the page state shared by the listings of a program run."""

    def __init__(self, iprint, title):
        self.iprint, self.title, self.count = iprint, title, 0


def forward_station_lines(report, geoids, record, zones, lines):
    """The listing lines of one station (latitude and longitude as read) in each zone."""
    latdeg, latmin = read_int(columns(record, 45, 46)), read_int(columns(record, 47, 48))
    latsec = read_real(columns(record, 49, 55), 5)
    londeg, lonmin = read_int(columns(record, 57, 59)), read_int(columns(record, 60, 61))
    lonsec = read_real(columns(record, 62, 68), 5)
    if columns(record, 69, 69) == "E":
        sys.exit("the fixtures hold west longitudes only")
    lat = latdeg + (latmin + latsec / 60) / 60
    lon = londeg + (lonmin + lonsec / 60) / 60
    name = columns(record, 15, 44)
    for j, zone in enumerate(zones, start=1):
        if zone == 0:
            break
        north, east, gamma, k = forward(zone, lat, lon)
        if report.count > 49:
            lines += hdgp(report.iprint, report.title)
            report.count = 0
        line = Line()
        if j == 1:
            line.put(2, name).put(34, fmt_i(latdeg, 2)).put(37, fmt_i(latmin, 2))
            line.put(40, fmt_f(latsec, 8, 5)).put(49, fmt_i(londeg, 3, 3))
            line.put(53, fmt_i(lonmin, 2, 2)).put(56, fmt_f(lonsec, 8, 5))
        put_result(line, f"{name.strip()} in {zone:04d}", zone, north, east, gamma, k)
        if j == 1:
            serial = read_int(columns(record, 11, 13))
            line.put(119, forward_elevation(record)).put(127, geoid_text(geoids, serial))
            report.count += 1
        lines.append(line.text())


def forward_listing(records, zones, report):
    """Explanation page, first header and the lines of every *80* record up to the first
    whose position cannot be read; the screen lines of the run."""
    geoids = geoid_table(records)
    lines = claim() + hdgp(report.iprint, report.title)
    for record in records:
        if not has_code(record, "*80*"):
            continue
        try:
            forward_station_lines(report, geoids, record, zones, lines)
        except Unreadable:
            return lines, ["  ERROR IN KESTRAN INPUT RECORD ", record.ljust(80)]
    return lines, []


def inverse_result(record):
    east = read_real(columns(record, 45, 54), 3)
    north = read_real(columns(record, 55, 65), 3)
    zone = read_int(columns(record, 66, 69))
    return east, north, zone


def position_parts(what, lat, lon_w):
    pd, pm, ps = todms(lat * 3600)
    ld, lm, ls = todms(lon_w * 3600)
    watch(what + " latitude seconds", ps, 5)
    watch(what + " longitude seconds", ls, 5)
    return pd, pm, ps, ld, lm, ls


def converted_record(record, what, lat, lon_w):
    """The *80* record that replaces an *81* record: the position truncated to 0.00001"
    after adding 0.4999989867210388, columns 1-6, 11-44 and 70-80 carried over."""
    r = list(record.ljust(80))
    put(r, 7, "*80*")
    parts = []
    for value in (lat, lon_w):
        d, m, s, sign = verdms(value)
        watch(what + " record seconds", s, 5, boundary=1 - RECORD_ADDEND)
        parts.append((d, m, int(s * 100000 + RECORD_ADDEND), sign))
    (pd, pm, p5, psign), (ld, lm, l5, lsign) = parts
    put(r, 45, fmt_i(pd, 2, 2) + fmt_i(pm, 2, 2) + fmt_i(p5, 7, 7))
    put(r, 56, "N" if psign > 0 else "S")
    put(r, 57, fmt_i(ld, 3, 3) + fmt_i(lm, 2, 2) + fmt_i(l5, 7, 7))
    put(r, 69, "W" if lsign > 0 else "E")
    return "".join(r)


UNAVAILABLE = {5300}  # zones whose constants are not available


def inverse_run(records, report, listing):
    """Output records, listing lines and screen lines (messages, or the screen blocks
    without a listing) of a batch inverse run."""
    geoids = geoid_table(records)
    out, lines, screen = [], [], []
    if listing:
        lines = claim() + hdpc(report.iprint, report.title)
    for record in records:
        if not has_code(record, "*81*"):
            out.append(record.ljust(80)[:80])
            continue
        try:
            east, north, zone = inverse_result(record)
        except Unreadable:
            screen += ["0 ERROR IN KESTRAN INPUT RECORD ", record.ljust(80)]
            break
        if zone not in ZONES:
            # The driver's message; the record keeps its place in the output unchanged.
            if zone in UNAVAILABLE:
                screen.append(f"0THE ZONE CONSTANTS ARE NOT YET AVAILABLE FOR -{fmt_i(zone, 4)}")
            else:
                screen.append(f"0IMPROPER STATE ZONE CODE-{fmt_i(zone, 4)}")
            out.append(record.ljust(80)[:80])
            continue
        lat, lon_w, gamma, k = inverse(zone, north, east)
        what = f"{columns(record, 15, 44).strip()} in {zone:04d}"
        pd, pm, ps, ld, lm, ls = position_parts(what, lat, lon_w)
        watch(what + " scale factor", k, 8)
        sign, cd, cm, cs = convergence_parts(what, gamma)
        if listing:
            if report.count > 47:
                lines += hdpc(report.iprint, report.title)
                report.count = 0
            line = Line().put(1, columns(record, 15, 44)).put(33, fmt_f(north, 12, 3))
            line.put(46, fmt_f(east, 11, 3)).put(60, fmt_i(pd, 2, 2)).put(63, fmt_i(pm, 2, 2))
            line.put(66, fmt_f(ps, 8, 5)).put(75, fmt_i(ld, 3, 3)).put(79, fmt_i(lm, 2, 2))
            line.put(82, fmt_f(ls, 8, 5)).put(91, ZONES[zone][0]).put(96, sign + fmt_i(cd, 1))
            line.put(99, fmt_i(cm, 2)).put(102, fmt_f(cs, 5, 2)).put(108, fmt_f(k, 10, 8))
            serial = read_int(columns(record, 11, 13))
            line.put(119, inverse_elevation(record)).put(127, geoid_text(geoids, serial))
            lines.append(line.text())
        else:
            screen.append(Line().put(1, "0  LATITUDE").put(20, "LONGITUDE").put(37, "ZONE   ")
                          .put(45, "CONVERGENCE    SCALE FACTOR").text())
            screen.append(Line().put(4, "NORTH").put(20, "WEST").text())
            screen.append("")
            line = Line().put(2, fmt_i(pd, 2, 2)).put(5, fmt_i(pm, 2, 2))
            line.put(8, fmt_f(ps, 8, 5)).put(19, fmt_i(ld, 3, 3)).put(23, fmt_i(lm, 2, 2))
            line.put(26, fmt_f(ls, 8, 5)).put(37, ZONES[zone][0]).put(45, sign + fmt_i(cd, 1))
            line.put(48, fmt_i(cm, 2)).put(51, fmt_f(cs, 5, 2)).put(62, fmt_f(k, 10, 8))
            screen.append(line.text())
        report.count += 1
        out.append(converted_record(record, what, lat, lon_w))
    return out, lines, screen


# ---------------------------------------------------------------------------------------------
# The fixtures

FORWARD = [
    make_record("*10*", name="OWENS VALLEY CONTROL", lead="JOB 7"),
    geoid84("11", "-285"),
    station80("11", "OWENS RIVER 1", (37, 10, 21.4974), (118, 12, 36.66267), "012355", "B"),
    station80("12", "BIG PINE", (37, 9, 44.15826), (118, 17, 8.80724), "123456", "R"),
    geoid84("12", "053"),
    make_record("*8O*", "16", "LETTER O IN THE CODE", [(45, "37000000000")]),
    station80("13", "SAWMILL POINT", (36, 58, 9.35077), (118, 3, 47.26436), "-12.35", "R"),
    geoid84("13", "-290"),
    station80("14", "LONE PINE", (36, 35, 52.85955), (118, 5, 20.24102), "001234", "P"),
    station80("15", "INYO CRATER", (37, 41, 3.62734), (118, 57, 28.27155), "250075", "M",
              direction="e"),
    make_record("*81*", "18", "GRID RECORD PASSED OVER",
                [(45, "2089584390"), (55, "00629921160"), (66, "0404")]),
    geoid84("13", "-301"),
    geoid84("15", "000"),
    station80("", "NO SERIAL NUMBER", (36, 47, 30.6531), (117, 51, 2.95), "000000", "B"),
    station80("17", "UNKNOWN CODE X", (37, 22, 18.85337), (118, 24, 55.60916), "004567", "X"),
    geoid84("", "123"),
]

FAULTY = [
    station80("31", "FIRST OF FIVE", (36, 12, 33.72538), (118, 44, 10.2432), "101010", "B"),
    station80("32", "SECOND OF FIVE", (36, 29, 5.55915), (119, 20, 41.37944), "202020", "L"),
    station80("33", "THIRD OF FIVE", (36, 30, 0.0), (119, 0, 0.0), "303030", "B"),
    station80("34", "FOURTH OF FIVE", (36, 7, 58.67788), (118, 31, 12.10889), "404040", "B"),
    station80("35", "FIFTH OF FIVE", (35, 55, 42.90911), (119, 45, 49.83817), "505050", "B"),
    geoid84("31", "-310"),
    geoid84("32", "-322"),
]
# The third record: an X in the latitude seconds columns 49-55.
FAULTY[2] = FAULTY[2][:50] + "X" + FAULTY[2][51:]

INVERSE = [
    station80("20", "GEODETIC RECORD COPIED", (37, 0, 12.5), (118, 10, 30.25), "045600", "B"),
    station81("21", "MAZOURKA", "2089584601", "00629921297", 404, "012345", "B"),
    geoid84("21", "-285"),
    station81("22", "NOT A ZONE", "2101234567", "00611111222", 9999, "002000", "B"),
    station81("23", "WAUCOBA", "0433217812", "06249814447", 2702, "156789", "R"),
    make_record("*99*", "99", "COMMENT RECORD COPIED", lead="NOTE"),
    station81("24", "PAPOOSE FLAT", "2115432109", "00588003765", 404, "224466", "E",
              trailing="4"),
    station81("25", "SAGEHEN", "  470123.7", "06301234567", 2702, "012345", "M", trailing="2"),
    geoid84("25", "053"),
    station81("27", "NO CONSTANTS YET", "0500000000", "00200000000", 5300, "000100", "B"),
    station81("26", "BLACK CANYON", "2127000611", "00640124124", 404, "  1234", "T"),
]

# An X in the northing columns of the third record: the run ends there, the output holds
# the two records before it, the listing the one station before it (with the geoid height
# of the *84* record that follows, read in the first pass).
INVERSE_FAULTY = INVERSE[:2] + [
    station81("28", "FAULTY NORTHING", "2089584601", "006299X1297", 404, "012345", "B"),
    INVERSE[2], INVERSE[4]]

# The typed station of the interactive listing after the forward.dat run.
TYPED = ("TYPED STATION", (36, 40, 12.34567), (118, 21, 45.67891), 404)


def typed_listing(forward_records, report):
    """An interactive forward listing: the page header of the last batch run's kind and
    project number, and the typed station, whose serial number 0 meets forward.dat's *84*
    record with blank serial columns."""
    name, lat, lon, zone = TYPED
    record = make_record("*80*", "", name, [(45, dms_text(*lat, 2)), (57, dms_text(*lon, 3))])
    lines = hdgp(report.iprint, report.title)
    forward_station_lines(report, geoid_table(forward_records), record, (zone, 0, 0), lines)
    return lines


def text_of(lines):
    return "".join(line + "\n" for line in lines)


def outputs():
    files = {}
    files["forward.dat"] = text_of(FORWARD)
    plain = [r for r in FORWARD if not has_code(r, "*84*")]
    files["forward_plain.dat"] = text_of(plain)
    files["faulty.dat"] = text_of(FAULTY)
    files["inverse.dat"] = text_of(INVERSE)
    # Read the input files back as the program reads them.
    forward_records = files["forward.dat"].splitlines()
    report = Report(1, "GPS-1234")
    listing, screen = forward_listing(forward_records, (404, 2702, 0), report)
    assert not screen
    files["forward.lis"] = text_of(listing)
    files["interactive.lis"] = text_of(typed_listing(forward_records, report))
    report = Report(3, "SECOND  ")
    listing, screen = forward_listing(files["forward_plain.dat"].splitlines(), (404, 2702, 0),
                                      report)
    files["forward_plain.lis"] = text_of(listing)
    report = Report(2, "G-12345 ")
    listing, screen = forward_listing(files["faulty.dat"].splitlines(), (404, 0, 0), report)
    assert report.count == 2 and screen[1] == FAULTY[2].ljust(80)
    files["faulty.lis"] = text_of(listing)

    inverse_records = files["inverse.dat"].splitlines()
    out, listing, screen = inverse_run(inverse_records, Report(2, "GPS-1234"), True)
    files["inverse.out"] = text_of(out)
    files["inverse.lis"] = text_of(listing)
    files["inverse_messages.txt"] = text_of(screen)
    out2, _, screen = inverse_run(inverse_records, Report(2, "GPS-1234"), False)
    assert out2 == out
    files["inverse_screen.txt"] = text_of(screen)

    files["inverse_faulty.dat"] = text_of(INVERSE_FAULTY)
    out, listing, screen = inverse_run(INVERSE_FAULTY, Report(1, "FAULT 81"), True)
    assert len(out) == 2 and screen[-1] == INVERSE_FAULTY[2].ljust(80)
    files["inverse_faulty.out"] = text_of(out)
    files["inverse_faulty.lis"] = text_of(listing)
    files["inverse_faulty_messages.txt"] = text_of(screen)
    return files


def main():
    check = "--check" in sys.argv[1:]
    files = outputs()
    for warning in dict.fromkeys(WARNINGS):
        print("warning:", warning, file=sys.stderr)
    stale = []
    DATA.mkdir(parents=True, exist_ok=True)
    for name, text in files.items():
        path = DATA / name
        if check:
            if not path.exists() or path.read_text() != text:
                stale.append(name)
        else:
            path.write_text(text)
    if check and stale:
        sys.exit("out of date: " + ", ".join(stale))
    print(("checked " if check else "wrote ") + f"{len(files)} files in {DATA}; closest "
          f"approach to a rounding boundary: {CLOSEST[0]:.3f} unit ({CLOSEST[1]})")
    return 1 if WARNINGS else 0


if __name__ == "__main__":
    sys.exit(main())
