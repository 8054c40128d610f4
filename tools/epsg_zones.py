#!/usr/bin/env python3
"""Writes the NAD 83 state plane zone definitions that PROJ's EPSG database holds.

The output is the reference data of the zone table test: one line per zone with its
four-digit zone code, the EPSG code of the projected CRS, the PROJ projection name and
the defining parameters exactly as `projinfo -o PROJ` prints them (degrees, metres,
scale factor), followed by the CRS name as a comment.

How a CRS is tied to a zone code: EPSG numbers the metre conversion of each SPCS 83 zone
as the zone code plus 10030 (zone 0404, "SPCS83 California zone 4 (meters)", is
conversion 10434).  Every current CRS named "NAD83 / ..." in metres whose conversion is
an "SPCS83 ... (meters)" one becomes a line; deprecated CRSs are not listed by projinfo.

Needs only the Python standard library and the `projinfo` command (Debian proj-bin).
Usage: tools/epsg_zones.py [output file]   (default tests/zones/data/epsg_zones.txt)
"""

import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

SPCS83_CONVERSION_OFFSET = 10030

# Conversions outside that numbering.  Kentucky North: EPSG deprecated CRS 26979 (both
# standard parallels at 37 58') and gave its replacement, 2205, the new conversion 15303.
RENUMBERED_CONVERSIONS = {15303: 1601}
NAD83_GEOGRAPHIC_CRS = 4269

# PROJ parameters that say nothing about the zone itself.
IGNORED_PARAMETERS = {"ellps", "datum", "towgs84", "units", "no_defs", "type", "proj"}


def projinfo(*args):
    result = subprocess.run(["projinfo", *args], capture_output=True, text=True, check=True)
    return result.stdout


def nad83_crs_list():
    """(EPSG code, name) of every current projected CRS on plain NAD83."""
    found = []
    for line in projinfo("--list-crs", "projected").splitlines():
        match = re.fullmatch(r'EPSG:(\d+) "(NAD83 / .*)"', line.strip())
        if match:
            found.append((int(match.group(1)), match.group(2)))
    return found


def conversion_code(name):
    """EPSG code of the conversion with this name, from its WKT's closing ID."""
    wkt = projinfo("-k", "operation", name, "-o", "WKT2:2019", "-q")
    return int(re.findall(r'ID\["EPSG",(\d+)\]\]\s*$', wkt)[0])


def describe(epsg):
    """(conversion name, base CRS code, PROJ string) of one projected CRS."""
    wkt = projinfo(f"EPSG:{epsg}", "-o", "WKT2:2019", "-q")
    conversion = re.search(r'CONVERSION\["([^"]+)"', wkt).group(1)
    base = int(re.search(r'BASEGEOGCRS\[.*?ID\["EPSG",(\d+)\]\]', wkt, re.S).group(1))
    proj = " ".join(projinfo(f"EPSG:{epsg}", "-o", "PROJ", "-q").split())
    return conversion, base, proj


def parse_proj(proj):
    """Splits "+proj=lcc +lat_0=35.5 +no_uoff ..." into {"proj": "lcc", "lat_0": "35.5",
    "no_uoff": "", ...}."""
    return dict(token[1:].partition("=")[::2] for token in proj.split())


def zone_lines():
    zones = {}
    for epsg, name in nad83_crs_list():
        conversion, base, proj = describe(epsg)
        params = parse_proj(proj)
        if base != NAD83_GEOGRAPHIC_CRS or params.get("units") != "m":
            continue
        if not re.fullmatch(r"SPCS83 .* \(meters\)", conversion):
            continue
        if params.get("ellps", "GRS80") != "GRS80" or params.get("datum", "NAD83") != "NAD83":
            sys.exit(f"EPSG:{epsg} is not on the GRS 80 ellipsoid: {proj}")
        code = conversion_code(conversion)
        zone = RENUMBERED_CONVERSIONS.get(code, code - SPCS83_CONVERSION_OFFSET)
        if not 100 <= zone <= 5999:
            sys.exit(f"EPSG:{epsg} ({conversion}) has conversion {code}, outside the zone numbering")
        if zone in zones:
            sys.exit(f"zone {zone:04d} has two CRSs: {zones[zone]} and EPSG:{epsg}")
        values = " ".join(
            f"{key}={value}" if value else key
            for key, value in params.items()
            if key not in IGNORED_PARAMETERS
        )
        zones[zone] = f"{zone:04d} {epsg:5d} {params['proj']:<5} {values}  # {name}"
    return [zones[zone] for zone in sorted(zones)]


def metre_zones():
    """{metre EPSG code: zone code} from the zone fixture this script writes."""
    zones = {}
    for line in (ROOT / "tests/zones/data/epsg_zones.txt").read_text().splitlines():
        if line.startswith("#") or not line.strip():
            continue
        fields = line.split()
        zones[int(fields[1])] = int(fields[0])
    return zones


def main():
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "tests/zones/data/epsg_zones.txt"
    lines = zone_lines()
    header = [
        "# NAD 83 state plane zones in metres from PROJ's EPSG database, written by",
        "# tools/epsg_zones.py; do not edit by hand.",
        "# zone epsg  proj  parameters as PROJ gives them (degrees, metres, scale factor)  # CRS",
    ]
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text("\n".join(header + lines) + "\n")
    print(f"{len(lines)} zones written to {out}")


if __name__ == "__main__":
    main()
