#!/usr/bin/env python3
"""Whole runs over log folders that hold more than logs.

1. A FIFO without a writer and a link to /dev/zero beside a log: the run
   ends, counts the log, and a shell run names both on standard error; a
   CGI run writes nothing there.
2. A log and a log folder that the running user may not read (the program
   runs as an unprivileged user): each is named with the system's reason
   on standard error and in the error log.
3. 300 logs of which every tenth cannot be opened, then can: the first run
   counts the others and names each unreadable log, on standard error and
   in a line of the page's header; once the modes are mended the next run
   counts every log (no unreadable log is kept in the summary).

Usage: log_source.py --program PATH
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

LINE = ('192.0.2.1 - - [02/Oct/2025:10:00:%02d +0000] "GET /page%d.html HTTP/1.0" 200 100 '
        '"-" "Mozilla/4.0"\n')
REQUESTS = re.compile(rb'<b>HTTP Requests:</b></td><td width="50%">([^<]*)<')
ARGS = ["username=site", "date=10012025,10312025", "requests=1", "subdirs=1"]


def write_site(root, lines):
    os.makedirs(os.path.join(root, "logs"))
    with open(os.path.join(root, "tallywhirl.conf"), "w") as f:
        f.write("ErrorLog=error.log\n"
                "user=site;password=*;url=http://www.example.com/;logs=logs/access.log*\n")
    with open(os.path.join(root, "logs", "access.log"), "w") as f:
        f.write("".join(LINE % (i, i) for i in range(lines)))


def run(cmd, root, cgi=False):
    env = {"TZ": "UTC0"}
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]
    body = b""
    if cgi:
        body = "&".join(ARGS).encode()
        env.update(REQUEST_METHOD="POST", SCRIPT_NAME="/cgi-bin/tallywhirl",
                   REMOTE_ADDR="192.0.2.7", CONTENT_LENGTH=str(len(body)))
        cmd = cmd[:1]
    # A run that blocks on a FIFO would never end: the time-out is the check.
    return subprocess.run(cmd, cwd=root, env=env, input=body, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=60)


def requests_of(page):
    found = REQUESTS.search(page)
    return found.group(1).decode() if found else None


def special_files(program, tmp, failures):
    root = os.path.join(tmp, "special")
    write_site(root, 3)
    os.mkfifo(os.path.join(root, "logs", "access.log.fifo"))
    os.symlink("/dev/zero", os.path.join(root, "logs", "access.log.zero"))
    for cgi in (False, True):
        label = "CGI" if cgi else "shell"
        done = run([program] + ARGS, root, cgi)
        if requests_of(done.stdout) != "3":
            failures.append("%s run: HTTP Requests %r, want 3" % (label, requests_of(done.stdout)))
        want = (b"" if cgi else
                b"tallywhirl: cannot read logs/access.log.fifo: not a regular file\n"
                b"tallywhirl: cannot read logs/access.log.zero: not a regular file\n")
        if done.stderr != want:
            failures.append("%s run: stderr %r, want %r" % (label, done.stderr, want))


def drop_privileges():
    for tool, args in (("setpriv", ["--reuid=nobody", "--regid=nogroup", "--clear-groups"]),
                       ("runuser", ["-u", "nobody", "--"])):
        path = shutil.which(tool)
        if path:
            return [path] + args
    return None


def unreadable(program, tmp, failures):
    if os.geteuid() == 0:
        prefix = drop_privileges()
        if prefix is None:
            print("skipped the unreadable-log check: neither setpriv nor runuser exists")
            return
    else:
        prefix = []
    root = os.path.join(tmp, "unreadable")
    write_site(root, 2)
    locked = os.path.join(root, "logs", "access.log.1")
    with open(locked, "w") as f:
        f.write(LINE % (9, 9))
    os.chmod(locked, 0)
    # The run writes its summary and error log beside the logs.
    os.chmod(os.path.join(root, "logs"), 0o777)
    os.chmod(root, 0o777)
    os.chmod(tmp, 0o755)
    done = run(prefix + [program] + ARGS, root)
    if requests_of(done.stdout) != "2":
        failures.append("unreadable log: HTTP Requests %r, want 2" % requests_of(done.stdout))
    want = b"tallywhirl: cannot read logs/access.log.1: Permission denied\n"
    if done.stderr != want:
        failures.append("unreadable log: stderr %r, want %r" % (done.stderr, want))
    with open(os.path.join(root, "error.log"), "rb") as f:
        log = f.read()
    if not re.fullmatch(rb"\[[^]]*\] cannot read logs/access.log.1: Permission denied\n", log):
        failures.append("unreadable log: error log %r" % log)

    # A log folder closed to the user, as Debian's root:adm 0750: no logs.
    os.chmod(os.path.join(root, "logs"), 0o700)
    done = run(prefix + [program] + ARGS, root)
    if b"No log files found" not in done.stdout:
        failures.append("closed folder: not the No log files page")
    if b"tallywhirl: cannot read logs: Permission denied\n" not in done.stderr:
        failures.append("closed folder: stderr %r" % done.stderr)


def unreadable_then_mended(program, tmp, failures):
    prefix = [] if os.geteuid() != 0 else drop_privileges()
    if prefix is None:
        print("skipped the mended-log check: neither setpriv nor runuser exists")
        return
    root = os.path.join(tmp, "mended")
    write_site(root, 1)
    locked = []
    for n in range(1, 300):
        path = os.path.join(root, "logs", "access.log.%d" % n)
        with open(path, "w") as f:
            f.write(LINE % (n % 60, n))
        if n % 10 == 0:
            os.chmod(path, 0)
            locked.append(path)
    os.chmod(os.path.join(root, "logs"), 0o777)
    os.chmod(root, 0o777)
    os.chmod(tmp, 0o755)
    done = run(prefix + [program] + ARGS, root)
    if requests_of(done.stdout) != str(300 - len(locked)):
        failures.append("locked logs: HTTP Requests %r, want %d" %
                        (requests_of(done.stdout), 300 - len(locked)))
    if done.stderr.count(b": Permission denied\n") != len(locked):
        failures.append("locked logs: stderr %r" % done.stderr)
    if b"<b>%d logs could not be read.</b>" % len(locked) not in done.stdout:
        failures.append("locked logs: no line in the page's header")
    for path in locked:
        os.chmod(path, 0o644)
    done = run(prefix + [program] + ARGS, root)
    if requests_of(done.stdout) != "300" or done.stderr != b"":
        failures.append("mended logs: HTTP Requests %r, want 300; stderr %r" %
                        (requests_of(done.stdout), done.stderr))
    if b"could not be read" in done.stdout:
        failures.append("mended logs: the header still names unread logs")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    program = os.path.abspath(parser.parse_args().program)
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        special_files(program, tmp, failures)
        unreadable(program, tmp, failures)
        unreadable_then_mended(program, tmp, failures)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
