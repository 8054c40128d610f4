#!/usr/bin/env python3
"""Writes a small forward listing (explanation page, two page headers, three
station lines) and the bytes a printer gets for it: each "1" line becomes a
form feed alone on its line, every other line is blank-padded or cut to 133
columns, and two form feeds end the print-out; every line, the form feeds'
lines too, ends in carriage return and line feed.

The station values: 33 00 00 N, 086 00 00 W in AL E is the worked example of
the forward formatting; 32 30 00 N, 086 30 00 W was converted with PROJ's
cs2cs (EPSG:4269 to EPSG:26929) and proj -V for the convergence and scale.
"""
import pathlib

here = pathlib.Path(__file__).resolve().parent


def line(*pieces):
    """A line from (column, text) pieces, columns counted from 1."""
    out = ""
    for column, text in pieces:
        out = out.ljust(column - 1) + text
    return out


def claim():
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
    page = ["1"] + [""] * 9 + [line((56, "EXPLANATION OF DATA")), "", ""]
    page += ["" if t is None else line((35, t)) for t in texts]
    return page


def header():
    return [
        "1",
        line((50, "PRELIMINARY COORDINATE LISTING ")),
        line((59, "FOR "), (63, "G-12345 ")),
        "",
        "",
        line((54, "VARNEMOOR")),
        line((58, "GP TO PC PROGRAM"), (120, "VERSION 1.0")),
        line((61, "1983 DATUM")),
        "",
        line((2, " STATION NAME"), (34, "LATITUDE"), (50, "LONGITUDE"), (68, "NORTHING(Y)"),
             (80, "EASTING(X)"), (91, "ZONE"), (96, "CONVERGENCE"), (109, "SCALE"),
             (120, "ELEV"), (128, "GEOID")),
        line((34, "(NORTH)"), (50, "(WEST)"), (68, "METER"), (80, "METER"), (97, "D"),
             (100, "M"), (104, "S"), (109, "FACTOR"), (120, "(M)"), (128, "HT(M)")),
        "",
        "",
    ]


def station(name, lat, lon, north, east, conv, scale, elev, geoid):
    return line((2, name.ljust(30)), (34, lat), (49, lon), (67, north), (79, east),
                (91, "AL E"), (96, conv), (108, scale), (119, elev), (127, geoid))


first = station("BIRMINGHAM SOUTH", "33  0  0.00000", "086 00  0.00000", " 277207.560",
                " 184425.078", "-0  5 26.78", "0.99996299", " 123.45", "-28.50")
second = station("CENTREVILLE", "32 30  0.00000", "086 30  0.00000", " 221943.269",
                 " 137350.730", "-0 21 29.56", "1.00000838", "       ", "      ")
listing = claim() + header() + [first, second] + header() + [first]

(here / "listing.lst").write_text("".join(l + "\n" for l in listing))
printed = b""
for l in listing:
    printed += b"\f\r\n" if l.startswith("1") else l[:133].ljust(133).encode() + b"\r\n"
printed += b"\f\r\n\f\r\n"
(here / "listing.prn").write_bytes(printed)
