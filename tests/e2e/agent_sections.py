#!/usr/bin/env python3
"""Checks the status-code, robots and browser-family tables against counts
made here, independently of the program, over a log written from the
robots test's agents (every robot of the list and a few people); and that
robots_excluded leaves exactly the robots' requests out of the totals.

  agent_sections.py --program build/tallywhirl
  agent_sections.py --program build/tallywhirl --log some/combined.log

--log runs the same checks over a Combined log of yours instead (a manual
run; the tests never need a file outside the project).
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
EXAMPLES = os.path.join(ROOT, "examples")
AGENTS = os.path.join(ROOT, "tests", "classify", "agents_data", "agents.txt")
LINE = re.compile(r'^\S+ \S+ \S+ \[[^\]]+\] "[^"]*" (\S+) (\S+) "[^"]*" "([^"\n]*)"?')


def read_list(path):
    rows = []
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        if line and not line.startswith("#"):
            rows.append([f.strip() for f in line.split("|")] + [""] * 5)
    return rows


def robot_of(agent, robots):
    low = agent.lower()
    for row in robots:
        if row[0].lower() in low:
            return row[1]
    for word in re.findall(r"[a-z]+", low):
        if word == "slurp" or word.endswith(("bot", "spider", "crawler", "crawl")):
            return "Other robot"
    return None


def family_of(agent, rules):
    low = agent.lower()
    for kind, match, name, _after, unless in (r[:5] for r in rules):
        if kind == "family" and match.lower() in low and not (unless and unless.lower() in low):
            return name
    return "Other"


def write_fixture(path):
    agents = [l.rstrip("\n").split("\t", 1)[1] for l in open(AGENTS, encoding="utf-8")
              if not l.startswith("#")]
    statuses = ["200", "200", "304", "404", "301", "500", "-", "206", "403", "503", "418"]
    with open(path, "w", encoding="utf-8") as out:
        for i in range(600):
            agent = agents[(i * 7) % len(agents)]
            status = statuses[i % len(statuses)]
            size = "-" if status in ("304", "-") else str(100 + i)
            out.write('10.0.%d.%d - - [03/Mar/2024:%02d:%02d:00 +0000] "GET /p%d HTTP/1.1" '
                      '%s %s "-" "%s"\n' % (i % 7, i % 200, i % 24, i % 60, i % 13, status,
                                             size, agent))


def hand_count(log, robots, rules):
    status = collections.Counter()
    families = collections.Counter()
    robot_hits = collections.Counter()
    hits = 0
    for line in open(log, encoding="utf-8", errors="replace"):
        m = LINE.match(line)
        if not m:
            continue
        hits += 1
        code = int(m.group(1)) if m.group(1).isdigit() else 0
        status[code if 100 <= code <= 999 else 0] += 1
        agent = m.group(3)
        if agent == "-":
            continue
        robot = robot_of(agent, robots)
        if robot is not None:
            robot_hits[robot] += 1
        families["Robots" if robot is not None else family_of(agent, rules)] += 1
    return hits, status, families, robot_hits


def run(program, workdir, words):
    result = subprocess.run([program, "username=u", "password=p", "date=01011990,12312037",
                             "subdirs=1"] + words, cwd=workdir, capture_output=True)
    if result.returncode != 0:
        sys.exit("program failed: %s" % result.stderr.decode(errors="replace"))
    return result.stdout.decode("latin-1")


def section(page, anchor):
    start = page.index('<a name="%s">' % anchor)
    return page[start:page.index("</table>", start)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--log")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    work = tempfile.mkdtemp(prefix="tw-agents-")
    try:
        log = os.path.join(work, "access_log")
        if args.log:
            shutil.copy(args.log, log)
        else:
            write_fixture(log)
        for name in ("Robots", "AgentRules"):
            shutil.copy(os.path.join(EXAMPLES, name), work)
        with open(os.path.join(work, "tallywhirl.conf"), "w") as conf:
            conf.write("Robots=Robots\nAgentRules=AgentRules\n"
                       "user=u;password=p;url=http://x.example/;logs=access_log;title=T\n")
        robots = read_list(os.path.join(EXAMPLES, "Robots"))
        rules = read_list(os.path.join(EXAMPLES, "AgentRules"))
        hits, status, families, robot_hits = hand_count(log, robots, rules)
        page = run(program, work, ["robots=1", "statuscodes=1", "browserfamilies=1"])
        failures = []

        shown = {}
        for count, text in re.findall(r"<tr><td align=center>(\d+)</td><td align=center>\d+"
                                      r"</td><td align=center>[\d.]+%</td><td>([^<]*)</td></tr>",
                                      section(page, "statuscodes")):
            code = 0 if text == "No status" else int(text.split()[0])
            shown[code] = int(count)
        if shown != dict(status):
            failures.append("status codes: page %s, counted %s" % (shown, dict(status)))

        shown = {html.unescape(name): int(count) for count, name in re.findall(
            r"<tr><td align=center>(\d+)</td><td align=center>[\d.]+%</td><td>([^<\n]*)",
            section(page, "browserfamilies"))}
        if shown != dict(families):
            failures.append("families: page %s, counted %s" % (shown, dict(families)))

        shown = {html.unescape(name): int(count) for name, count in re.findall(
            r"<tr><td>([^<]*)</td><td>[^<]*</td><td align=center>(\d+)</td>",
            section(page, "robots"))}
        if shown != dict(robot_hits):
            failures.append("robots: page %s, counted %s" % (shown, dict(robot_hits)))

        # The same sections as JSON (valid against the schema) and as CSV give
        # the same rows as the hand count.
        doc = json.loads(run(program, work, ["robots=1", "statuscodes=1", "browserfamilies=1",
                                             "output=json"]))
        jsonschema.validate(doc, json.load(open(os.path.join(ROOT, "docs", "report.schema.json"))))
        by_id = {s["id"]: s for s in doc["sections"]}
        shown = {(0 if r["item"] == "No status" else int(r["item"].split()[0])): r["count"]
                 for r in by_id["statuscodes"]["rows"]}
        if shown != dict(status):
            failures.append("status codes in JSON: %s, counted %s" % (shown, dict(status)))
        shown = {r["item"]: r["count"] for r in by_id["robots"]["rows"]}
        if shown != dict(robot_hits):
            failures.append("robots in JSON: %s, counted %s" % (shown, dict(robot_hits)))
        table = list(csv.reader(io.StringIO(run(program, work, ["browserfamilies=1",
                                                                 "output=csv"]), newline="")))
        shown = {}
        for row in table[1:]:
            if row[0] == "browserfamilies" and row[6] == "":
                shown[row[5][1:] if row[5][:1] == "'" else row[5]] = int(row[2])
        if shown != dict(families):
            failures.append("families in CSV: %s, counted %s" % (shown, dict(families)))

        excluded = run(program, work, ["requests=1", "robots_excluded=1"])
        total = re.search(r"HTTP Requests:</b></td><td width=\"50%\">([\d,]+)", excluded)
        left = re.search(r"Left Out as Robots:</b></td><td width=\"50%\">([\d,]+)", excluded)
        robots_total = sum(robot_hits.values())
        if total is None or int(total.group(1).replace(",", "")) != hits - robots_total:
            failures.append("robots_excluded: requests %s, expected %d"
                            % (total and total.group(1), hits - robots_total))
        if left is None or int(left.group(1).replace(",", "")) != robots_total:
            failures.append("robots_excluded: left out %s, expected %d"
                            % (left and left.group(1), robots_total))
        for failure in failures:
            print(failure)
        print("%d hits, %d by robots: %s" % (hits, robots_total,
                                              "FAILED" if failures else "all agree"))
        return 1 if failures else 0
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
