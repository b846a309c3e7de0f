#!/usr/bin/env python3
"""Checks the JSON and CSV reports against the page of the same request.

Every request is run three times: as it stands (the page), with
output=json and with output=csv (a shell word, or a field appended to the
POSTed body). When the page is a report, the JSON must parse and validate
against docs/report.schema.json, and its header figures and every row of
every section (rank order, count, percentage, item, link, sub-rows,
engines, chart points) must equal what the page shows, the page's numbers
read without their separators and its texts unescaped; the CSV must parse
with Python's csv module and give the same rows. When the page is an error
page, both forms must be that error (same number and heading), under CGI
with the fitting Status line and Content-type; a range that no log
reaches gives a header that says so and no section. The exit status and
standard error must be the page run's.

The requests: every whole-run case of tests/e2e, a generated site (the
reports of scripts/compare-reports --generated) and the fixture site of
hostile texts beside this script (invalid UTF-8, quotes, commas, text
that looks like escapes, leading '=' in URLs, referrers and agents), for
which every text of the log must also come out whole.
--logs DIR adds full reports over every set of real logs in DIR (as
scripts/compare-reports runs them); nothing outside the project is needed
otherwise.

    tests/export/export_agrees.py --program build/tallywhirl [--logs DIR]
"""

import argparse
import csv
import html
import importlib.machinery
import importlib.util
import io
import json
import os
import re
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))


def load_compare_reports():
    path = os.path.join(TOP, "scripts", "compare-reports")
    loader = importlib.machinery.SourceFileLoader("compare_reports", path)
    loader_spec = importlib.util.spec_from_loader("compare_reports", loader)
    module = importlib.util.module_from_spec(loader_spec)
    loader.exec_module(module)
    return module


compare = load_compare_reports()
run_case = compare.run_case

ANCHORS = {"urls": "urls", "referrers": "referrers", "search": "search",
           "browsers": "browsers", "badurls": "badurls", "badreferrers": "badreferrers",
           "domains": "domains", "networks": "domaintypes", "daily": "daily",
           "weekly": "weekdays", "hourly": "hours"}
CHARTS = ("daily", "weekdays", "hours")
CGI_TYPES = {"json": b"Content-type: application/json; charset=utf-8\n\n",
             "csv": b"Content-type: text/csv; charset=utf-8; header=present\n\n"}
STATUS = {2: b"401 Unauthorized", 1: b"400 Bad Request", 6: b"400 Bad Request",
          7: b"400 Bad Request", 8: b"400 Bad Request", 11: b"404 Not Found"}

TABLE_ROW = re.compile(r"<tr><td align=center>(\d+)</td><td align=center>([\d.]+)%</td>"
                       r"<td>(.*?)</td></tr>\n", re.S)
SUB_ROW = re.compile(r"&nbsp;&nbsp;<i>(\d+)&nbsp;referrers?&nbsp;from:&nbsp;(.*?)</i>", re.S)
LINK = re.compile(r'^<a href="(.*?)" target="_blank">(.*)</a>$', re.S)
ENGINE = re.compile(r"&nbsp;<i>Results from (.*?) \((\d+) hits total, which is (\d+)% of all")
PHRASE_ROW = re.compile(r'<tr>\n<td align="center">(\d+)</td>\n<td>(.*?)</td>\n</tr>\n', re.S)
CHART_ROW = re.compile(r"<td align=center>(\d+)%</td>\n<td>(?:<img [^>]*>&nbsp;)?(\d+)\n</td>")
DISTINCT = re.compile(r"<b>(\d+)</b> distinct")
BRANDS = re.compile(r"<b>(\d+)</b> of the requests \(<b>(\d+)%</b>\)")


class Mismatch(Exception):
    pass


def expect(ok, what):
    if not ok:
        raise Mismatch(what)


def text_of(cell):
    """A page text as the data writers write it: unescaped, then read as
    UTF-8 with U+FFFD for bytes that are not."""
    return html.unescape(cell).encode("latin-1").decode("utf-8", "replace")


def item_and_link(cell):
    match = LINK.match(cell)
    if match:
        return text_of(match.group(2)), text_of(match.group(1))
    return text_of(cell), None


def header_cell(page, label):
    match = re.search(r"<b>%s</b></td><td width=\"50%%\">([^<]*)</td>" % re.escape(label), page)
    expect(match is not None, "page has no %r" % label)
    return match.group(1)


def page_number(cell):
    return int(cell.split(" ")[0].replace(",", ""))


def read_page(page):
    """The figures of a report page: the header and each section's rows."""
    header = {"requests": page_number(header_cell(page, "HTTP Requests:")),
              "bytes": page_number(header_cell(page, "HTTP Bytes Served:")),
              "logBytesRead": page_number(header_cell(page, "Log Bytes Read:")),
              "url": text_of(header_cell(page, "URL Analyzed:"))}
    site = re.search(r'<font color="#000000" size="\+1">([^<]*)</font></td>', page)
    header["site"] = text_of(site.group(1))
    sections = []
    pieces = re.split(r'<a name="(\w+)"></a>', page)
    for anchor, body in zip(pieces[1::2], pieces[2::2]):
        body = body.split("</table></center><p>")[0]
        sections.append(read_section(ANCHORS[anchor], body))
    return header, sections


def read_section(key, body):
    section = {"id": key, "rows": []}
    distinct = DISTINCT.search(body)
    section["distinct"] = int(distinct.group(1)) if distinct else 0
    if key in CHARTS:
        section["rows"] = [(int(count), int(pct)) for pct, count in CHART_ROW.findall(body)]
    elif key == "search":
        section["engines"] = []
        blocks = ENGINE.split(body)
        for name, hits, share, rows in zip(blocks[1::4], blocks[2::4], blocks[3::4], blocks[4::4]):
            engine, link = item_and_link(name)
            section["engines"].append((engine, link, int(hits), int(share)))
            for count, phrase in PHRASE_ROW.findall(rows):
                section["rows"].append((int(count), text_of(phrase), engine))
    else:
        if key == "browsers":
            section["brands"] = [(int(h), int(p)) for h, p in BRANDS.findall(body)]
        for count, pct, cell in TABLE_ROW.findall(body):
            first, _, subs = cell.partition("\n<font size=\"-1\" face=\"Arial,Helv\">")
            item, link = item_and_link(first)
            sub_rows = [(int(n),) + item_and_link(t) for n, t in SUB_ROW.findall(subs)]
            section["rows"].append((int(count), pct, item, link, sub_rows))
    return section


def json_matches_page(doc, header, sections):
    got = doc["header"]
    for key in ("requests", "bytes", "logBytesRead", "url", "site"):
        expect(got[key] == header[key], "header %s: json %r, page %r" % (key, got[key], header[key]))
    expect([s["id"] for s in doc["sections"]] == [s["id"] for s in sections],
           "section order: json %r" % [s["id"] for s in doc["sections"]])
    for mine, theirs in zip(doc["sections"], sections):
        key = theirs["id"]
        if key in CHARTS:
            rows = [(r["count"], r["percent"]) for r in mine["rows"]]
            if not theirs["rows"]:
                expect(all(c == 0 for c, _ in rows), "%s: page shows no points" % key)
                continue
            expect(len(rows) == len(theirs["rows"]), "%s: %d points, page %d" %
                   (key, len(rows), len(theirs["rows"])))
            for (count, pct), (pcount, ppct) in zip(rows, theirs["rows"]):
                expect(count == pcount and abs(pct - ppct) <= 0.5 + 1e-9,
                       "%s: point %r, page %r" % (key, (count, pct), (pcount, ppct)))
            # Each point's bytes are counted with its hits: where the chart
            # holds every hit of the report, its bytes add up to the header's.
            if sum(r["count"] for r in mine["rows"]) == got["requests"]:
                total = sum(r["bytes"] for r in mine["rows"])
                expect(total == got["bytes"], "%s: bytes of the points %d, header %d" %
                       (key, total, got["bytes"]))
            continue
        expect(mine["summary"]["distinct"] == theirs["distinct"], "%s: distinct" % key)
        if key == "search":
            engines = [(e["name"], e["link"], e["hits"], e["percent"])
                       for e in mine["summary"]["engines"]]
            expect(len(engines) == len(theirs["engines"]) and
                   all(near(a, b) for a, b in zip(engines, theirs["engines"])),
                   "search engines: %r, page %r" % (engines, theirs["engines"]))
            rows = [(r["count"], r["item"], r["engine"]) for r in mine["rows"]]
        else:
            if key == "browsers":
                s = mine["summary"]
                brands = [(s["navigator"]["hits"], s["navigator"]["percent"]),
                          (s["msie"]["hits"], s["msie"]["percent"])]
                expect(all(near(a, b) for a, b in zip(brands, theirs["brands"])),
                       "browser brands %r, page %r" % (brands, theirs["brands"]))
            rows = [(r["count"], "%.2f" % r["percent"], r["item"], r["link"],
                     [(s["count"], s["item"], s["link"]) for s in r["rows"]])
                    for r in mine["rows"]]
            ranks = [r["rank"] for r in mine["rows"]]
            expect(ranks == list(range(1, len(ranks) + 1)), "%s: ranks %r" % (key, ranks))
        expect(rows == theirs["rows"], "%s rows:\n json %r\n page %r" % (key, rows, theirs["rows"]))


def near(mine, theirs):
    """A record of the JSON against the page's: equal but for its last
    field, a percentage the page rounds to whole numbers (0.005 for the two
    decimals the JSON already dropped)."""
    return mine[:-1] == theirs[:-1] and abs(mine[-1] - theirs[-1]) <= 0.505


def csv_matches_page(text, header, sections):
    table = list(csv.reader(io.StringIO(text, newline="")))
    expect(table[0] == ["section", "rank", "count", "percent", "bytes", "item", "parent"],
           "csv header row %r" % table[0])
    expect(all(len(r) == 7 for r in table), "csv row of another width")
    figures = {r[5]: (r[2] or r[6]) for r in table[1:] if r[0] == "header"}
    for key in ("requests", "bytes", "logBytesRead"):
        expect(int(figures[key]) == header[key], "csv header %s" % key)
    for key in ("url", "site"):
        expect(unformula(figures[key]) == header[key], "csv header %s" % key)
    for section in sections:
        key = section["id"]
        rows = [r for r in table[1:] if r[0] == key]
        if key in CHARTS:
            got = [(int(r[2]), float(r[3])) for r in rows]
            if not section["rows"]:
                expect(all(c == 0 for c, _ in got), "csv %s: page shows no points" % key)
                continue
            expect([c for c, _ in got] == [c for c, _ in section["rows"]], "csv %s points" % key)
        elif key == "search":
            got = [(int(r[2]), unformula(r[5]), unformula(r[6])) for r in rows]
            expect(got == section["rows"], "csv search rows %r" % got)
        else:
            got = []
            for r in rows:
                if r[1]:
                    got.append((int(r[2]), r[3], unformula(r[5]), []))
                else:
                    expect(unformula(r[6]) == got[-1][2], "csv sub-row parent %r" % r)
                    got[-1][3].append((int(r[2]), unformula(r[5])))
            want = [(c, p, i, [(n, t) for n, t, _ in s]) for c, p, i, _, s in section["rows"]]
            expect(got == want, "csv %s rows:\n csv %r\n page %r" % (key, got, want))


def unformula(field):
    """A CSV text without the apostrophe the writer puts before a formula sign."""
    if len(field) > 1 and field[0] == "'" and field[1] in "=+-@\t":
        return field[1:]
    return field


def with_output(args, env, stdin, fmt):
    """The request asking for fmt: a word from a shell, the first field of a
    body (its declared length grown by as much, so that a length that cuts
    the body still cuts it in the same place)."""
    if "REQUEST_METHOD" in env:
        field = b"output=" + fmt.encode() + b"&"
        declared = re.match(r"(\d+)(.*)", env.get("CONTENT_LENGTH", ""), re.S)
        if declared:
            length = str(int(declared.group(1)) + len(field)) + declared.group(2)
            return args, dict(env, CONTENT_LENGTH=length), field + stdin
        return args, env, stdin
    # A lone page word (about, credits, remotedebug, --help) names a page,
    # which no format changes; with another word beside it, it would be a
    # word the strict command line refuses.
    if len(args) == 1 and "=" not in args[0]:
        return args, env, stdin
    return args + ["output=" + fmt], env, stdin


def split_cgi(out, cgi):
    if not cgi:
        return b"", out
    head, _, body = out.partition(b"\n\n")
    return head + b"\n\n", body


def check_request(program, prepare, schema):
    """'skip' when the request gives no report and no error page, else None;
    raises Mismatch."""
    results = {}
    with tempfile.TemporaryDirectory() as work:
        for fmt in ("html", "json", "csv"):
            run_dir = os.path.join(work, fmt)
            os.mkdir(run_dir)
            args, env, stdin = prepare(run_dir)
            if fmt != "html":
                args, env, stdin = with_output(args, env, stdin, fmt)
            results[fmt] = compare.run(program, run_dir, args, env, stdin)
            cgi = "REQUEST_METHOD" in env or "QUERY_STRING" in env
    status, page_out, page_err = results["html"]
    if results["json"] == results["html"]:
        # A GET, a body whose length is not given, or a lone page word from a
        # shell: no format is asked for, and the page is the answer.
        return "skip"
    _, page = split_cgi(page_out, cgi)
    page = page.decode("latin-1")
    error = re.search(r"<title>Tallywhirl: Error #(\d+)</title>", page)
    report = "<b>HTTP Requests:</b>" in page
    empty = "No log files found containing date range specified" in page
    if not error and not report and not empty:
        return "skip"
    for fmt in ("json", "csv"):
        fstatus, out, err = results[fmt]
        expect(fstatus == status and err == page_err,
               "%s: status %d / stderr %r, page %d / %r" % (fmt, fstatus, err, status, page_err))
        head, body = split_cgi(out, cgi)
        if error:
            check_error(int(error.group(1)), page, fmt, cgi, head, body, schema)
            continue
        if cgi:
            expect(head == CGI_TYPES[fmt], "%s CGI head %r" % (fmt, head))
        if empty:
            check_empty(fmt, body, schema)
            continue
        header, sections = read_page(page)
        if fmt == "json":
            doc = json.loads(body.decode("utf-8"))
            schema.validate(doc)
            json_matches_page(doc, header, sections)
        else:
            csv_matches_page(body.decode("utf-8"), header, sections)
    return None


def check_empty(fmt, body, schema):
    """A range that no log reaches: the header says so and no section follows."""
    if fmt == "json":
        doc = json.loads(body.decode("utf-8"))
        schema.validate(doc)
        expect(doc["header"]["logsInRange"] is False and doc["sections"] == [],
               "json of an empty range %r" % doc)
    else:
        table = list(csv.reader(io.StringIO(body.decode("utf-8"), newline="")))
        expect(all(r[0] == "header" for r in table[1:]), "csv of an empty range %r" % table)


def check_error(number, page, fmt, cgi, head, body, schema):
    heading = re.search(r"<h2>Tallywhirl Error #\d+: (.*?)</h2>", page)
    title = html.unescape(heading.group(1)) if heading else ""
    if cgi:
        want = b"Status: " + STATUS.get(number, b"500 Internal Server Error") + b"\n"
        expect(head == want + CGI_TYPES[fmt], "%s error head %r" % (fmt, head))
    if fmt == "json":
        doc = json.loads(body.decode("utf-8"))
        schema.validate(doc)
        expect(doc["error"]["code"] == number and doc["error"]["title"] == title,
               "json error %r, page #%d %r" % (doc, number, title))
    else:
        table = list(csv.reader(io.StringIO(body.decode("utf-8"), newline="")))
        expect(len(table) == 2 and table[0] == ["code", "title", "cause"] and
               table[1][:2] == [str(number), title], "csv error %r" % table)


def hostile_requests():
    def prepare(run_dir):
        for entry in os.listdir(os.path.join(HERE, "hostile")):
            shutil.copy2(os.path.join(HERE, "hostile", entry), run_dir)
        return compare.REPORT_WORDS + ["date=12012025,12312025"], {"TZ": "UTC0"}, b""
    yield "export/hostile", prepare


def check_hostile_texts_whole(program):
    """Every URL, referrer and agent of the hostile log is a row of the JSON
    and of the CSV, as the log holds it (U+FFFD for its bad bytes)."""
    wanted = set()
    with open(os.path.join(HERE, "hostile", "access.log"), "rb") as f:
        for line in f.read().splitlines():
            # Every line is '... "GET URL HTTP/1.0" 200 100 "REF" "AGENT"'.
            url, _, rest = line.split(b'"GET ', 1)[1].partition(b' HTTP/1.0" ')
            referrer, _, agent = rest.split(b' "', 1)[1][:-1].partition(b'" "')
            wanted.update(t.decode("utf-8", "replace") for t in (url, referrer, agent))
    with open(os.path.join(HERE, "hostile", "w3c.log"), "rb") as f:
        for line in f.read().splitlines():
            if line.startswith(b"#"):
                continue
            # date time c-ip cs-method cs-uri-stem sc-status sc-bytes cs(User-Agent) cs(Referer),
            # a '+' of the agent standing for a space.
            fields = line.split(b" ")
            for text in (fields[4], fields[7].replace(b"+", b" "), fields[8]):
                wanted.add(text.decode("utf-8", "replace"))
    wanted.discard("-")
    _, prepare = next(hostile_requests())
    with tempfile.TemporaryDirectory() as work:
        args, env, stdin = prepare(work)
        _, out, _ = compare.run(program, work, args + ["output=json", "showquery=1"], env)
        doc = json.loads(out.decode("utf-8"))
        items = {r["item"] for s in doc["sections"] if s["id"] not in CHARTS
                 for r in s["rows"]}
        _, out, _ = compare.run(program, work, args + ["output=csv", "showquery=1"], env)
        cells = {unformula(r[5]) for r in csv.reader(io.StringIO(out.decode("utf-8"), newline=""))}
    for text in sorted(wanted):
        expect(text in items, "json lost %r" % text)
        expect(text in cells, "csv lost %r" % text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--logs", help="also every set of real logs in this directory")
    opts = parser.parse_args()
    import jsonschema
    with open(os.path.join(TOP, "docs", "report.schema.json")) as f:
        schema = jsonschema.Draft202012Validator(json.load(f))
    program = os.path.abspath(opts.program)
    requests = list(compare.e2e_requests()) + list(compare.generated_requests())
    requests += list(hostile_requests())
    if opts.logs:
        requests += list(compare.real_log_requests(opts.logs))
    checked = skipped = failed = 0
    for label, prepare in requests:
        try:
            if check_request(program, prepare, schema) == "skip":
                skipped += 1
            else:
                checked += 1
        except (Mismatch, ValueError, KeyError, jsonschema.ValidationError) as e:
            failed += 1
            print("%s: %s" % (label, str(e)[:2000]))
    try:
        check_hostile_texts_whole(program)
    except Mismatch as e:
        failed += 1
        print("export/hostile whole texts: %s" % e)
    print("%d agree, %d differ, %d neither report nor error page" % (checked, failed, skipped))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
