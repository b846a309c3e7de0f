#!/usr/bin/env python3
"""Checks the manual page docs/tallywhirl.1.

groff must format it without a single warning (-ww turns all of them on),
and every report parameter and configuration key of the README's two tables
must be named in it, so that a name added to the README and not to the
manual page is caught. Its title line must name the project's version, the
one CMakeLists.txt gives, so that the installed page never tells another.

Usage: manual_page.py --top SOURCE_DIR --version VERSION
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

# The README sections whose tables list the names, and where they end.
TABLE_SECTIONS = ("## Report parameters", "## Configuration file")


def readme_names(readme):
    names = []
    for heading in TABLE_SECTIONS:
        start = readme.index(heading)
        end = readme.find("\n## ", start + len(heading))
        for line in readme[start:end if end >= 0 else len(readme)].splitlines():
            if not line.startswith("| `"):
                continue
            first_cell = line.split("|")[1]
            names += re.findall(r"`([^`]+)`", first_cell)
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--top", required=True)
    parser.add_argument("--version", required=True)
    opts = parser.parse_args()
    page = os.path.join(opts.top, "docs", "tallywhirl.1")

    groff = shutil.which("groff")
    if groff is None:
        print("FAIL: groff is not installed (scripts/setup-deps installs groff-base)")
        return 1
    failures = []
    checked = subprocess.run([groff, "-man", "-Tutf8", "-ww", "-z", page],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    if checked.returncode != 0 or checked.stderr:
        failures.append("groff warns:\n" + checked.stderr.decode("utf-8", "replace"))

    # Plain text on lines long enough that no name is hyphenated.
    text = subprocess.run([groff, "-man", "-Tutf8", "-P-cbou", "-rLL=10000n", page],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          timeout=60).stdout.decode("utf-8", "replace")
    words = set(re.findall(r"[A-Za-z_]+", text.replace("\u2010", "-")))
    with open(os.path.join(opts.top, "README.md"), encoding="utf-8") as f:
        names = readme_names(f.read())
    if len(names) < 40:
        failures.append("only %d names found in the README's tables" % len(names))
    for name in names:
        if name not in words:
            failures.append("the manual page does not name %s" % name)

    with open(page, encoding="utf-8") as f:
        title = next((line for line in f if line.startswith(".TH ")), "")
    if '"Tallywhirl %s"' % opts.version not in title:
        failures.append("the title line %r does not name version %s" % (title.strip(), opts.version))

    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
