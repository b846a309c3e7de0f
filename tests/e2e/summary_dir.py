#!/usr/bin/env python3
"""SummaryDir: the summary files of two log folders lie in the one folder
named, apart from each other and from the logs; a summary that cannot be
written is said on standard error from a shell and in the error log.

    summary_dir.py --program PATH
"""
import argparse
import os
import subprocess
import sys
import tempfile

LINE = ('192.0.2.%d - - [0%d/Mar/2025:10:00:00 +0000] "GET /p%d.html HTTP/1.1" 200 100 '
        '"-" "agent"\n')


def run(program, cwd, user):
    return subprocess.run([program, "username=" + user, "password=p", "date=03012025,03312025",
                           "subdirs=1"], cwd=cwd, capture_output=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    program = os.path.abspath(parser.parse_args().program)
    failures = []
    with tempfile.TemporaryDirectory() as root:
        for site in ("a", "b"):
            os.makedirs(os.path.join(root, "logs", site))
            with open(os.path.join(root, "logs", site, "access_log"), "w") as f:
                f.write("".join(LINE % (i, i, i) for i in range(1, 4)))
        cache = os.path.join(root, "cache")
        os.mkdir(cache)
        with open(os.path.join(root, "tallywhirl.conf"), "w") as f:
            f.write("SummaryDir=%s\nErrorLog=%s/error.log\n" % (cache, root))
            for site in ("a", "b"):
                f.write("user=%s;password=p;url=http://%s.example/;logs=%s/logs/%s/access_log*\n"
                        % (site, site, root, site))
        for site in ("a", "b"):
            done = run(program, root, site)
            if done.returncode != 0 or b"<b>HTTP Requests:</b>" not in done.stdout:
                failures.append("site %s: exit %d, %r" % (site, done.returncode, done.stderr))
        names = sorted(os.listdir(cache))
        if len(names) != 2 or not all(n.endswith(".TWS") for n in names):
            failures.append("summaries in SummaryDir: %r" % names)
        for site in ("a", "b"):
            beside = [n for n in os.listdir(os.path.join(root, "logs", site)) if n.endswith(".TWS")]
            if beside:
                failures.append("site %s: summary beside the logs %r" % (site, beside))
        # A SummaryDir that cannot be written (one that does not exist, which
        # no user, root included, can write into): the run still reports and
        # says why the summary is missing, on standard error and in the log.
        with open(os.path.join(root, "tallywhirl.conf"), "w") as f:
            f.write("SummaryDir=%s/missing\nErrorLog=%s/error.log\n" % (root, root))
            f.write("user=a;password=p;url=http://a.example/;logs=%s/logs/a/access_log*\n" % root)
        done = run(program, root, "a")
        said = b"tallywhirl: cannot write the summary file " + root.encode() in done.stderr
        log = os.path.join(root, "error.log")
        logged = os.path.exists(log) and "cannot write the summary file" in open(log).read()
        if done.returncode != 0 or not said or not logged:
            failures.append("unwritable SummaryDir: exit %d, stderr %r, logged %s"
                            % (done.returncode, done.stderr, logged))
    for failure in failures:
        print("FAIL:", failure)
    print("summary_dir: %d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
