#!/usr/bin/env python3
"""Prints what a log's unterminated tail costs a whole run.

A dated line followed by megabytes without a line break (a crash leaves NUL
tails like this) is read twice: backwards from the end for the log's last
date, and forwards by the reader. Both must cost time linear in the tail:
the 4 MB run should take about four times the 1 MB run, for a plain and for
a gzip-compressed log alike. Each figure is the best of three runs, with
a log of no tail measured alongside as the run's fixed cost.

Usage: tail_cost.py --program PATH [--sizes 1,4]
"""

import argparse
import gzip
import os
import subprocess
import tempfile
import time

LINE = ('192.0.2.1 - - [02/Oct/2025:10:00:00 +0000] "GET /index.html HTTP/1.0" 200 100 '
        '"-" "Mozilla/4.0"\n')


def site(root, tail_mb, compress):
    logs = os.path.join(root, "logs")
    os.makedirs(logs)
    with open(os.path.join(root, "tallywhirl.conf"), "w") as f:
        f.write("user=site;password=*;url=http://www.example.com/;logs=logs/access.log*\n")
    data = (LINE * 100).encode() + b"\0" * (tail_mb << 20)
    name = os.path.join(logs, "access.log.2.gz" if compress else "access.log")
    with open(name, "wb") as f:
        f.write(gzip.compress(data, 6) if compress else data)


def best_of(program, root, runs=3):
    best = None
    for _ in range(runs):
        # A fresh summary each time: the date reading is part of the cost.
        for name in os.listdir(os.path.join(root, "logs")):
            if name.endswith(".TWS"):
                os.unlink(os.path.join(root, "logs", name))
        start = time.perf_counter()
        subprocess.run([program, "username=site", "date=10012025,10312025", "requests=1"],
                       cwd=root, env={"TZ": "UTC0"}, stdout=subprocess.DEVNULL, check=True)
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    return best


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--sizes", default="1,4")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    sizes = [int(s) for s in args.sizes.split(",")]
    print("cores: %d" % os.cpu_count())
    with tempfile.TemporaryDirectory() as tmp:
        for compress in (False, True):
            kind = "gzip" if compress else "plain"
            times = {}
            for mb in [0] + sizes:
                root = os.path.join(tmp, "%s-%d" % (kind, mb))
                site(root, mb, compress)
                times[mb] = best_of(program, root)
                print("%-5s tail %2d MB: %8.3f s" % (kind, mb, times[mb]))
            small, large = sizes[0], sizes[-1]
            net = [max(times[mb] - times[0], 1e-6) for mb in (small, large)]
            print("%-5s %d MB / %d MB: %.2f (net of the no-tail run; linear is %.0f)"
                  % (kind, large, small, net[1] / net[0], large / small))


if __name__ == "__main__":
    main()
