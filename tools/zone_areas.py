#!/usr/bin/env python3
"""Writes src/zones/zone_areas.cpp: for every zone code, the EPSG codes of its metre, US
survey foot and international foot definitions and the zone's area of use, from PROJ's
EPSG database.

The metre CRS of each zone is the one tests/zones/data/epsg_zones.txt ties to it (see
tools/epsg_zones.py). The foot CRSs are those whose conversion has the same name with
"(US Survey feet)" or "(International feet)" in place of "(meters)", on the same NAD83
base. The area of use is the bounding box (south, west, north, east, degrees, east
positive) that EPSG gives for the metre CRS. Guam, which EPSG lacks, takes its box from
the zone's own definition: one degree of latitude and of longitude centred on the
origin, 13 deg 30' N, 144 deg 45' E, which holds the island and its waters.

Needs only the Python standard library and `projinfo` (Debian proj-bin).
Usage: tools/zone_areas.py [output file]   (default src/zones/zone_areas.cpp)
       tools/zone_areas.py --check         (fails if the committed table differs)
"""

import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from epsg_zones import NAD83_GEOGRAPHIC_CRS, metre_zones, nad83_crs_list, projinfo  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent
UNIT_SUFFIXES = {"(meters)": "m", "(US Survey feet)": "us-ft", "(International feet)": "ft"}
GUAM = (5400, "NAD83 / Guam", 13.0, 144.25, 14.0, 145.25)


def describe(epsg):
    """(conversion name, base CRS code, bounding box) of one projected CRS."""
    wkt = projinfo(f"EPSG:{epsg}", "-o", "WKT2:2019", "-q")
    conversion = re.search(r'CONVERSION\["([^"]+)"', wkt).group(1)
    base = int(re.search(r'BASEGEOGCRS\[.*?ID\["EPSG",(\d+)\]\]', wkt, re.S).group(1))
    box = tuple(float(v) for v in re.search(r"BBOX\[([^\]]+)\]", wkt).group(1).split(","))
    return conversion, base, box


def stem_and_unit(conversion):
    for suffix, unit in UNIT_SUFFIXES.items():
        if conversion.endswith(" " + suffix):
            return conversion[: -len(suffix) - 1], unit
    return None, None


def zone_rows():
    by_metre_crs = metre_zones()
    crs = {}  # stem -> {unit: (epsg, name, box)}
    for epsg, name in nad83_crs_list():
        conversion, base, box = describe(epsg)
        stem, unit = stem_and_unit(conversion)
        if base != NAD83_GEOGRAPHIC_CRS or stem is None:
            continue
        crs.setdefault(stem, {}).setdefault(unit, (epsg, name, box))
    rows = {}
    for units in crs.values():
        if "m" not in units or units["m"][0] not in by_metre_crs:
            continue
        epsg_m, name, box = units["m"]
        zone = by_metre_crs[epsg_m]
        us_ft = units.get("us-ft", (0,))[0]
        ft = units.get("ft", (0,))[0]
        rows[zone] = (zone, name, epsg_m, us_ft, ft) + box
    code, name, *box = GUAM
    rows[code] = (code, name, 0, 0, 0, *box)
    return [rows[zone] for zone in sorted(rows)]


def main():
    check = sys.argv[1:] == ["--check"]
    committed = ROOT / "src/zones/zone_areas.cpp"
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 and not check else committed
    rows = zone_rows()
    lines = [
        "// The EPSG codes and areas of use of the zones, from PROJ's EPSG database.",
        "// Written by tools/zone_areas.py; do not edit by hand.",
        '#include "zones/zone_areas.h"',
        "",
        "namespace korvan {",
        "",
        "namespace {",
        "",
        "constexpr ZoneArea kAreas[]{",
    ]
    for zone, name, m, us, ft, south, west, north, east in rows:
        lines.append(
            f'    {{{zone}, "{name}", {m}, {us}, {ft}, {south!r}, {west!r}, {north!r}, {east!r}}},'
        )
    lines += ["};", "", "}  // namespace", "", "const std::span<const ZoneArea> zone_areas(kAreas);", "",
              "}  // namespace korvan", ""]
    text = "\n".join(lines)
    if check:
        if committed.read_text() != text:
            sys.exit(f"{committed} differs from what PROJ's EPSG database gives; run tools/zone_areas.py")
        print(f"{committed}: {len(rows)} zones agree with PROJ")
        return
    out.write_text(text)
    print(f"{len(rows)} zones written to {out}")


if __name__ == "__main__":
    main()
