#!/usr/bin/env python3
"""Writes src/zones/zone_counties.cpp: the legal areas of the zones, as the counties that
PROJ's EPSG database names for each zone, drawn from the U.S. Census Bureau's cartographic
county boundaries of 2017 at 1:10,000,000 as the npm package us-atlas ships them
(counties-10m.json, TopoJSON; public-domain data, package licence ISC).

Each zone's area description in proj.db reads "United States (USA) - Colorado - counties
Arapahoe; Chaffee; ...". The join of those names with the Census names places each county
by one of these rules, and the table's comments say which:
  name        the names agree once spelled alike (case, spaces, "St."/"St", apostrophes:
              "De Kalb" is DeKalb, "Prince Georges" is Prince George's); whole names only,
              so King never takes King William
  alias       EPSG keeps an older or misspelt name (ALIASES below: Dade is Miami-Dade)
  county      a name both a county and an independent city bear (Richmond, Virginia;
              Baltimore, Maryland; St. Louis, Missouri) is the county; the city is then
              placed by its neighbours
  neighbours  a county equivalent EPSG does not name (an independent city) takes the zone
              of the counties around it, by the length of boundary they share
  split       a county EPSG divides by a parallel ("Grant north of approximately
              47°30'N") is its own region, with the zone on either side of the parallel
  state       a state of one zone is that zone, whole
The state is read from the description's start ("New York mainland - counties of ... New
York" is the state New York, then the county New York), never from the county list.
Zones whose description names meridians or the whole state of another zone (Alaska,
Hawaii, Kentucky's single zone, Louisiana offshore) have no region here:
their boxes alone name them.

The regions are stored as the TopoJSON arcs that bound them: an arc two counties of one
region share is dropped, so each region is the even-odd union of its remaining arcs.

Needs the Python standard library, proj.db, us-atlas (`npm install us-atlas`) and
clang-format.
Usage: tools/zone_counties.py US_ATLAS_FOLDER [output file]
"""

import collections
import json
import math
import pathlib
import re
import shutil
import sqlite3
import subprocess
import sys
import unicodedata

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tools"))
from epsg_zones import metre_zones  # noqa: E402
PROJ_DB = "/usr/share/proj/proj.db"

# EPSG's name -> the Census name, per state.
ALIASES = {
    ("Florida", "dade"): "miamidade",
    ("North Dakota", "mountrial"): "mountrail",
    ("South Dakota", "shannon"): "oglalalakota",
}
# Lands a zone holds whole that its description names otherwise or not at all: the
# Virgin Islands of zone 5200 ("Puerto Rico and US Virgin Islands"); Guam, which EPSG
# lacks; and the District of Columbia, which has no zone of its own and uses Maryland's.
WHOLE = {"United States Virgin Islands": 5200, "Guam": 5400, "District of Columbia": 1900}
# The latitude of a split written in degrees and minutes.
SPLIT = re.compile(r"^(.*?) (north|south) of approximately (\d+)°(\d+)'N$")


def descriptions():
    """{zone code: area description} of each zone's metre CRS."""
    db = sqlite3.connect(PROJ_DB)
    query = (
        "select e.description from usage u join extent e on e.auth_name = u.extent_auth_name"
        " and e.code = u.extent_code where u.object_table_name = 'projected_crs'"
        " and u.object_auth_name = 'EPSG' and u.object_code = ?"
    )
    return {zone: db.execute(query, (str(epsg),)).fetchone()[0] for epsg, zone in metre_zones().items()}


def spelled(name):
    """A name as both sources spell it alike."""
    name = unicodedata.normalize("NFKD", name).lower().replace("st.", "st").replace("ste.", "ste")
    return re.sub(r"[^a-z]", "", name)


def parse(description, state_names):
    """(state, [(county name, split or None)]) of one description, or None."""
    text = description.removeprefix("United States (USA) - ")
    state = next((s for s in sorted(state_names, key=len, reverse=True) if text.startswith(s)), None)
    at = re.search(r"counties( of)?:? ", text)
    if state is None or at is None:
        return state, None
    counties = []
    for item in text[at.end():].rstrip(".").split(";"):
        item = item.strip()
        split = SPLIT.match(item)
        if split:
            name, side, deg, minutes = split.groups()
            counties.append((name, (side, int(deg) + int(minutes) / 60)))
        elif item:
            counties.append((item, None))
    return state, counties


def decoded_arcs(topology):
    """Each arc as absolute quantized points."""
    arcs = []
    for arc in topology["arcs"]:
        x = y = 0
        points = []
        for dx, dy in arc:
            x += dx
            y += dy
            points.append((x, y))
        arcs.append(points)
    return arcs


def arc_refs(geometry):
    """The arc indices of a county, each as often as its rings use it."""
    rings = geometry["arcs"] if geometry["type"] == "Polygon" else sum(geometry["arcs"], [])
    return [a if a >= 0 else ~a for ring in rings for a in ring]


def boundary(counties):
    """The arcs bounding a set of counties: those its counties use an odd number of times."""
    uses = collections.Counter(a for c in counties for a in c["refs"])
    return sorted(a for a, n in uses.items() if n % 2)


def arc_length(points):
    return sum(math.dist(p, q) for p, q in zip(points, points[1:]))


def place_by_neighbours(unplaced, placed, arcs):
    """Zones of the county equivalents EPSG does not name, from the counties around them."""
    owner = collections.defaultdict(set)
    for c in placed:
        for a in c["refs"]:
            owner[a].add(c["zone"])
    for c in unplaced:
        shared = collections.Counter()
        for a in c["refs"]:
            for zone in owner[a]:
                shared[zone] += arc_length(arcs[a])
        if shared:
            c["zone"], c["rule"] = shared.most_common(1)[0][0], "neighbours"


def join(topology, zone_text):
    """Every county with its zone (or split) and the rule that placed it; and what failed."""
    states = {g["id"]: g["properties"]["name"] for g in topology["objects"]["states"]["geometries"]}
    counties = []
    for g in topology["objects"]["counties"]["geometries"]:
        counties.append(
            {"id": g["id"], "name": g["properties"]["name"], "state": states.get(g["id"][:2]),
             "refs": arc_refs(g), "zone": None, "rule": None, "split": None}
        )
    by_state = collections.defaultdict(list)
    for c in counties:
        by_state[c["state"]].append(c)
    zones_of_state = collections.defaultdict(list)
    failures = []
    for zone, text in sorted(zone_text.items()):
        state, names = parse(text, by_state.keys())
        if state is None:
            failures.append(f"{zone:04d}: no state of us-atlas in '{text}'")
            continue
        zones_of_state[state].append((zone, names))
    for state, zone in WHOLE.items():
        zones_of_state[state].append((zone, None))
    for state, zones in zones_of_state.items():
        if all(names is None for _, names in zones) and len(zones) > 1:
            continue  # meridians and islands: the boxes alone
        if len(zones) == 1:
            for c in by_state[state]:
                c["zone"], c["rule"] = zones[0][0], "state"
            continue
        for zone, names in zones:
            for name, split in names or []:
                want = ALIASES.get((state, spelled(name)), spelled(name))
                found = [c for c in by_state[state] if spelled(c["name"]) == want]
                rule = "name" if want == spelled(name) else "alias"
                if len(found) > 1:
                    # An independent city shares the county's name; its code is 510 or more.
                    found = [c for c in found if int(c["id"][2:]) < 500]
                    rule = "county"
                if len(found) != 1:
                    failures.append(f"{zone:04d}: no county '{name}' in {state}")
                    continue
                c = found[0]
                if split:
                    side, lat = split
                    c["split"] = dict(c["split"] or {}, lat=lat, **{side: zone})
                    c["rule"] = "split"
                else:
                    c["zone"], c["rule"] = zone, rule
        placed = [c for c in by_state[state] if c["zone"] is not None]
        unplaced = [c for c in by_state[state] if c["zone"] is None and c["split"] is None]
        place_by_neighbours(unplaced, placed, decoded_arcs(topology))
        for c in unplaced:
            if c["zone"] is None:
                failures.append(f"{state}: county {c['name']} ({c['id']}) is in no zone")
    return counties, failures


def regions(counties):
    """(zone, north zone, south zone, latitude of the split, arcs) per region."""
    by_zone = collections.defaultdict(list)
    out = []
    for c in counties:
        if c["split"]:
            s = c["split"]
            out.append((0, s.get("north", 0), s.get("south", 0), s["lat"], boundary([c])))
        elif c["zone"]:
            by_zone[c["zone"]].append(c)
    for zone, members in by_zone.items():
        out.append((zone, 0, 0, 0.0, boundary(members)))
    return sorted(out, key=lambda r: (r[0], r[1]))


def comment_lines(counties):
    """Per zone, its counties; each placed by any rule but a plain name says its rule."""
    by_zone = collections.defaultdict(list)
    for c in counties:
        if c["split"]:
            for side in ("north", "south"):
                if side in c["split"]:
                    by_zone[c["split"][side]].append(f"{c['name']} {side} of {c['split']['lat']:.4f}"
                                                     " (split)")
        elif c["rule"] == "state":
            whole = f"{c['state']}, whole (state)"
            if whole not in by_zone[c["zone"]]:
                by_zone[c["zone"]].append(whole)
        elif c["zone"]:
            by_zone[c["zone"]].append(c["name"] + ("" if c["rule"] == "name" else f" ({c['rule']})"))
    lines = []
    for zone in sorted(by_zone):
        text = f"{zone:04d}: " + "; ".join(sorted(by_zone[zone]))
        while len(text) > 97:
            cut = text.rfind(" ", 0, 97)
            lines.append("// " + text[:cut])
            text = "  " + text[cut + 1:]
        lines.append("// " + text)
    return lines


def numbers(values, indent="    ", width=100):
    lines, line = [], indent
    for v in values:
        item = f"{v},"
        if len(line) + len(item) + 1 > width:
            lines.append(line.rstrip())
            line = indent
        line += item + " "
    if line.strip():
        lines.append(line.rstrip())
    return lines


def write(topology, counties, out):
    arcs = decoded_arcs(topology)
    table = regions(counties)
    used = sorted({a for *_, refs in table for a in refs})
    index = {a: i for i, a in enumerate(used)}
    points, starts = [], [0]
    for a in used:
        points.extend(v for p in arcs[a] for v in p)
        starts.append(len(points) // 2)
    refs, region_lines = [], []
    for zone, north, south, lat, arc_list in table:
        first = len(refs)
        refs.extend(index[a] for a in arc_list)
        xs = [x for a in arc_list for x, _ in arcs[a]]
        ys = [y for a in arc_list for _, y in arcs[a]]
        box = f"{{{min(xs)}, {min(ys)}, {max(xs)}, {max(ys)}}}"
        region_lines.append(f"    {{{zone}, {north}, {south}, {lat!r}, {first}, {len(refs)}, {box}}},")
    scale, translate = topology["transform"]["scale"], topology["transform"]["translate"]
    lines = [
        "// The legal areas of the zones: the counties EPSG names for each zone, drawn from the",
        "// U.S. Census Bureau's cartographic county boundaries, 2017, at 1:10,000,000 (us-atlas).",
        "// Written by tools/zone_counties.py; do not edit by hand.",
        "//",
        "// The counties of each zone; a county placed by a rule other than its name says which.",
    ]
    lines += comment_lines(counties)
    lines += [
        '#include "zones/zone_counties.h"',
        "",
        "namespace korvan {",
        "",
        "namespace {",
        "",
        "// Quantized longitude and latitude: degrees = translate + scale * value.",
        "constexpr std::int32_t kPoints[]{",
    ]
    lines += numbers(points)
    lines += ["};", "", "// Where each arc starts in kPoints, in points.", "constexpr std::int32_t kArcStarts[]{"]
    lines += numbers(starts)
    lines += ["};", "", "constexpr std::int32_t kRegionArcs[]{"]
    lines += numbers(refs)
    lines += ["};", "", "constexpr CountyRegion kRegions[]{"]
    lines += region_lines
    lines += [
        "};",
        "",
        "}  // namespace",
        "",
        f"const CountyMap county_map{{{{{scale[0]!r}, {scale[1]!r}}}, {{{translate[0]!r}, {translate[1]!r}}},",
        "                            kPoints, kArcStarts, kRegionArcs, kRegions};",
        "",
        "}  // namespace korvan",
        "",
    ]
    out.write_text("\n".join(lines))


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    atlas = pathlib.Path(sys.argv[1])
    out = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else ROOT / "src/zones/zone_counties.cpp"
    topology = json.loads((atlas / "counties-10m.json").read_text())
    counties, failures = join(topology, descriptions())
    write(topology, counties, out)
    # Laid out as the committed .clang-format lays out every C++ file.
    if shutil.which("clang-format"):
        subprocess.run(["clang-format", "-i", str(out)], check=True, cwd=ROOT)
    for failure in failures:
        print(failure, file=sys.stderr)


if __name__ == "__main__":
    main()
