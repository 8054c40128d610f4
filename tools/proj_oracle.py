#!/usr/bin/env python3
"""Independent oracle for the projection mathematics, computed with PROJ's `proj` program.

For every usable zone (a non-zero code whose type is L, T or O) this writes twenty points
spread over the zone: latitude and west longitude in decimal degrees, and the northing,
easting, grid convergence and grid scale factor that PROJ computes from the zone's own
defining constants on GRS 80 (+proj=lcc, +proj=tmerc, +proj=omerc +no_uoff).

Northing and easting are PROJ's forward projection. Convergence and scale factor come from
fourth-order central differences of PROJ's forward projection (steps of 1e-3 degree), which
resolve them to about 1e-6 arc second and 1e-11, far finer than the factors `proj -V` prints; the
script checks both against `proj -V` at the precision it prints.

Usage:  tools/proj_oracle.py [output file]
        (default: tests/projections/data/proj_oracle.txt beside this script's repository)
Needs:  the `proj` program (Debian package proj-bin).
"""

import math
import os
import re
import subprocess
import sys

# Zone list: slot, code, name (blanks as _), type, then the six defining constants.
# Columns by type -- L: central meridian (W), false easting, false northing, southern and
# northern standard parallel, latitude of origin.  T: central meridian (W), false easting,
# latitude of origin, scale denominator D, false northing, unused.  O: longitude of the
# centre (W), false easting, false northing, azimuth of the central line, latitude of the
# centre, scale denominator D.  Angles as DdMm; N rows and code 0000 are not usable.
ZONES = """
1   0101 AL_E T 85d50m   200000      30d30m      25000         0        0
2   0102 AL_W T 87d30m   600000      30d00m      15000         0        0
3   5001 AK_1 O 133d40m  5000000     -5000000    arctan(-0.75) 57d00m   10000
4   5002 AK_2 T 142d00m  500000      54d00m      10000         0        0
5   5003 AK_3 T 146d00m  500000      54d00m      10000         0        0
6   5004 AK_4 T 150d00m  500000      54d00m      10000         0        0
7   5005 AK_5 T 154d00m  500000      54d00m      10000         0        0
8   5006 AK_6 T 158d00m  500000      54d00m      10000         0        0
9   5007 AK_7 T 162d00m  500000      54d00m      10000         0        0
10  5008 AK_8 T 166d00m  500000      54d00m      10000         0        0
11  5009 AK_9 T 170d00m  500000      54d00m      10000         0        0
12  5010 AK10 L 176d00m  1000000     0           51d50m        53d50m   51d00m
13  0201 AZ_E T 110d10m  213360      31d00m      10000         0        0
14  0202 AZ_C T 111d55m  213360      31d00m      10000         0        0
15  0203 AZ_W T 113d45m  213360      31d00m      15000         0        0
16  0301 AR_N L 92d00m   400000      0           34d56m        36d14m   34d20m
17  0302 AR_S L 92d00m   400000      400000      33d18m        34d46m   32d40m
18  0401 CA_1 L 122d00m  2000000     500000      40d00m        41d40m   39d20m
19  0402 CA_2 L 122d00m  2000000     500000      38d20m        39d50m   37d40m
20  0403 CA_3 L 120d30m  2000000     500000      37d04m        38d26m   36d30m
21  0404 CA_4 L 119d00m  2000000     500000      36d00m        37d15m   35d20m
22  0405 CA_5 L 118d00m  2000000     500000      34d02m        35d28m   33d30m
23  0406 CA_6 L 116d15m  2000000     500000      32d47m        33d53m   32d10m
24  0501 CO_N L 105d30m  914401.8289 304800.6096 39d43m        40d47m   39d20m
25  0502 CO_C L 105d30m  914401.8289 304800.6096 38d27m        39d45m   37d50m
26  0503 CO_S L 105d30m  914401.8289 304800.6096 37d14m        38d26m   36d40m
27  0600 CT__ L 72d45m   304800.6096 152400.3048 41d12m        41d52m   40d50m
28  0700 DE__ T 75d25m   200000      38d00m      200000        0        0
29  0901 FL_E T 81d00m   200000      24d20m      17000         0        0
30  0902 FL_W T 82d00m   200000      24d20m      17000         0        0
31  0903 FL_N L 84d30m   600000      0           29d35m        30d45m   29d00m
32  1001 GA_E T 82d10m   200000      30d00m      10000         0        0
33  1002 GA_W T 84d10m   700000      30d00m      10000         0        0
34  5101 HI_1 T 155d30m  500000      18d50m      30000         0        0
35  5102 HI_2 T 156d40m  500000      20d20m      30000         0        0
36  5103 HI_3 T 158d00m  500000      21d10m      100000        0        0
37  5104 HI_4 T 159d30m  500000      21d50m      100000        0        0
38  5105 HI_5 T 160d10m  500000      21d40m      1             0        0
39  1101 ID_E T 112d10m  200000      41d40m      19000         0        0
40  1102 ID_C T 114d00m  500000      41d40m      19000         0        0
41  1103 ID_W T 115d45m  800000      41d40m      15000         0        0
42  1201 IL_E T 88d20m   300000      36d40m      40000         0        0
43  1202 IL_W T 90d10m   700000      36d40m      17000         0        0
44  1301 IN_E T 85d40m   100000      37d30m      30000         250000   0
45  1302 IN_W T 87d05m   900000      37d30m      30000         250000   0
46  1401 IA_N L 93d30m   1500000     1000000     42d04m        43d16m   41d30m
47  1402 IA_S L 93d30m   500000      0           40d37m        41d47m   40d00m
48  1501 KS_N L 98d00m   400000      0           38d43m        39d47m   38d20m
49  1502 KS_S L 98d30m   400000      400000      37d16m        38d34m   36d40m
50  1601 KY_N L 84d15m   500000      0           37d58m        38d58m   37d30m
51  1602 KY_S L 85d45m   500000      500000      36d44m        37d56m   36d20m
52  1701 LA_N L 92d30m   1000000     0           31d10m        32d40m   30d30m
53  1702 LA_S L 91d20m   1000000     0           29d18m        30d42m   28d30m
54  1703 LASH L 91d20m   1000000     0           26d10m        27d50m   25d30m
55  1801 ME_E T 68d30m   300000      43d40m      10000         0        0
56  1802 ME_W T 70d10m   900000      42d50m      30000         0        0
57  1900 MD__ L 77d00m   400000      0           38d18m        39d27m   37d40m
58  2001 MA_M L 71d30m   200000      750000      41d43m        42d41m   41d00m
59  2002 MA_I L 70d30m   500000      0           41d17m        41d29m   41d00m
60  0000 MI_N N 0        0           0           0             0        0
61  0000 MI_C N 0        0           0           0             0        0
62  0000 MI_S N 0        0           0           0             0        0
63  2111 MI_N L 87d00m   8000000     0           45d29m        47d05m   44d47m
64  2112 MI_C L 84d22m   6000000     0           44d11m        45d42m   43d19m
65  2113 MI_S L 84d22m   4000000     0           42d06m        43d40m   41d30m
66  2201 MN_N L 93d06m   800000      100000      47d02m        48d38m   46d30m
67  2202 MN_C L 94d15m   800000      100000      45d37m        47d03m   45d00m
68  2203 MN_S L 94d00m   800000      100000      43d47m        45d13m   43d00m
69  2301 MS_E T 88d50m   300000      29d30m      20000         0        0
70  2302 MS_W T 90d20m   700000      29d30m      20000         0        0
71  2401 MO_E T 90d30m   250000      35d50m      15000         0        0
72  2402 MO_C T 92d30m   500000      35d50m      15000         0        0
73  2403 MO_W T 94d30m   850000      36d10m      17000         0        0
74  2500 MT__ L 109d30m  600000      0           45d00m        49d00m   44d15m
75  0000 MT__ N 0        0           0           0             0        0
76  0000 MT__ N 0        0           0           0             0        0
77  2600 NE__ L 100d00m  500000      0           40d00m        43d00m   39d50m
78  0000 NE__ N 0        0           0           0             0        0
79  2701 NV_E T 115d35m  200000      34d45m      10000         8000000  0
80  2702 NV_C T 116d40m  500000      34d45m      10000         6000000  0
81  2703 NV_W T 118d35m  800000      34d45m      10000         4000000  0
82  2800 NH__ T 71d40m   300000      42d30m      30000         0        0
83  2900 NJ__ T 74d30m   150000      38d50m      10000         0        0
84  3001 NM_E T 104d20m  165000      31d00m      11000         0        0
85  3002 NM_C T 106d15m  500000      31d00m      10000         0        0
86  3003 NM_W T 107d50m  830000      31d00m      12000         0        0
87  3101 NY_E T 74d30m   150000      38d50m      10000         0        0
88  3102 NY_C T 76d35m   250000      40d00m      16000         0        0
89  3103 NY_W T 78d35m   350000      40d00m      16000         0        0
90  3104 NY_L L 74d00m   300000      0           40d40m        41d02m   40d10m
91  3200 NC__ L 79d00m   609601.22   0           34d20m        36d10m   33d45m
92  3301 ND_N L 100d30m  600000      0           47d26m        48d44m   47d00m
93  3302 ND_S L 100d30m  600000      0           46d11m        47d29m   45d40m
94  3401 OH_N L 82d30m   600000      0           40d26m        41d42m   39d40m
95  3402 OH_S L 82d30m   600000      0           38d44m        40d02m   38d00m
96  3501 OK_N L 98d00m   600000      0           35d34m        36d46m   35d00m
97  3502 OK_S L 98d00m   600000      0           33d56m        35d14m   33d20m
98  3601 OR_N L 120d30m  2500000     0           44d20m        46d00m   43d40m
99  3602 OR_S L 120d30m  1500000     0           42d20m        44d00m   41d40m
100 3701 PA_N L 77d45m   600000      0           40d53m        41d57m   40d10m
101 3702 PA_S L 77d45m   600000      0           39d56m        40d58m   39d20m
102 3800 RI__ T 71d30m   100000      41d05m      160000        0        0
103 3900 SC__ L 81d00m   609600      0           32d30m        34d50m   31d50m
104 4001 SD_N L 100d00m  600000      0           44d25m        45d41m   43d50m
105 4002 SD_S L 100d20m  600000      0           42d50m        44d24m   42d20m
106 4100 TN__ L 86d00m   600000      0           35d15m        36d25m   34d20m
107 4201 TX_N L 101d30m  200000      1000000     34d39m        36d11m   34d00m
108 4202 TXNC L 98d30m   600000      2000000     32d08m        33d58m   31d40m
109 4203 TX_C L 100d20m  700000      3000000     30d07m        31d53m   29d40m
110 4204 TXSC L 99d00m   600000      4000000     28d23m        30d17m   27d50m
111 4205 TX_S L 98d30m   300000      5000000     26d10m        27d50m   25d40m
112 4301 UT_N L 111d30m  500000      1000000     40d43m        41d47m   40d20m
113 4302 UT_C L 111d30m  500000      2000000     39d01m        40d39m   38d20m
114 4303 UT_S L 111d30m  500000      3000000     37d13m        38d21m   36d40m
115 4400 VT__ T 72d30m   500000      42d30m      28000         0        0
116 4501 VA_N L 78d30m   3500000     2000000     38d02m        39d12m   37d40m
117 4502 VA_S L 78d30m   3500000     1000000     36d46m        37d58m   36d20m
118 4601 WA_N L 120d50m  500000      0           47d30m        48d44m   47d00m
119 4602 WA_S L 120d30m  500000      0           45d50m        47d20m   45d20m
120 4701 WV_N L 79d30m   600000      0           39d00m        40d15m   38d30m
121 4702 WV_S L 81d00m   600000      0           37d29m        38d53m   37d00m
122 4801 WI_N L 90d00m   600000      0           45d34m        46d46m   45d10m
123 4802 WI_C L 90d00m   600000      0           44d15m        45d30m   43d50m
124 4803 WI_S L 90d00m   600000      0           42d44m        44d04m   42d00m
125 4901 WY_E T 105d10m  200000      40d30m      16000         0        0
126 4902 WYEC T 107d20m  400000      40d30m      16000         100000   0
127 4903 WYWC T 108d45m  600000      40d30m      16000         0        0
128 4904 WY_W T 110d05m  800000      40d30m      16000         100000   0
129 5200 PRVI L 66d26m   200000      200000      18d02m        18d26m   17d50m
130 0000 VIZ1 N 0        0           0           0             0        0
131 0000 VISX N 0        0           0           0             0        0
132 5300 AS__ N 0        0           0           0             0        0
133 5400 GU__ T 215d15m  100000      13d30m      1             200000   0
134 1600 KY1Z L 85d45m   1500000     1000000     37d05m        38d40m   36d20m
135 0000 GU__ T 215d15m  200000      13d30m      1             100000   0
"""

A = 6378137.0
RF = 298.257222101
F = 1.0 / RF
E2 = 2.0 * F - F * F
STEP_DEG = 1e-3  # difference step for convergence and scale factor
MAX_NONCONFORMAL = 5e-11


def angle(text):
    """DdMm or a plain number, in decimal degrees."""
    m = re.fullmatch(r"(-?)(\d+)d(\d+)m", text)
    if m:
        value = int(m.group(2)) + int(m.group(3)) / 60.0
        return -value if m.group(1) else value
    if text == "arctan(-0.75)":
        return math.degrees(math.atan(-0.75))
    return float(text)


def zones():
    for line in ZONES.strip().splitlines():
        f = line.split()
        slot, code, name, kind = int(f[0]), int(f[1]), f[2].replace("_", " "), f[3]
        if code == 0 or kind == "N":
            continue
        yield slot, code, name, kind, [angle(v) for v in f[4:10]]


def proj_definition(name, kind, c):
    ell = "+ellps=GRS80 +units=m +no_defs"
    if kind == "L":
        return (f"+proj=lcc +lat_1={c[3]!r} +lat_2={c[4]!r} +lat_0={c[5]!r} "
                f"+lon_0={-c[0]!r} +x_0={c[1]!r} +y_0={c[2]!r} {ell}")
    if kind == "T":
        k0 = 1.0 if name in ("HI 5", "GU  ") else 1.0 - 1.0 / c[3]
        return (f"+proj=tmerc +lat_0={c[2]!r} +lon_0={-c[0]!r} +k_0={k0!r} "
                f"+x_0={c[1]!r} +y_0={c[4]!r} {ell}")
    alpha = c[3]
    return (f"+proj=omerc +lat_0={c[4]!r} +lonc={-c[0]!r} +alpha={alpha!r} +gamma={alpha!r} "
            f"+k={1.0 - 1.0 / c[5]!r} +x_0={c[1]!r} +y_0={c[2]!r} +no_uoff {ell}")


def points(kind, c):
    """Twenty (latitude, west longitude) pairs over the zone, the grid origin among them."""
    if kind == "L":
        lam0, phib, phi2 = c[0], c[5], c[4]
        lats = [phib + (phi2 + 0.4 - phib) * f for f in (0.0, 0.37, 0.71, 1.0)]
        lons = [lam0 + d for d in (-2.6, -1.1, 0.0, 1.4, 2.9)]
    elif kind == "T":
        lam0, phi0 = c[0], c[2]
        lats = [phi0 + d for d in (0.0, 1.3, 2.7, 4.1)]
        lons = [lam0 + d for d in (-1.6, -0.7, 0.0, 0.8, 1.7)]
    else:
        lats = [54.6, 55.8, 57.0, 58.4, 59.8]
        lons = [130.2, c[0], 137.0, 140.6]
    out = []
    for lat in lats:
        for lon in lons:
            out.append((float(f"{lat:.10f}"), float(f"{lon:.10f}")))
    return out


def run_proj(definition, lonlat, extra=()):
    text = "".join(f"{-lon:.10f} {lat:.10f}\n" for lat, lon in lonlat)
    done = subprocess.run(["proj", *extra, *definition.split()], input=text,
                          capture_output=True, text=True, check=True)
    return done.stdout


def forward(definition, lonlat):
    rows = run_proj(definition, lonlat, ("-f", "%.10f")).split("\n")
    return [tuple(float(v) for v in r.split()[:2]) for r in rows if r.strip()]


def verbose_factors(definition, lonlat):
    """Scale factor and convergence (degrees) as `proj -V` prints them."""
    out = run_proj(definition, lonlat, ("-V",))
    ks = [float(v) for v in re.findall(r"Parallel scale \(k\) : +([0-9.]+)", out)]
    gs = [float(v) for v in re.findall(r"Convergence : .*\[ *(-?[0-9.]+) *\]", out)]
    return ks, gs


OFFSETS = (2, 1, -1, -2)  # stencil of f' = (-f(2h) + 8 f(h) - 8 f(-h) + f(-2h)) / 12h


def derivative(values, i):
    """Fourth-order central difference of component i over the OFFSETS stencil."""
    f2, f1, m1, m2 = (v[i] for v in values)
    return (-f2 + 8.0 * f1 - 8.0 * m1 + m2) / (12.0 * math.radians(STEP_DEG))


def gamma_and_k(lat, along_phi, along_lam):
    """Convergence (arc seconds, positive east) and scale factor from the derivatives."""
    x_phi = derivative(along_phi, 0)
    y_phi = derivative(along_phi, 1)
    x_lam = derivative(along_lam, 0)  # with respect to east longitude
    y_lam = derivative(along_lam, 1)
    s = math.sin(math.radians(lat))
    w2 = 1.0 - E2 * s * s
    nu = A / math.sqrt(w2)                   # prime-vertical radius
    rho = A * (1.0 - E2) / (w2 * math.sqrt(w2))  # meridian radius
    k_parallel = math.hypot(x_lam, y_lam) / (nu * math.cos(math.radians(lat)))
    k_meridian = math.hypot(x_phi, y_phi) / rho
    if abs(k_parallel - k_meridian) > MAX_NONCONFORMAL:
        raise SystemExit(f"not conformal at {lat}: {k_parallel} {k_meridian}")
    # True north on the grid leans west of grid north east of the central meridian.
    gamma = math.degrees(math.atan2(-x_phi, y_phi)) * 3600.0
    return gamma, k_parallel


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "..", "tests", "projections", "data", "proj_oracle.txt")
    lines = [
        "# Oracle points computed by tools/proj_oracle.py with PROJ's proj program, GRS 80.",
        "# code latitude(deg) longitude(deg, west) northing(m) easting(m) convergence(arcsec) k",
    ]
    for slot, code, name, kind, c in zones():
        definition = proj_definition(name, kind, c)
        pts = points(kind, c)
        d = STEP_DEG
        stencil = []
        for lat, lon in pts:
            stencil.append((lat, lon))
            stencil += [(lat + j * d, lon) for j in OFFSETS]
            stencil += [(lat, lon - j * d) for j in OFFSETS]  # west longitude: east is minus
        xy = forward(definition, stencil)
        ks, gs = verbose_factors(definition, pts)
        per = 1 + 2 * len(OFFSETS)
        for i, (lat, lon) in enumerate(pts):
            block = xy[per * i:per * (i + 1)]
            centre = block[0]
            gamma, k = gamma_and_k(lat, block[1:5], block[5:9])
            if abs(k - ks[i]) > 6e-9 or abs(gamma - gs[i] * 3600.0) > 2e-4:
                raise SystemExit(f"zone {code:04d} at {lat} {lon}: differences give "
                                 f"{gamma} {k}, proj -V gives {gs[i] * 3600.0} {ks[i]}")
            lines.append(f"{code:04d} {lat:.10f} {lon:.10f} {centre[1]:.6f} {centre[0]:.6f} "
                         f"{gamma:.6f} {k:.12f}")
    with open(target, "w") as out:
        out.write("\n".join(lines) + "\n")
    print(f"{len(lines) - 2} points written to {target}")


if __name__ == "__main__":
    main()
