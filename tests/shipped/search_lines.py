#!/usr/bin/env python3
"""Checks the search engine lines shipped in the demo and example configurations.

The demo configuration (examples/tallywhirl.conf) and the installed example
(cmake/tallywhirl.conf.in) must carry the same search lines. Those lines,
copied from the demo configuration, are run over a small log whose
referrers come from today's engines; every phrase must be reported under
its engine, and referrers that are no search must add none.

Usage: search_lines.py --program PATH --top SOURCE_DIR
"""

import argparse
import html
import os
import re
import subprocess
import sys
import tempfile

# (referrer, engine the phrase belongs to, phrase as reported); engine None
# means the referrer must yield no phrase at all.
REFERRERS = [
    ("https://www.bing.com/search?q=bing+phrase&form=QBLH", "Bing", "bing phrase"),
    ("https://duckduckgo.com/?q=duck%20phrase&t=h_", "DuckDuckGo", "duck phrase"),
    ("https://html.duckduckgo.com/html/?q=duck+html", "DuckDuckGo", "duck html"),
    ("https://www.google.de/search?q=german+phrase&hl=de", "Google", "german phrase"),
    ("https://www.google.co.uk/search?hl=en&q=british+phrase", "Google", "british phrase"),
    ("https://google.com/search?q=plain+google", "Google", "plain google"),
    ("https://de.search.yahoo.com/search?p=yahoo+phrase", "Yahoo!", "yahoo phrase"),
    ("https://www.ecosia.org/search?method=index&q=ecosia+phrase", "Ecosia", "ecosia phrase"),
    ("https://yandex.ru/search/?text=yandex+phrase&lr=213", "Yandex", "yandex phrase"),
    ("https://www.baidu.com/s?wd=baidu+phrase", "Baidu", "baidu phrase"),
    ("https://www.qwant.com/?q=qwant+phrase&t=web", "Qwant", "qwant phrase"),
    ("https://www.startpage.com/do/search?query=startpage+phrase", "Startpage", "startpage phrase"),
    ("https://search.aol.com/aol/search?q=aol+phrase", "AOL Search", "aol phrase"),
    ("https://www.bing.com/", None, None),
    ("https://www.google.de/url?sa=t", None, None),
    ("http://forum.example.net/thread?q=not+a+search", None, None),
]


def search_lines(path):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\r\n") for line in f if line.lower().startswith("search=")]


def reported_phrases(page):
    """Maps engine name to the phrases of its block in the search section."""
    start = page.index('<a name="search"></a>')
    end = page.find("<a name=", start + 1)
    section = page[start:end if end >= 0 else len(page)]
    if "default definitions are being used" in section:
        raise AssertionError("the configuration's search lines were not used")
    found = {}
    blocks = section.split("Results from ")[1:]
    for block in blocks:
        name = re.sub(r"<[^>]*>", "", block.split(" (", 1)[0])
        found[html.unescape(name)] = [html.unescape(p)
                                      for p in re.findall(r"<td>([^<]*)</td>", block)]
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--top", required=True)
    opts = parser.parse_args()

    demo = search_lines(os.path.join(opts.top, "examples", "tallywhirl.conf"))
    example = search_lines(os.path.join(opts.top, "cmake", "tallywhirl.conf.in"))
    failures = []
    if not demo:
        failures.append("the demo configuration has no search lines")
    if demo != example:
        failures.append("the demo and the installed example carry different search lines")

    with tempfile.TemporaryDirectory(prefix="tw_search_lines_") as run_dir:
        os.mkdir(os.path.join(run_dir, "logs"))
        with open(os.path.join(run_dir, "tallywhirl.conf"), "w", encoding="utf-8") as f:
            f.write("\n".join(demo) + "\n")
            f.write("user=s;password=*;url=http://www.example.com/;logs=logs/access_log*\n")
        with open(os.path.join(run_dir, "logs", "access_log"), "w", encoding="utf-8") as f:
            for n, (referrer, _, _) in enumerate(REFERRERS):
                f.write('192.0.2.%d - - [03/Nov/2025:10:%02d:00 +0000] "GET /page.html HTTP/1.1" '
                        '200 512 "%s" "Mozilla/5.0"\n' % (n + 1, n, referrer))
        result = subprocess.run([os.path.abspath(opts.program), "username=s",
                                 "date=11032025,11032025", "subdirs=1", "search=1,0"],
                                cwd=run_dir, stdout=subprocess.PIPE, timeout=60,
                                env={"TZ": "UTC0", "PATH": os.environ.get("PATH", "")})
    page = result.stdout.decode("latin-1")
    try:
        found = reported_phrases(page)
    except (ValueError, AssertionError) as err:
        print(page[:2000])
        print("FAIL: no usable search section: %s" % err)
        return 1

    wanted = {}
    for _, engine, phrase in REFERRERS:
        if engine is not None:
            wanted.setdefault(engine, []).append(phrase)
    for engine, phrases in wanted.items():
        for phrase in phrases:
            if phrase not in found.get(engine, []):
                failures.append("%r not reported for %s (found %r)"
                                % (phrase, engine, found.get(engine)))
    for engine, phrases in found.items():
        for phrase in phrases:
            if phrase not in wanted.get(engine, []):
                failures.append("unexpected phrase %r for %s" % (phrase, engine))

    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
