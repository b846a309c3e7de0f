#!/usr/bin/env python3
"""Runs one whole-run case of the program and compares what it wrote.

A case is a directory:

  args             optional; one command-line word per line (no file: no words)
  env              optional; NAME=VALUE per line, the CGI environment of the run
  stdin            optional; the bytes on standard input (the POSTed body)
  expected/stdout  the expected standard output, byte for byte
  expected/status  optional; the expected exit status (default 0)
  expected/stderr  optional; the expected standard error, byte for byte
                   (no file: the run must write nothing there)
  expected/files/  optional; every file below it must exist with the same
                   path in the run directory after the run, with that content
  anything else    (configuration, passwords file, logs, ...) is copied into
                   a fresh temporary run directory, the working directory of
                   the program

The program runs with argv[0] "tallywhirl" in a clean environment: only the
case's variables, TZ=UTC0 unless the case sets TZ, and the sanitizer option
variables of this runner's own environment (they change diagnostics, never
the program's output).

Placeholders, replaced in args, env and every expected text before comparing:
  @RUN_DIR@          absolute path of the run directory
  @MAKER_SITE_URL@   the build's maker site setting
  @UNAME_SYSNAME@, @UNAME_NODENAME@, @UNAME_RELEASE@, @UNAME_VERSION@,
  @UNAME_MACHINE@    this machine's uname fields (the about page shows them)
  @USER@, @GROUP@    the names of the effective user and group that run the
                     case (the debugging table shows them), HTML-escaped as
                     the page writes them; "unknown" when the system has no
                     name for the id

Masking: lines that carry the current time cannot be fixed in advance. The
rules below are applied to the actual and the expected text alike, and
nothing else is masked:
  1. an error log stamp at the start of a line, "[dd/Mon/yyyy:hh:mm:ss] ",
     becomes "[<time>] ";
  2. the foot's "Time required to generate report = MM:SS (minutes:seconds)"
     shows "<mm:ss>" for MM:SS;
  3. the cell after "<b>Date of Report:</b></td><td width="50%">" up to the
     next "<" becomes "<date>".
"""

import argparse
import difflib
import grp
import os
import pwd
import re
import shutil
import subprocess
import sys
import tempfile

CASE_CONTROL = {"args", "env", "stdin", "expected"}

MASKS = [
    (re.compile(rb"^\[\d\d/[A-Z][a-z][a-z]/\d{4}:\d\d:\d\d:\d\d\] ", re.M), b"[<time>] "),
    (re.compile(rb"(Time required to generate report = )\d\d:\d\d( \(minutes:seconds\))"),
     rb"\1<mm:ss>\2"),
    (re.compile(rb'(<b>Date of Report:</b></td><td width="50%">)[^<]*'), rb"\1<date>"),
]

PASSED_THROUGH = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS")


def html_escape(text):
    # The same five entities as the program's own escaping.
    for raw, entity in (("&", "&amp;"), ("<", "&lt;"), (">", "&gt;"), ('"', "&quot;"),
                        ("'", "&#39;")):
        text = text.replace(raw, entity)
    return text


def user_name(uid):
    try:
        return html_escape(pwd.getpwuid(uid).pw_name)
    except KeyError:
        return "unknown"


def group_name(gid):
    try:
        return html_escape(grp.getgrgid(gid).gr_name)
    except KeyError:
        return "unknown"


def mask(data):
    for pattern, replacement in MASKS:
        data = pattern.sub(replacement, data)
    return data


def expand(data, placeholders):
    for name, value in placeholders.items():
        data = data.replace(name, value)
    return data


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def read_lines(path):
    if not os.path.exists(path):
        return []
    text = read_bytes(path).decode("utf-8")
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return lines


def show_difference(what, expected, actual):
    exp = expected.decode("utf-8", "replace").splitlines(keepends=True)
    act = actual.decode("utf-8", "replace").splitlines(keepends=True)
    diff = difflib.unified_diff(exp, act, "expected " + what, "actual " + what)
    # Changed lines are shown with their escapes, so that a missing blank,
    # tab or line break is visible.
    lines = []
    for line in diff:
        if line[:1] in "+-" and not line.startswith(("+++", "---")):
            line = repr(line)[1:-1] + "\n"
        lines.append(line)
    sys.stdout.write("".join(lines))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--maker-site-url", required=True)
    parser.add_argument("case")
    opts = parser.parse_args()

    case = os.path.abspath(opts.case)
    program = os.path.abspath(opts.program)
    run_dir = tempfile.mkdtemp(prefix="tw_e2e_")
    try:
        uname = os.uname()
        text_placeholders = {
            "@RUN_DIR@": run_dir,
            "@MAKER_SITE_URL@": opts.maker_site_url,
            "@UNAME_SYSNAME@": uname.sysname,
            "@UNAME_NODENAME@": uname.nodename,
            "@UNAME_RELEASE@": uname.release,
            "@UNAME_VERSION@": uname.version,
            "@UNAME_MACHINE@": uname.machine,
            "@USER@": user_name(os.geteuid()),
            "@GROUP@": group_name(os.getegid()),
        }
        byte_placeholders = {k.encode(): v.encode() for k, v in text_placeholders.items()}

        for entry in os.listdir(case):
            if entry in CASE_CONTROL:
                continue
            source = os.path.join(case, entry)
            if os.path.isdir(source):
                shutil.copytree(source, os.path.join(run_dir, entry))
            else:
                shutil.copy2(source, os.path.join(run_dir, entry))

        args = [expand(a, text_placeholders) for a in read_lines(os.path.join(case, "args"))]
        env = {"TZ": "UTC0"}
        for name in PASSED_THROUGH:
            if name in os.environ:
                env[name] = os.environ[name]
        for line in read_lines(os.path.join(case, "env")):
            name, sep, value = line.partition("=")
            if not sep:
                print("malformed env line: %r" % line)
                return 2
            env[name] = expand(value, text_placeholders)

        stdin_path = os.path.join(case, "stdin")
        stdin = read_bytes(stdin_path) if os.path.exists(stdin_path) else b""

        result = subprocess.run(["tallywhirl"] + args, executable=program, cwd=run_dir,
                                env=env, input=stdin, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=60)

        failed = False
        status_path = os.path.join(case, "expected", "status")
        want_status = int(read_bytes(status_path)) if os.path.exists(status_path) else 0
        if result.returncode != want_status:
            print("exit status %d, expected %d" % (result.returncode, want_status))
            failed = True

        want = mask(expand(read_bytes(os.path.join(case, "expected", "stdout")),
                           byte_placeholders))
        got = mask(result.stdout)
        if got != want:
            show_difference("stdout", want, got)
            failed = True

        files_dir = os.path.join(case, "expected", "files")
        for root, _, names in os.walk(files_dir):
            for name in sorted(names):
                wanted_path = os.path.join(root, name)
                relative = os.path.relpath(wanted_path, files_dir)
                actual_path = os.path.join(run_dir, relative)
                if not os.path.exists(actual_path):
                    print("missing file %s" % relative)
                    failed = True
                    continue
                want_file = mask(expand(read_bytes(wanted_path), byte_placeholders))
                got_file = mask(read_bytes(actual_path))
                if got_file != want_file:
                    show_difference(relative, want_file, got_file)
                    failed = True

        stderr_path = os.path.join(case, "expected", "stderr")
        want_err = b""
        if os.path.exists(stderr_path):
            want_err = mask(expand(read_bytes(stderr_path), byte_placeholders))
        got_err = mask(result.stderr)
        if got_err != want_err:
            show_difference("stderr", want_err, got_err)
            failed = True
        return 1 if failed else 0
    finally:
        shutil.rmtree(run_dir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
