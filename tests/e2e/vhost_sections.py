#!/usr/bin/env python3
"""Checks the Virtual Hosts section and the vhost= filter over a log of
virtual-host Combined lines (two sites that share URLs, a host in other
letter case and with other ports, a line without a host, a host holding
markup) against counts made here, independently of the program; and that
an account line's vhost is not changed by a shell word or a CGI form.

  vhost_sections.py --program build/tallywhirl
"""

import argparse
import collections
import csv
import html
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import jsonschema

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
FIXTURE = os.path.join(ROOT, "tests", "logsource", "data", "vhost_two_sites.log")
LINE = re.compile(r'^(?:(\S+):\d+ )?\S+ \S+ \S+ \[[^\]]+\] "\S+ (\S+) [^"]*" \d+ (\d+)')
WORDS = ["username=u", "password=p", "date=01011990,12312037", "subdirs=1"]


def hand_count(log):
    """Hits and bytes per lower-cased host, the URLs of each host, all hits."""
    hits, sizes, urls = collections.Counter(), collections.Counter(), {}
    total = 0
    for line in open(log, encoding="utf-8"):
        m = LINE.match(line)
        if not m:
            continue
        total += 1
        host = m.group(1).lower() if m.group(1) else None
        hits[host] += 1
        sizes[host] += int(m.group(3))
        urls.setdefault(host, collections.Counter())[m.group(2)] += 1
    return hits, sizes, urls, total


def run(program, workdir, words, env=None, body=None):
    result = subprocess.run([program] + words, cwd=workdir, capture_output=True, env=env,
                            input=body)
    if result.returncode != 0:
        sys.exit("program failed: %s" % result.stderr.decode(errors="replace"))
    return result.stdout.decode("latin-1")


def post_form(program, workdir, body):
    env = dict(os.environ, REQUEST_METHOD="POST", CONTENT_LENGTH=str(len(body)),
               REMOTE_ADDR="127.0.0.1")
    return run(program, workdir, [], env, body.encode())


def requests_of(page):
    m = re.search(r"HTTP Requests:</b></td><td width=\"50%\">([\d,]+)", page)
    return int(m.group(1).replace(",", "")) if m else None


def url_rows(page):
    start = page.index('<a name="urls">')
    part = page[start:page.index("</table>", start)]
    return {url: int(count) for count, url in re.findall(
        r"<tr><td align=center>(\d+)</td><td align=center>[\d.]+%</td><td><a [^>]*>([^<]*)</a>",
        part)}


def host_rows(page):
    start = page.index('<a name="vhosts">')
    part = page[start:page.index("</table>", start)]
    return {html.unescape(host): (int(count), int(size)) for host, count, size in re.findall(
        r"<tr><td>([^<]*)</td><td align=center>(\d+)</td><td align=center>(\d+)</td>", part)}


def check_section(program, work, hits, sizes, total, failures):
    expected = {h: (hits[h], sizes[h]) for h in hits if h is not None}
    page = run(program, work, WORDS + ["vhosts=1"])
    if host_rows(page) != expected:
        failures.append("section: page %s, counted %s" % (host_rows(page), expected))
    doc = json.loads(run(program, work, WORDS + ["vhosts=1", "output=json"]))
    jsonschema.validate(doc, json.load(open(os.path.join(ROOT, "docs", "report.schema.json"))))
    section = [s for s in doc["sections"] if s["id"] == "vhosts"][0]
    shown = {r["item"]: (r["count"], r["bytes"]) for r in section["rows"]}
    if shown != expected or section["summary"]["noHost"] != hits[None]:
        failures.append("section in JSON: %s, counted %s" % (section, expected))
    if section["summary"]["total"] != total:
        failures.append("JSON total %s, counted %d" % (section["summary"]["total"], total))
    table = csv.reader(io.StringIO(run(program, work, WORDS + ["vhosts=1", "output=csv"]),
                                   newline=""))
    shown = {row[5]: (int(row[2]), int(row[4])) for row in table if row[0] == "vhosts"}
    if shown != expected:
        failures.append("section in CSV: %s, counted %s" % (shown, expected))


def check_filter(program, work, hits, urls, failures):
    for asked in ("shop.two.example", "WWW.ONE.example", "x<b>.example", "none.example"):
        host = asked.lower()
        page = run(program, work, WORDS + ["requests=1", "vhost=" + asked])
        if requests_of(page) != hits.get(host, 0):
            failures.append("vhost=%s: requests %s, counted %d"
                            % (asked, requests_of(page), hits.get(host, 0)))
        if hits.get(host) and url_rows(page) != dict(urls[host]):
            failures.append("vhost=%s: URLs %s, counted %s" % (asked, url_rows(page), urls[host]))
        if "For Virtual Host:</b></td><td width=\"50%\">" + html.escape(asked) not in page:
            failures.append("vhost=%s: the header does not name the host, escaped" % asked)
    doc = json.loads(run(program, work, WORDS + ["vhost=shop.two.example", "output=json"]))
    if doc["header"]["filters"].get("vhost") != "shop.two.example":
        failures.append("vhost in JSON filters: %s" % doc["header"]["filters"])


def check_account(program, work, hits, failures):
    """The account "one" is fixed to www.one.example."""
    own = hits["www.one.example"]
    for words in (["vhost=shop.two.example"], ["vhost="], []):
        page = run(program, work, ["username=one", "password=p", "date=01011990,12312037",
                                   "subdirs=1"] + words)
        if requests_of(page) != own:
            failures.append("account with %s: requests %s, expected %d"
                            % (words, requests_of(page), own))
    page = post_form(program, work, "username=one&password=p&date=01011990,12312037&subdirs=1"
                                  "&vhost=shop.two.example")
    if requests_of(page) != own:
        failures.append("account from a form: requests %s, expected %d" % (requests_of(page), own))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    work = tempfile.mkdtemp(prefix="tw-vhosts-")
    try:
        log = os.path.join(work, "access_log")
        shutil.copy(FIXTURE, log)
        with open(os.path.join(work, "tallywhirl.conf"), "w") as conf:
            conf.write("user=u;password=p;url=http://x.example/;logs=access_log;title=T\n"
                       "user=one;password=p;url=http://x.example/;logs=access_log;"
                       "vhost=www.one.example\n")
        hits, sizes, urls, total = hand_count(log)
        failures = []
        check_section(program, work, hits, sizes, total, failures)
        check_filter(program, work, hits, urls, failures)
        check_account(program, work, hits, failures)
        for failure in failures:
            print(failure)
        print("%d hits of %d hosts: %s" % (total, len(hits) - 1,
                                           "FAILED" if failures else "all agree"))
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
