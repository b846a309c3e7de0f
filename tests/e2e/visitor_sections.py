#!/usr/bin/env python3
"""Checks the visitors table against visitors counted here, independently
of the program (a visitor is one client address with one agent on one
day), on the page, in the JSON and in the CSV; that robots_excluded leaves
robots' visitors out; and the countries table of a few well-known public
addresses, private ones and host names with the free country database
(scripts/install-country-db), and the note and error line of a missing,
a corrupt and an unconfigured database.

  visitor_sections.py --program build/tallywhirl --db PATH
  visitor_sections.py --program build/tallywhirl --log some/combined.log

--log runs the visitors checks over a Combined log of yours instead (a
manual run; the tests never need a file outside the project).
"""

import argparse
import collections
import csv
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import jsonschema

from agent_sections import read_list, robot_of

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
LINE = re.compile(r'^(\S+) \S+ \S+ \[(\d\d)/(\w{3})/(\d{4}):[^\]]*\] "[^"]*" \S+ \S+ '
                  r'"[^"]*" "([^"\n]*)"?')
MONTHS = {m: i + 1 for i, m in enumerate("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split())}
ROBOT = "Googlebot/2.1 (+http://www.google.com/bot.html)"
PEOPLE = ["Mozilla/5.0 (X11; Linux x86_64; rv:120.0) Gecko/20100101 Firefox/120.0",
          "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/120.0 Safari/537.36",
          "-"]
# Address, the country the database gives it ("" unknown), hits a day.
ADDRESSES = [("8.8.8.8", "US", 5), ("2001:4860:4860::8888", "US", 3), ("193.0.6.139", "NL", 4),
             ("10.0.0.5", "", 2), ("192.168.3.4", "", 1), ("::1", "", 1),
             ("crawler.example.com", "", 2)]


def write_fixture(path):
    with open(path, "w", encoding="utf-8") as out:
        i = 0
        for day in (1, 2, 4):
            for host, _country, hits in ADDRESSES:
                for n in range(hits * day):
                    agent = ROBOT if (n + day) % 5 == 0 else PEOPLE[(n * day) % len(PEOPLE)]
                    i += 1
                    out.write('%s - - [%02d/Mar/2024:%02d:%02d:00 +0000] "GET /p%d HTTP/1.1" '
                              '200 %d "-" "%s"\n' % (host, day, n % 24, i % 60, i % 9, 100 + i,
                                                     agent))


def hand_count(log, leave_out_robots):
    robots = read_list(os.path.join(ROOT, "examples", "Robots"))
    visitors = collections.defaultdict(set)
    hits = collections.Counter()
    for line in open(log, encoding="utf-8", errors="replace"):
        m = LINE.match(line)
        if not m:
            continue
        host, day, month, year, agent = m.groups()
        if leave_out_robots and agent != "-" and robot_of(agent, robots) is not None:
            continue
        key = "%s-%02d-%s" % (year, MONTHS[month], day)
        visitors[key].add((host, "" if agent == "-" else agent))
        hits[key] += 1
    return {day: (len(pairs), hits[day]) for day, pairs in visitors.items()}


def run(program, workdir, words, check=True):
    result = subprocess.run([program, "username=u", "password=p", "date=01011990,12312037",
                             "subdirs=1"] + words, cwd=workdir, capture_output=True)
    if check and result.returncode != 0:
        sys.exit("program failed: %s" % result.stderr.decode(errors="replace"))
    return result


def page_rows(page, anchor, pattern):
    start = page.index('<a name="%s">' % anchor)
    return re.findall(pattern, page[start:page.index("</table>", start)])


def write_conf(work, db):
    with open(os.path.join(work, "tallywhirl.conf"), "w") as conf:
        conf.write("Robots=Robots\n")
        if db is not None:
            conf.write("CountryDatabase=%s\n" % db)
        conf.write("user=u;password=p;url=http://x.example/;logs=access_log;title=T\n")


def check_visitors(program, work, log, failures):
    schema = json.load(open(os.path.join(ROOT, "docs", "report.schema.json")))
    for words, robots_out in ((["visitors=1"], False), (["visitors=1", "robots_excluded=1"], True)):
        counted = hand_count(log, robots_out)
        page = run(program, work, words).stdout.decode("latin-1")
        shown = {day: (int(v), int(h)) for day, v, h in page_rows(
            page, "visitors", r"<tr><td>([\d-]+)</td><td align=center>(\d+)</td>"
                              r"<td align=center>(\d+)</td>")}
        if shown != counted:
            failures.append("%s page: %s, counted %s" % (words, shown, counted))
        doc = json.loads(run(program, work, words + ["output=json"]).stdout)
        jsonschema.validate(doc, schema)
        section = [s for s in doc["sections"] if s["id"] == "visitors"][0]
        shown = {r["item"]: (r["count"], r["hits"]) for r in section["rows"]}
        if shown != counted or section["summary"]["total"] != sum(v for v, _ in counted.values()):
            failures.append("%s JSON: %s, counted %s" % (words, section, counted))
        modern = run(program, work, words + ["style=modern"]).stdout.decode()
        shown = {day: (int(v), int(h)) for day, v, h in re.findall(
            r'<tr><td class="item">([\d-]+)</td><td class="num">(\d+)</td>'
            r'<td class="num">(\d+)</td>', modern[modern.index('<section id="visitors"'):])}
        if shown != counted:
            failures.append("%s modern page: %s, counted %s" % (words, shown, counted))
        table = csv.reader(io.StringIO(run(program, work, words + ["output=csv"]).stdout.decode(),
                                       newline=""))
        shown = {row[5]: int(row[2]) for row in table if row[0] == "visitors"}
        if shown != {day: v for day, (v, _) in counted.items()}:
            failures.append("%s CSV: %s, counted %s" % (words, shown, counted))
    return counted


def expected_countries(log):
    country = {host: code for host, code, _ in ADDRESSES}
    hits = collections.Counter()
    for line in open(log, encoding="utf-8"):
        hits[country[line.split(" ", 1)[0]] or "Unknown"] += 1
    return dict(hits)


def check_countries(program, work, log, db, failures):
    write_conf(work, db)
    expected = expected_countries(log)
    page = run(program, work, ["countries=1"]).stdout.decode("latin-1")
    shown = {}
    for hits, text in page_rows(page, "countries", r"<tr><td align=center>(\d+)</td><td "
                                r"align=center>\d+</td><td align=center>[\d.]+%</td><td>([^<]*)<"):
        m = re.search(r"\(([A-Z]{2})\)$", text)
        shown[m.group(1) if m else text] = int(hits)
    if shown != expected:
        failures.append("countries page: %s, expected %s" % (shown, expected))
    modern = run(program, work, ["countries=1", "style=modern"]).stdout.decode()
    shown = {}
    for hits, text in re.findall(r'<tr><td class="num">(\d+)</td><td class="num">\d+</td>'
                                 r'<td class="num">[\d.]+%</td><td class="item">([^<]*)<',
                                 modern[modern.index('<section id="countries"'):]):
        m = re.search(r"\(([A-Z]{2})\)$", text)
        shown[m.group(1) if m else text] = int(hits)
    if shown != expected:
        failures.append("countries modern page: %s, expected %s" % (shown, expected))
    schema = json.load(open(os.path.join(ROOT, "docs", "report.schema.json")))
    doc = json.loads(run(program, work, ["countries=1", "output=json"]).stdout)
    jsonschema.validate(doc, schema)
    rows = [s for s in doc["sections"] if s["id"] == "countries"][0]["rows"]
    shown = {(r["code"] or "Unknown"): r["count"] for r in rows}
    names = {r["code"]: r["item"] for r in rows}
    if shown != expected or names.get("NL") != "Netherlands (NL)":
        failures.append("countries JSON: %s, expected %s" % (rows, expected))
    # The database named but missing or corrupt: one line on standard error,
    # the report still written with a note; none named: the note alone.
    with open(os.path.join(work, "corrupt.mmdb"), "w") as junk:
        junk.write("not a database\n")
    for path, cause in (("missing.mmdb", "No such file or directory"), ("corrupt.mmdb", ""),
                        (None, None)):
        write_conf(work, path)
        result = run(program, work, ["countries=1"], check=False)
        err = result.stderr.decode(errors="replace")
        page = result.stdout.decode("latin-1")
        if cause is None:
            ok = err == "" and "No country database is configured" in page
        else:
            ok = (err.startswith("tallywhirl: cannot read the country database %s: %s"
                                 % (path, cause)) and err.count("\n") == 1
                  and "could not be read" in page)
        if result.returncode != 0 or not ok:
            failures.append("database %s: status %d, stderr %r" % (path, result.returncode, err))
        doc = json.loads(run(program, work, ["countries=1", "output=json"], check=False).stdout)
        jsonschema.validate(doc, schema)
        section = [s for s in doc["sections"] if s["id"] == "countries"][0]
        if section["rows"] or not section["summary"].get("note"):
            failures.append("database %s: JSON section %s" % (path, section))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--db", help="the country database of the countries checks")
    parser.add_argument("--log")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    work = tempfile.mkdtemp(prefix="tw-visitors-")
    try:
        log = os.path.join(work, "access_log")
        if args.log:
            shutil.copy(args.log, log)
        else:
            write_fixture(log)
        shutil.copy(os.path.join(ROOT, "examples", "Robots"), work)
        write_conf(work, None)
        failures = []
        counted = check_visitors(program, work, log, failures)
        if not args.log:
            if not args.db or not os.path.isfile(args.db):
                failures.append("no country database at %s (scripts/install-country-db)"
                                % args.db)
            else:
                check_countries(program, work, log, os.path.abspath(args.db), failures)
        for failure in failures:
            print(failure)
        print("%d days, %d visitors without robots: %s" % (
            len(counted), sum(v for v, _ in counted.values()),
            "FAILED" if failures else "all agree"))
        return 1 if failures else 0
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
