#!/usr/bin/env python3
"""Whole runs under the process's resource limits, each counting every hit.

1. An address-space limit of 400,000 KiB at the default threads: a whole
   page, exit 0, nothing on standard error.
2. 300 logs under a descriptor limit of 64, then without one.
3. 10,000 logs under a descriptor limit of 1024 at the default threads.

The logs are generated small, each with its own hits, so the page's
"HTTP Requests" must be their known total.

Usage: resource_limits.py --program PATH
"""

import argparse
import os
import re
import resource
import subprocess
import sys
import tempfile

LINE = ('192.0.2.%d - - [%02d/Oct/2025:%02d:%02d:%02d +0000] "GET /log%d/page%d.html HTTP/1.0" '
        '200 100 "-" "Mozilla/4.0"\n')
REQUESTS = re.compile(rb'<b>HTTP Requests:</b></td><td width="50%">([^<]*)<')
ARGS = ["username=site", "date=10012025,10312025", "requests=1", "subdirs=1"]


def write_site(root, logs, lines):
    """logs files of lines hits each; returns the total of hits."""
    os.makedirs(os.path.join(root, "logs"))
    with open(os.path.join(root, "tallywhirl.conf"), "w") as f:
        f.write("ErrorLog=error.log\n"
                "user=site;password=*;url=http://www.example.com/;logs=logs/access.log*\n")
    for n in range(logs):
        with open(os.path.join(root, "logs", "access.log.%d" % n), "w") as f:
            for i in range(lines):
                s = n * lines + i
                f.write(LINE % (s % 250, 2 + s // 86400 % 28, s // 3600 % 24, s // 60 % 60,
                                s % 60, n, i % 100))
    return logs * lines


def run(program, root, limits):
    def apply():
        for which, value in limits:
            resource.setrlimit(which, (value, resource.getrlimit(which)[1]))
    env = {"TZ": "UTC0"}
    return subprocess.run([program] + ARGS, cwd=root, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, preexec_fn=apply, timeout=600)


def check(label, done, want, failures):
    found = REQUESTS.search(done.stdout)
    got = found.group(1).decode().replace(",", "") if found else None
    if done.returncode != 0 or got != str(want) or not done.stdout.rstrip().endswith(b"</html>"):
        failures.append("%s: exit %d, HTTP Requests %r, want %d; stderr %r" %
                        (label, done.returncode, got, want, done.stderr[:300]))


def sanitized(program):
    """True when the program carries AddressSanitizer or ThreadSanitizer."""
    with open(program, "rb") as f:
        data = f.read()
    return b"__asan_init" in data or b"__tsan_init" in data


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    program = os.path.abspath(parser.parse_args().program)
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        # A sanitizer's shadow memory alone is terabytes of address space: no
        # such build can start under an address-space limit at all.
        if sanitized(program):
            print("ulimit -v 400000: skipped, the program is built with a sanitizer")
        else:
            root = os.path.join(tmp, "address-space")
            total = write_site(root, 3, 60000)
            check("ulimit -v 400000", run(program, root, [(resource.RLIMIT_AS, 400000 * 1024)]),
                  total, failures)
        root = os.path.join(tmp, "descriptors-64")
        total = write_site(root, 300, 10)
        check("300 logs, ulimit -n 64", run(program, root, [(resource.RLIMIT_NOFILE, 64)]),
              total, failures)
        check("300 logs, then no descriptor limit", run(program, root, []), total, failures)
        root = os.path.join(tmp, "descriptors-1024")
        total = write_site(root, 10000, 3)
        check("10,000 logs, ulimit -n 1024",
              run(program, root, [(resource.RLIMIT_NOFILE, 1024)]), total, failures)
    for failure in failures:
        print("FAIL:", failure)
    print("resource_limits: %d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
