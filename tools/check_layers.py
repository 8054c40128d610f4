#!/usr/bin/env python3
"""Checks that every #include of the program runs down its layers.

The folders of src/ are layers, from the bottom: each may include files of
its own folder and of the folders below it, never of one above. An include
that runs up is a piece in the wrong layer: move the shared piece down.
Prints each include that breaks the order and exits 1; prints the layers
and the count of includes checked and exits 0 when none does.

    tools/check_layers.py [SRC]
"""
import pathlib
import re
import sys

LAYERS = ["projections", "zones", "layout", "io", "records", "report", "batch", "dialogue", "cli"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    """The layer a path under src/ belongs to, or None for src/main.cpp."""
    first = pathlib.PurePosixPath(path).parts[0]
    return first if first in LAYERS else None


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    faults = []
    checked = 0
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(src).as_posix()
        here = layer_of(relative)
        if "/" in relative and here is None:
            faults.append(f"{relative}: the folder {relative.split('/')[0]} is no layer")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            checked += 1
            target = layer_of(match.group(1))
            if target is None:
                faults.append(f"{relative}:{number}: includes {match.group(1)}, in no layer")
            elif here is not None and LAYERS.index(target) > LAYERS.index(here):
                faults.append(f"{relative}:{number}: {here} includes {match.group(1)}, "
                              f"a layer above it")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} of {checked} includes break the layer order: " + " -> ".join(LAYERS))
        return 1
    print(f"{checked} includes run down the layers: " + " -> ".join(LAYERS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
