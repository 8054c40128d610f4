#!/usr/bin/env python3
"""Runs the command-line examples of the README and the manual page and
compares what each prints with the text shown under it.

An example is a line starting with "$ " (indented by four blanks in the README,
inside .EX/.EE in the manual page) followed by the lines it prints. The
examples of one document run in turn in one scratch folder that holds the
example files, with the built program first on the search path.

Usage: examples_test.py BINARY_DIR EXAMPLES_DIR DOCUMENT...
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile


def readme_examples(text):
    examples, current = [], None
    for line in text.splitlines():
        if line.startswith("    $ "):
            current = (line[6:], [])
            examples.append(current)
        elif current and line.startswith("    "):
            current[1].append(line[4:])
        else:
            current = None
    return examples


def unescape_roff(line):
    line = line.replace("\\-", "-").replace("\\(aq", "'").replace("\\(dq", '"')
    return line.replace("\\e", "\\").replace("\\&", "")


def manual_examples(text):
    examples, current, inside = [], None, False
    for line in text.splitlines():
        if line == ".EX":
            inside = True
        elif line == ".EE":
            inside, current = False, None
        elif inside and line.startswith("$ "):
            current = (unescape_roff(line[2:]), [])
            examples.append(current)
        elif inside and current is not None:
            current[1].append(unescape_roff(line))
    return examples


def run(document, examples_dir, env):
    text = pathlib.Path(document).read_text()
    examples = manual_examples(text) if document.endswith(".1") else readme_examples(text)
    if not examples:
        return [f"{document}: no examples found"]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        for name in os.listdir(examples_dir):
            shutil.copy(os.path.join(examples_dir, name), scratch)
        for command, want in examples:
            done = subprocess.run(["bash", "-c", command], cwd=scratch, env=env,
                                  capture_output=True, text=True, timeout=60)
            got = done.stdout.splitlines()
            if got != want:
                failures.append(f"{document}: $ {command}\n  want: {want}\n  got:  {got}\n"
                                f"  stderr: {done.stderr}")
    print(f"{document}: {len(examples)} examples run")
    return failures


def main():
    binary_dir, examples_dir, *documents = sys.argv[1:]
    env = dict(os.environ)
    env["PATH"] = os.path.abspath(binary_dir) + os.pathsep + env.get("PATH", "")
    env.pop("KORVAN_PRINTER", None)
    failures = [f for document in documents for f in run(document, examples_dir, env)]
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
