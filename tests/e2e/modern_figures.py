#!/usr/bin/env python3
"""The modern page shows the classic page's figures.

Every whole-run case of this directory that gives a report from the
command line (an args file, no CGI environment), and the UTF-8 site of the
browser test, is run twice in fresh copies: with style=classic and with
style=modern. Each page is read on its own terms (the classic tables, the
modern tables and SVG) and the two readings must agree: the header totals,
each section's bold figures (distinct counts, shares), every row's count, share and text (a bad
URL's referrers included), each search engine's line, and every chart
point's label, share and hits, and the SVG draws one bar per point. Texts
compare after decoding: the classic page's bytes read as UTF-8 with U+FFFD
for what is not, which is what the modern page must have written.

The UTF-8 site also checks the modern page's text itself: the Cyrillic
phrase shown as it is, U+FFFD for the Latin-1 byte, and the markup of a URL
escaped. Last, an installation whose configuration says Style=modern gets
the modern error page, with its logo from TallywhirlPath and no image of
another site. (These modern pages are not whole-run cases of this
directory: scripts/compare-reports runs those against a build that has
only the classic page.)
"""

import argparse
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
UTF8_SITE = os.path.join(HERE, "..", "web", "utf8-site")
UTF8_ARGS = ["username=utf8", "password=utf8", "date=12012025,12022025", "requests=1",
             "referrers=1", "search=1", "browsers=1", "badurls=1", "badurl_referrers=1",
             "subdirs=1", "dailytotals=1", "hitsperdayofweek=1", "hitsperhour=1"]

# The classic page's anchors by the model's stable keys.
CLASSIC_ANCHOR = {"domaintypes": "networks", "weekdays": "weekly", "hours": "hourly"}
KEYS = ["urls", "referrers", "search", "browsers", "badurls", "badreferrers", "domains",
        "domaintypes", "daily", "weekdays", "hours", "robots", "statuscodes",
        "browserfamilies", "systems"]
HEADER_LABELS = ("HTTP Requests", "Requests Left Out as Robots", "Requests Left Out as People's",
                 "HTTP Bytes Served", "Log Bytes Read")
# The demo site with the agent sections on, once with the robots left out.
EXAMPLES = os.path.join(HERE, "..", "..", "examples")
AGENT_ARGS = ["username=demo", "password=demo", "date=11012025,12152025", "robots=1",
              "statuscodes=1", "browserfamilies=1", "systems=1", "browsers=1", "subdirs=1"]


def text_of(fragment):
    """Element text of a fragment: tags dropped, entities decoded, spaces
    (&nbsp; included) folded."""
    fragment = re.sub(r"<[^>]*>", "", fragment)
    return " ".join(html.unescape(fragment).replace("\xa0", " ").split())


def split_sections(page, opener):
    """{key: the page's text from the key's opener to the next opener}."""
    found = []
    for key in KEYS:
        m = re.search(opener(key), page)
        if m:
            found.append((m.start(), key))
    found.sort()
    sections = {}
    for i, (start, key) in enumerate(found):
        end = found[i + 1][0] if i + 1 < len(found) else len(page)
        sections[key] = page[start:end]
    return sections


def read_classic(page):
    figures = {"header": {}}
    for label in HEADER_LABELS:
        m = re.search(r"<b>%s:</b></td><td[^>]*>([^<]*)<" % label, page)
        figures["header"][label] = m.group(1) if m else None
    sections = split_sections(
        page, lambda k: r'<a name="%s"></a>' % re.escape(CLASSIC_ANCHOR.get(k, k)))
    for key, body in sections.items():
        s = {"distinct": re.findall(r"<b>([\d.,]+%?)</b>", body)}
        if key == "robots":
            s["rows"] = [tuple(text_of(f) for f in r) for r in re.findall(
                r"<tr><td>(.*?)</td><td>(.*?)</td><td align=center>(\d+)</td><td align=center>"
                r"(\d+)</td><td align=center>([\d.]+%)</td><td align=center>([\d-]+)</td></tr>",
                body)]
        elif key == "statuscodes":
            s["rows"] = re.findall(
                r"<tr><td colspan=4 bgcolor=\"[^\"]*\"><b>(.*?)</b></td></tr>|<tr><td align=center>"
                r"(\d+)</td><td align=center>(\d+)</td><td align=center>([\d.]+%)</td><td>(.*?)"
                r"</td></tr>", body)
        elif key in ("browserfamilies", "systems"):
            s["rows"] = [(count, pct, text_of(cell.partition("\n<font")[0]), [
                (n, p, text_of(t)) for n, p, t in re.findall(
                    r"<i>(\d+)&nbsp;\(([\d.]+%)\)&nbsp;(.*?)</i>", cell)]) for count, pct, cell in
                re.findall(r"<tr><td align=center>(\d+)</td><td align=center>([\d.]+%)</td>"
                           r"<td>(.*?)</td></tr>", body, re.S)]
        elif key in ("daily", "weekdays", "hours"):
            s["points"] = [(text_of(label), pct, hits) for label, pct, hits in re.findall(
                r"<tr><td align=\"?right\"?>(.*?)</td>\n<td align=center>(\d+)%</td>\n"
                r"<td>(?:<img[^>]*>&nbsp;)?(\d+)\n</td></tr>", body, re.S)]
        elif key == "search":
            s["engines"] = [text_of(e) for e in re.findall(r"<i>(Results from .*?)</i>", body)]
            s["rows"] = [(count, text_of(item)) for count, item in re.findall(
                r"<tr>\n<td align=\"center\">(\d+)</td>\n<td>(.*?)</td>\n</tr>", body, re.S)]
        else:
            rows = []
            for count, pct, cell in re.findall(
                    r"<tr><td align=center>(\d+)</td><td align=center>([\d.]+%)</td>"
                    r"<td>(.*?)</td></tr>", body, re.S):
                item, _, subs = cell.partition("\n<font size=\"-1\"")
                rows.append((count, pct, text_of(item), [
                    (n, text_of(t)) for n, t in re.findall(
                        r"<i>(\d+)&nbsp;referrers?&nbsp;from:&nbsp;(.*?)</i>", subs, re.S)]))
            s["rows"] = rows
        figures[key] = s
    return figures


def read_modern(page):
    figures = {"header": {}}
    for label in HEADER_LABELS:
        m = re.search(r'<span class="label">%s</span><span class="figure">([^<]*)<' % label,
                      page)
        figures["header"][label] = m.group(1) if m else None
    sections = split_sections(page, lambda k: r'<section id="%s"' % k)
    row = (r'<tr><td class="num">(\d+)</td><td class="num">([\d.]+%)<span class="share"'
           r'[^>]*></span></td><td class="item">(.*?)</td></tr>')
    for key, body in sections.items():
        s = {"distinct": re.findall(r"<strong>([\d.,]+%?)</strong>", body)}
        if key == "robots":
            s["rows"] = [tuple(text_of(f) for f in r) for r in re.findall(
                r'<tr><td class="item">(.*?)</td><td class="item">(.*?)</td><td class="num">(\d+)'
                r'</td><td class="num">(\d+)</td><td class="num">([\d.]+%)</td>'
                r'<td class="num">([\d-]+)</td></tr>', body)]
        elif key == "statuscodes":
            s["rows"] = re.findall(
                r'<th colspan="4" scope="colgroup">(.*?)</th></tr>|<tr><td class="num">(\d+)</td>'
                r'<td class="num">(\d+)</td><td class="num">([\d.]+%)</td><td class="item">(.*?)'
                r'</td></tr>', body)
        elif key in ("browserfamilies", "systems"):
            s["rows"] = [(count, pct, text_of(cell.partition("<ul>")[0]), [
                (n, p, text_of(t)) for n, p, t in re.findall(
                    r"<li>(\d+) \(([\d.]+%)\) (.*?)</li>", cell)]) for count, pct, cell in
                re.findall(r'<tr><td class="num">(\d+)</td><td class="num">([\d.]+%)</td>'
                           r'<td class="item">(.*?)</td></tr>', body, re.S)]
        elif key in ("daily", "weekdays", "hours"):
            s["points"] = [(text_of(label), pct, hits) for label, pct, hits in re.findall(
                r'<tr><th scope="row">(.*?)</th><td class="num">(\d+)%</td>'
                r'<td class="num">(\d+)</td><td class="num">\d*</td></tr>', body, re.S)]
            s["bars"] = len(re.findall(r'<rect class="bar', body))
        elif key == "search":
            s["engines"] = [text_of(e) for e in re.findall(
                r'<th colspan="3" scope="colgroup">(Results from .*?)</th>', body)]
            s["rows"] = [(count, text_of(item)) for count, _, item in re.findall(row, body, re.S)]
        else:
            rows = []
            for count, pct, cell in re.findall(row, body, re.S):
                item, _, subs = cell.partition("<ul>")
                rows.append((count, pct, text_of(item), [
                    (n, text_of(t)) for n, t in re.findall(
                        r"<li>(\d+) referrers? from: (.*?)</li>", subs, re.S)]))
            s["rows"] = rows
        figures[key] = s
    return figures


def run(program, case_dir, args, style):
    with tempfile.TemporaryDirectory(prefix="tw-figures-") as tmp:
        run_dir = os.path.join(tmp, "run")
        shutil.copytree(case_dir, run_dir, symlinks=True,
                        ignore=shutil.ignore_patterns("expected", "*.TWS"))
        out = subprocess.run([program] + args + ["style=" + style], cwd=run_dir,
                             env={"TZ": "UTC0", "PATH": "/usr/bin:/bin"},
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False)
        return out.stdout.decode("utf-8", errors="replace")


def compare(name, classic, modern):
    failures = []
    a, b = read_classic(classic), read_modern(modern)
    if a["header"] != b["header"]:
        failures.append("%s: header %s != %s" % (name, a["header"], b["header"]))
    if sorted(k for k in a if k != "header") != sorted(k for k in b if k != "header"):
        failures.append("%s: sections %s != %s" % (name, sorted(a), sorted(b)))
    for key in a:
        if key == "header" or key not in b:
            continue
        for part in ("distinct", "rows", "engines", "points"):
            if a[key].get(part) != b[key].get(part):
                failures.append("%s: %s %s differ:\n  classic %r\n  modern  %r" % (
                    name, key, part, a[key].get(part), b[key].get(part)))
        if "points" in b[key] and b[key]["bars"] != len(b[key]["points"]):
            failures.append("%s: %s draws %d bars for %d points" % (
                name, key, b[key]["bars"], len(b[key]["points"])))
    return failures, a


def command_line_cases():
    for name in sorted(os.listdir(HERE)):
        case = os.path.join(HERE, name)
        args_file = os.path.join(case, "args")
        if not os.path.isfile(args_file) or os.path.exists(os.path.join(case, "env")):
            continue
        with open(args_file, encoding="utf-8") as f:
            args = [line.rstrip("\n") for line in f if line.strip()]
        if any("@" in a for a in args):
            continue
        yield name, case, args


def check_utf8_text(modern):
    wanted = {
        "the Cyrillic phrase": "<td class=\"item\">привет мир</td>",
        "U+FFFD for the Latin-1 byte": "/caf\ufffd.html</a>",
        "the URL's markup escaped": "/&lt;b&gt;bold&lt;/b&gt;.html</a>",
        "the charset declared": '<meta charset="utf-8">',
    }
    return ["utf8-site: no %s" % what for what, text in wanted.items() if text not in modern]


ERROR_CONF = """ErrorLog=error.log
TallywhirlPath=/tw-images
Style=modern
user=joe;password=pw;url=http://www.example.com/;logs=logs/access_log*
"""


def check_modern_error_page(program):
    with tempfile.TemporaryDirectory(prefix="tw-modern-error-") as run_dir:
        with open(os.path.join(run_dir, "tallywhirl.conf"), "w", encoding="utf-8") as f:
            f.write(ERROR_CONF)
        out = subprocess.run([program, "username=joe", "password=wrong",
                              "date=01011999,01311999"], cwd=run_dir, env={"TZ": "UTC0"},
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    page = out.stdout.decode("utf-8", errors="replace")
    failures = []
    if out.returncode != 2:
        failures.append("modern error page: status %d, not 2" % out.returncode)
    wanted = ['<!DOCTYPE html>', '<meta charset="utf-8">', 'name="viewport"',
              '<img src="/tw-images/tw15-reg.gif"',
              '<h1>Tallywhirl Error #2: Invalid user account name and/or password</h1>']
    failures += ["modern error page: no %s" % w for w in wanted if w not in page]
    images = re.findall(r'<img src="([^"]*)"', page)
    if images != ["/tw-images/tw15-reg.gif"]:
        failures.append("modern error page: images %s" % images)
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    opts = parser.parse_args()
    opts.program = os.path.abspath(opts.program)
    failures = []
    compared = 0
    cases = list(command_line_cases()) + [
        ("utf8-site", UTF8_SITE, UTF8_ARGS), ("demo-agents", EXAMPLES, AGENT_ARGS),
        ("demo-agents-robots-out", EXAMPLES, AGENT_ARGS + ["robots_excluded=1"]),
        ("demo-agents-robots-only", EXAMPLES, AGENT_ARGS + ["robots_only=1"])]
    for name, case, args in cases:
        classic = run(opts.program, case, args, "classic")
        if "<b>HTTP Requests:</b>" not in classic:
            continue
        modern = run(opts.program, case, args, "modern")
        found, reading = compare(name, classic, modern)
        failures += found
        compared += 1
        rows = sum(len(s.get("rows", [])) + len(s.get("points", []))
                   for k, s in reading.items() if k != "header")
        if rows == 0 and name != "report-range-without-logs":
            print("note: %s has no rows to compare" % name)
        if name == "utf8-site":
            failures += check_utf8_text(modern)
    failures += check_modern_error_page(opts.program)
    for failure in failures:
        print("FAIL: " + failure)
    print("modern figures: %d cases compared, %d failures" % (compared, len(failures)))
    return 1 if failures or compared < 10 else 0


if __name__ == "__main__":
    sys.exit(main())
