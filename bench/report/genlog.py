#!/usr/bin/env python3
"""Writes a synthetic Combined Log Format access log for the report benchmark.

The output depends only on the arguments: the same seed gives the same file
byte for byte. Requests follow a skewed popularity (a few pages take most of
the hits, as on a real site), a share of them are answered with 404, and the
referrers mix the site's own pages, other sites and search engines with typed
phrases, so that every section of a report has work to do. With
--unique-urls every line asks for a URL of its own, which makes the URL list
as large as the log and exercises the memory cap.
"""

import argparse
import datetime
import random
import sys

MONTHS = ("Jan", "Feb", "Mar", "Apr", "May", "Jun",
          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec")

DIRS = ("", "news/", "docs/", "products/", "support/", "images/", "blog/2024/",
        "blog/2025/", "downloads/", "about/", "cgi-bin/", "forum/thread/")
EXTS = (".html", ".html", ".html", ".htm", ".gif", ".jpg", ".png", ".css",
        ".js", ".pdf", ".zip", "/", ".cgi?id=")
WORDS = ("mac", "reviews", "legal", "chess", "linux", "server", "printer",
         "driver", "weather", "recipe", "garden", "camera", "guitar", "tax",
         "football", "travel", "hotel", "python", "router", "backup", "music",
         "log", "analyzer", "cheap", "free", "download", "manual", "history")
ENGINES = (
    "http://www.google.com/search?q=%s&hl=en",
    "http://www.bing.com/search?q=%s&form=QBLH",
    "http://search.yahoo.com/search?p=%s&ei=UTF-8",
    "http://duckduckgo.com/?q=%s&t=h_",
    "http://www.altavista.com/cgi-bin/query?pg=q&kl=XX&q=%s",
    "http://www.excite.com/search.gw?search=%s",
)
OTHER_SITES = ("http://www.slashdot.org/", "http://www.metafilter.com/",
               "http://www.dmoz.org/Computers/Software/",
               "http://www.freshmeat.net/projects/", "http://news.ycombinator.com/item?id=",
               "http://www.reddit.com/r/sysadmin/", "http://forums.example.net/viewtopic.php?t=")
AGENTS = (
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0.0.0 Safari/537.36",
    "Mozilla/5.0 (X11; Ubuntu; Linux x86_64; rv:120.0) Gecko/20100101 Firefox/120.0",
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/17.1 Safari/605.1.15",
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)",
    "Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)",
    "Mozilla/4.7 [en] (WinNT; U)",
    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_1 like Mac OS X) AppleWebKit/605.1.15 "
    "(KHTML, like Gecko) Version/17.1 Mobile/15E148 Safari/604.1",
    "Googlebot/2.1 (+http://www.google.com/bot.html)",
    "Lynx/2.8.9rel.1 libwww-FM/2.14",
    "Opera/9.80 (Windows NT 6.1) Presto/2.12.388 Version/12.16",
    "curl/8.4.0",
    "-",
)
TLDS = ("com", "net", "org", "de", "uk", "fr", "jp", "edu", "nl", "au", "ca", "it")


def make_urls(rng, count):
    urls = ["/", "/index.html", "/robots.txt", "/favicon.ico", "/images/logo.gif"]
    seen = set(urls)
    while len(urls) < count:
        url = "/%s%s%d%s" % (rng.choice(DIRS), rng.choice(WORDS), rng.randrange(100000),
                             rng.choice(EXTS))
        if url.endswith("="):
            url += str(rng.randrange(1000))
        if url not in seen:
            seen.add(url)
            urls.append(url)
    return urls


def make_hosts(rng, count):
    hosts = []
    for i in range(count):
        if i % 4 == 3:
            hosts.append("host%d.%s.example.%s" % (rng.randrange(10000), rng.choice(WORDS),
                                                  rng.choice(TLDS)))
        else:
            hosts.append("%d.%d.%d.%d" % (rng.randrange(1, 224), rng.randrange(256),
                                          rng.randrange(256), rng.randrange(1, 255)))
    return hosts


def zipf_weights(count, skew):
    return [1.0 / (rank + 1) ** skew for rank in range(count)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lines", type=int, default=1000000, help="lines to write")
    parser.add_argument("--seed", type=int, default=1, help="random seed")
    parser.add_argument("--urls", type=int, default=20000, help="distinct URLs")
    parser.add_argument("--hosts", type=int, default=5000, help="distinct visitor hosts")
    parser.add_argument("--days", type=int, default=31, help="days the log spans")
    parser.add_argument("--start", default="2025-12-01", help="first day, YYYY-MM-DD")
    parser.add_argument("--site", default="http://www.example.com",
                        help="site prefix of internal referrers")
    parser.add_argument("--unique-urls", action="store_true",
                        help="every line requests a URL of its own")
    parser.add_argument("--output", "-o", help="file to write (default standard output)")
    args = parser.parse_args()
    if args.lines < 0 or args.urls < 1 or args.hosts < 1 or args.days < 1:
        parser.error("--lines must be 0 or more, --urls, --hosts and --days at least 1")

    rng = random.Random(args.seed)
    urls = make_urls(rng, args.urls)
    hosts = make_hosts(rng, args.hosts)
    url_cum = list(_cumulate(zipf_weights(len(urls), 1.05)))
    host_cum = list(_cumulate(zipf_weights(len(hosts), 0.8)))
    agent_cum = list(_cumulate(zipf_weights(len(AGENTS), 0.9)))
    start = datetime.datetime.strptime(args.start, "%Y-%m-%d")
    span = args.days * 86400
    step = span / max(args.lines, 1)

    out = open(args.output, "w", encoding="ascii", newline="\n") if args.output else sys.stdout
    batch = 20000
    written = 0
    stamp_second = -1
    stamp = ""
    while written < args.lines:
        n = min(batch, args.lines - written)
        url_pick = rng.choices(urls, cum_weights=url_cum, k=n)
        host_pick = rng.choices(hosts, cum_weights=host_cum, k=n)
        agent_pick = rng.choices(AGENTS, cum_weights=agent_cum, k=n)
        lines = []
        for i in range(n):
            line_no = written + i
            second = int(line_no * step)
            if second != stamp_second:
                stamp_second = second
                t = start + datetime.timedelta(seconds=second)
                stamp = "%02d/%s/%04d:%02d:%02d:%02d +0000" % (
                    t.day, MONTHS[t.month - 1], t.year, t.hour, t.minute, t.second)
            url = url_pick[i]
            if args.unique_urls:
                url = "/u/%s/%d.html" % (rng.choice(WORDS), line_no)
            roll = rng.random()
            if roll < 0.06:
                status, size = 404, rng.randrange(200, 400)
                url = "/%smissing-%s%d.html" % (rng.choice(DIRS), rng.choice(WORDS),
                                               rng.randrange(3000))
            elif roll < 0.16:
                status, size = 304, 0
            elif roll < 0.17:
                status, size = 500, rng.randrange(300, 700)
            else:
                status, size = 200, rng.randrange(100, 90000)
            referrer = _referrer(rng, args.site, urls)
            lines.append('%s - - [%s] "GET %s HTTP/1.1" %d %d "%s" "%s"\n' % (
                host_pick[i], stamp, url, status, size, referrer, agent_pick[i]))
        out.write("".join(lines))
        written += n
    if out is not sys.stdout:
        out.close()


def _cumulate(weights):
    total = 0.0
    for w in weights:
        total += w
        yield total


def _referrer(rng, site, urls):
    roll = rng.random()
    if roll < 0.40:
        return "-"
    if roll < 0.70:
        return site + urls[min(int(rng.paretovariate(1.2)) - 1, len(urls) - 1)]
    if roll < 0.85:
        words = "+".join(rng.choice(WORDS) for _ in range(rng.randrange(1, 4)))
        return rng.choice(ENGINES) % words
    site_ref = rng.choice(OTHER_SITES)
    if site_ref.endswith("="):
        site_ref += str(rng.randrange(5000))
    return site_ref


if __name__ == "__main__":
    main()
