#!/usr/bin/env python3
"""Runs scripts/check-includes over the two made-up trees beside this file.

clean/ has a diamond (a/top reaches c/base through b/low and c/side), a .cpp
that includes its own header, an include found beside the including file and
one of a header that is not in the tree: none of them is a cycle. cycle/ has
a pair that include each other (one of them by a ../ path) and a loop of
three through a .cpp, plus an include commented out that would make a third.
"""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
script = os.path.join(here, "..", "..", "scripts", "check-includes")

CASES = [
    ("clean", 0, ["check-includes: 4 modules, 0 cycles"]),
    ("cycle", 1, [
        "cycle: a/x -> b/y -> a/x  (a/x.cpp:3, b/y.h:2)",
        "cycle: p/p -> p/q -> p/r -> p/p  (p/p.h:2, p/q.h:2, p/r.cpp:3)",
        "check-includes: 5 modules, 2 cycles",
    ]),
]

failures = 0
for tree, want_status, want_lines in CASES:
    run = subprocess.run([sys.executable, script, os.path.join(here, "includes", tree)],
                         capture_output=True, text=True)
    got_lines = run.stdout.splitlines()
    if run.returncode != want_status or got_lines != want_lines:
        failures += 1
        print(f"FAIL {tree}: status {run.returncode} (want {want_status})")
        print("  got:\n    " + "\n    ".join(got_lines) + "\n  want:\n    " + "\n    ".join(want_lines))
        if run.stderr:
            print("  stderr: " + run.stderr)
print(f"{len(CASES) - failures} passed, {failures} failed")
sys.exit(1 if failures else 0)
