#!/usr/bin/env python3
"""Checks what a staged install puts where.

Installs the build with DESTDIR into a scratch folder, once with the prefix
/usr and once with /opt/tallywhirl, and compares every file, link and
folder below the stage, with its mode, with the expected list of that
layout (layout-usr.txt, layout-opt.txt beside this script; the Debian
package's contents are checked against layout-usr.txt too). The example
configuration must name the final paths, never the stage, and a second
install must keep a configuration the site has edited.

Usage: install_layout.py --cmake CMAKE --build BUILD_DIR
"""

import argparse
import os
import stat
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# prefix, expected list, configuration, the example's lines
LAYOUTS = (
    ("/usr", "layout-usr.txt", "etc/tallywhirl/tallywhirl.conf",
     ("ErrorLog=/var/log/tallywhirl/error.log",
      "Networks=/usr/share/tallywhirl/Networks",
      "# UserPasswords=/etc/tallywhirl/tallywhirl.passwd")),
    ("/opt/tallywhirl", "layout-opt.txt", "opt/tallywhirl/cgi-bin/tallywhirl.conf",
     ("ErrorLog=/opt/tallywhirl/var/log/tallywhirl/error.log",
      "Networks=/opt/tallywhirl/share/tallywhirl/Networks",
      "# UserPasswords=/opt/tallywhirl/etc/tallywhirl.passwd")),
)


def listing(stage):
    """Lines as dpkg-deb -c shows them: mode, ./path (a folder with /), link."""
    lines = []
    for folder, dirs, files in os.walk(stage):
        for name in dirs + files:
            path = os.path.join(folder, name)
            mode = os.lstat(path).st_mode
            line = "%s ./%s" % (stat.filemode(mode), os.path.relpath(path, stage))
            if stat.S_ISDIR(mode):
                line += "/"
            if stat.S_ISLNK(mode):
                line += " -> " + os.readlink(path)
            lines.append(line)
    return sorted(lines, key=lambda line: line.split(" ", 1)[1])


def install(opts, stage, prefix):
    env = dict(os.environ, DESTDIR=stage)
    run = subprocess.run([opts.cmake, "--install", opts.build, "--prefix", prefix], env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    if run.returncode != 0:
        return ["cmake --install --prefix %s failed:\n%s" % (prefix, run.stdout.decode())]
    return []


def compare(got, expected_file):
    with open(os.path.join(HERE, expected_file), encoding="utf-8") as f:
        expected = sorted(line.rstrip("\n") for line in f if line.strip())
    failures = ["%s lacks: %s" % (expected_file, line) for line in got if line not in expected]
    failures += ["not installed: %s" % line for line in expected if line not in got]
    return failures


def check_layout(opts, prefix, expected_file, conf, example_lines):
    with tempfile.TemporaryDirectory() as stage:
        failures = install(opts, stage, prefix)
        if failures:
            return failures
        failures += compare(listing(stage), expected_file)
        with open(os.path.join(stage, conf + ".example"), encoding="utf-8") as f:
            example = f.read()
        failures += ["%s: the example lacks %r" % (prefix, line)
                     for line in example_lines if line not in example.splitlines()]
        if stage in example:
            failures.append("%s: the example names the stage folder" % prefix)
        with open(os.path.join(stage, conf), "a", encoding="utf-8") as f:
            f.write("user=site;password=own\n")
        failures += install(opts, stage, prefix)
        with open(os.path.join(stage, conf), encoding="utf-8") as f:
            if "user=site;password=own" not in f.read():
                failures.append("%s: a second install replaced the configuration" % prefix)
        failures += compare(listing(stage), expected_file)
        return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build", required=True)
    opts = parser.parse_args()
    os.umask(0o022)
    failures = []
    for layout in LAYOUTS:
        failures += check_layout(opts, *layout)
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
