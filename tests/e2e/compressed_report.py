#!/usr/bin/env python3
"""Checks that compressing a site's older logs does not change its report.

Copies of one site are made from the same generated lines: in the first
every log is plain text, in the others the older log is compressed with
gzip (as two members, the way `cat a.gz b.gz` joins them), xz, bzip2 or
zstd (when the zstd tool is there), under a name without a suffix. The same
request is run on each and the pages must be equal byte for byte, once the
time lines are masked, except for "Log Bytes Read", which counts the bytes
read from the files and so must show the compressed size for the
compressed log. The first run of each dates the compressed log by its
reading; the second trusts the summary file that the first one wrote.

Last, a site whose older log is a gzip file cut short: its lines before
the cut count, the run names the log and the fault on standard error, and
the page says that one log could not be read.

Usage: compressed_report.py --program PATH
"""

import argparse
import bz2
import gzip
import lzma
import os
import re
import shutil
import subprocess
import sys
import tempfile

MASKS = [
    (re.compile(rb"(Time required to generate report = )\d\d:\d\d"), rb"\1<mm:ss>"),
    (re.compile(rb'(<b>Date of Report:</b></td><td width="50%">)[^<]*'), rb"\1<date>"),
]
BYTES_READ = re.compile(rb'<b>Log Bytes Read:</b></td><td width="50%">([^<]*)<')

HOSTS = ["192.0.2.%d" % i for i in range(1, 40)] + ["www.example.org", "pc1.example.de"]
PAGES = ["/", "/index.html", "/docs/guide.html", "/img/logo.gif", "/missing.html"]
REFERRERS = ["-", "http://www.example.com/", "http://www.google.com/search?q=log+report"]


def make_lines(month, days):
    # Deterministic lines, one every 37 minutes, with a 404 now and then.
    lines = []
    minute = 0
    n = 0
    while minute < days * 24 * 60:
        day, rest = divmod(minute, 24 * 60)
        hour, mins = divmod(rest, 60)
        page = PAGES[n % len(PAGES)]
        status = 404 if page == "/missing.html" else 200
        lines.append('%s - - [%02d/%s/2025:%02d:%02d:%02d +0000] "GET %s HTTP/1.0" %d %d "%s" '
                     '"Mozilla/4.0 (compatible; MSIE 5.0)"\n'
                     % (HOSTS[n % len(HOSTS)], day + 1, month, hour, mins, n % 60, page,
                        status, 100 + n * 7 % 5000, REFERRERS[n % len(REFERRERS)]))
        minute += 37
        n += 1
    return "".join(lines).encode()


def zstd_compress(data):
    done = subprocess.run(["zstd", "-q", "-c"], input=data, stdout=subprocess.PIPE,
                          check=True)
    return done.stdout


def two_gzip_members(data):
    half = data.index(b"\n", len(data) // 2) + 1
    return gzip.compress(data[:half]) + gzip.compress(data[half:])


FORMS = [("gzip", two_gzip_members), ("xz", lzma.compress), ("bzip2", bz2.compress)]
if shutil.which("zstd"):
    FORMS.append(("zstd", zstd_compress))


def write_site(root, older, newer, compress):
    os.makedirs(os.path.join(root, "logs"))
    with open(os.path.join(root, "tallywhirl.conf"), "w") as f:
        f.write("user=site;password=*;url=http://www.example.com/;logs=logs/access_log*\n")
    with open(os.path.join(root, "logs", "access_log"), "wb") as f:
        f.write(newer)
    with open(os.path.join(root, "logs", "access_log.1"), "wb") as f:
        f.write(compress(older) if compress else older)


def run_report(program, root):
    args = [program, "username=site", "date=10152025,11202025", "subdirs=1",
            "requests=1", "referrers=1", "browsers=1", "badurls=1,0,1", "badurl_referrers=1",
            "badreferrers=1", "domains=1", "domaintypes=1", "search=1", "dailytotals=1",
            "hitsperdayofweek=1", "hitsperhour=1"]
    env = {"TZ": "UTC0"}
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]
    done = subprocess.run(args, cwd=root, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=True)
    page = done.stdout
    for pattern, replacement in MASKS:
        page = pattern.sub(replacement, page)
    return page, done.stderr


def check_form(program, tmp, name, compress, older, newer, plain, plain_bytes):
    failures = []
    root = os.path.join(tmp, name)
    write_site(root, older, newer, compress)
    packed_size = os.path.getsize(os.path.join(root, "logs", "access_log.1"))
    packed, _ = run_report(program, root)
    packed_again, _ = run_report(program, root)
    packed_read = BYTES_READ.search(packed)
    if not packed_read:
        return ["%s: no Log Bytes Read row in the report" % name]
    newer_read = plain_bytes - len(older)
    want_packed = "{:,}".format(packed_size + newer_read).encode()
    if packed_read.group(1) != want_packed:
        failures.append("%s: Log Bytes Read %r, want %r" % (name, packed_read.group(1),
                                                             want_packed))
    if BYTES_READ.sub(b"<bytes>", plain) != BYTES_READ.sub(b"<bytes>", packed):
        failures.append("%s: the reports differ beyond Log Bytes Read" % name)
    if packed_again != packed:
        failures.append("%s: the second run gave another page" % name)
    return failures


def check_cut_short(program, tmp, older, newer):
    root = os.path.join(tmp, "cut")
    write_site(root, older, newer, lambda data: gzip.compress(data)[:-len(data) // 40])
    page, stderr = run_report(program, root)
    failures = []
    want = b"tallywhirl: cannot read logs/access_log.1: compressed data cut short\n"
    if want not in stderr:
        failures.append("cut short: standard error %r lacks %r" % (stderr, want))
    if b"1 log could not be read." not in page:
        failures.append("cut short: the page does not say that a log could not be read")
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    program = os.path.abspath(parser.parse_args().program)

    older = make_lines("Oct", 31)
    newer = make_lines("Nov", 30)
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        plain_root = os.path.join(tmp, "plain")
        write_site(plain_root, older, newer, compress=None)
        plain, _ = run_report(program, plain_root)
        plain_read = BYTES_READ.search(plain)
        if not plain_read:
            print("no Log Bytes Read row in the report")
            return 1
        # The range ends before the newer log does, so only part of it is
        # read; that part is the same in every site.
        plain_bytes = int(plain_read.group(1).replace(b",", b""))
        if not 0 < plain_bytes - len(older) < len(newer):
            failures.append("plain Log Bytes Read %d does not cover the older log and part "
                            "of the newer one" % plain_bytes)
        if b"<b>HTTP Requests:</b></td><td width=\"50%\">0<" in plain:
            failures.append("the plain site's report counted no requests")
        for name, compress in FORMS:
            failures += check_form(program, tmp, name, compress, older, newer, plain,
                                   plain_bytes)
        failures += check_cut_short(program, tmp, older, newer)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
