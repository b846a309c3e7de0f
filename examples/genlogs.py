#!/usr/bin/env python3
"""Writes the demo site's access logs in Combined Log Format.

Two rotated files: logs/access_log.1 holds November 2025, logs/access_log
the first half of December 2025. The output is the same on every run (a
fixed seed), so the committed files can be made again byte for byte:

    python3 examples/genlogs.py
"""
import datetime
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))

PAGES = [
    ("/", 4200), ("/index.html", 4200), ("/products/", 6100), ("/products/whirl.html", 8800),
    ("/products/tally.html", 7900), ("/about.html", 3100), ("/contact.html", 2500),
    ("/news/2025/11/release.html", 5600), ("/docs/manual.html", 15300), ("/docs/faq.html", 9100),
    ("/images/logo.gif", 2300), ("/images/banner.jpg", 18400), ("/css/site.css", 1900),
    ("/downloads/tally-1.5.tar.gz", 482000), ("/search.cgi?q=logs", 3300),
]
MISSING = ["/old/index.htm", "/products/whirl.htm", "/favicon.ico", "/docs/chapter9.html"]
HOSTS = ["192.0.2.10", "192.0.2.44", "198.51.100.7", "198.51.100.23", "203.0.113.5",
         "dialup-17.pop.example.net", "www-cache.example.org", "host5.example.de",
         "gw.example.co.uk", "203.0.113.99", "ws12.example.edu", "proxy.example.fr"]
REFERRERS = ["-", "-", "-", "http://www.example.com/", "http://www.example.com/products/",
             "http://www.google.com/search?q=log+analyzer&hl=en",
             "http://www.bing.com/search?q=tallywhirl+manual",
             "http://search.yahoo.com/search?p=web+statistics",
             "http://forum.example.net/thread?id=42", "http://news.example.org/links.html"]
AGENTS = ["Mozilla/5.0 (X11; Linux x86_64; rv:120.0) Gecko/20100101 Firefox/120.0",
          "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
          "Chrome/119.0 Safari/537.36",
          "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_1) AppleWebKit/605.1.15 (KHTML, like Gecko) "
          "Version/17.1 Safari/605.1.15",
          "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)",
          "Lynx/2.9.0 libwww-FM/2.14", "Wget/1.21.4"]
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]


def line(rng, when):
    host = rng.choice(HOSTS)
    if rng.random() < 0.06:
        url, status, size = rng.choice(MISSING), 404, 210
    else:
        url, size = rng.choice(PAGES)
        status = 304 if rng.random() < 0.1 else 200
        if status == 304:
            size = 0
    stamp = "%02d/%s/%04d:%02d:%02d:%02d +0000" % (
        when.day, MONTHS[when.month - 1], when.year, when.hour, when.minute, when.second)
    size_text = str(size) if size else "-"
    return '%s - - [%s] "GET %s HTTP/1.1" %d %s "%s" "%s"\n' % (
        host, stamp, url, status, size_text, rng.choice(REFERRERS), rng.choice(AGENTS))


def write(path, first, days, rng):
    with open(path, "w", newline="\n") as out:
        for d in range(days):
            day = first + datetime.timedelta(days=d)
            stamps = sorted(rng.randrange(86400) for _ in range(rng.randint(25, 45)))
            for s in stamps:
                out.write(line(rng, day + datetime.timedelta(seconds=s)))


def main():
    rng = random.Random(1999)
    logs = os.path.join(HERE, "logs")
    os.makedirs(logs, exist_ok=True)
    write(os.path.join(logs, "access_log.1"), datetime.datetime(2025, 11, 1), 30, rng)
    write(os.path.join(logs, "access_log"), datetime.datetime(2025, 12, 1), 15, rng)


if __name__ == "__main__":
    main()
