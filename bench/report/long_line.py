"""The round of bench/report/run over a log holding one very long line.

A log of ordinary lines with one line of --long-line-mib MiB in the middle
(1 GiB by default) is written to a temporary directory (/tmp unless TMPDIR
says otherwise), read with threads=1 and threads=16, and deleted again. The
figure is CPU time (user + system), not wall time: a reading on threads
that looked through the long line once from every piece it covers took
about ten times the CPU of one thread while its wall time hid it.
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile

# At most this many times the one-thread CPU on 16 threads.
TARGET_CPU_RATIO = 2.0
THREADS = 16
# Ordinary lines before the long one and as many after it.
LINES_AROUND = 100000
# Room left on the temporary file system beside the log.
SPARE_BYTES = 1 << 30


def write_log(bench, path, source, mib):
    """LINES_AROUND lines of source, a line of mib MiB, and LINES_AROUND more;
    returns the ordinary lines and their days (MMDDYYYY,MMDDYYYY), found in
    those lines alone rather than by reading the long one."""
    with open(source, "rb") as f:
        lines = [line for _, line in zip(range(2 * LINES_AROUND), f)]
    around = path + ".around"
    with open(around, "wb") as out:
        out.writelines(lines)
    count, date = bench.scan_log(around)
    os.unlink(around)
    chunk = b"x" * (1 << 20)
    with open(path, "wb") as out:
        out.writelines(lines[:LINES_AROUND])
        for _ in range(mib):
            out.write(chunk)
        out.write(b"\n")
        out.writelines(lines[LINES_AROUND:])
    return count, date


def measure_cpu(cmd, cwd, stdout_path):
    """Runs cmd under /usr/bin/time; returns (wall s, CPU s, peak KiB)."""
    fd, timing = tempfile.mkstemp(prefix="tw-bench-time-")
    os.close(fd)
    try:
        with open(stdout_path, "wb") as out:
            done = subprocess.run(["/usr/bin/time", "-f", "%e %U %S %M", "-o", timing] + cmd,
                                  cwd=cwd, stdout=out, stderr=subprocess.DEVNULL)
        if done.returncode != 0:
            sys.exit("%s failed (status %d)" % (cmd[0], done.returncode))
        with open(timing) as f:
            wall, user, system, peak = f.read().split()[-4:]
        return float(wall), float(user) + float(system), int(peak)
    finally:
        os.unlink(timing)


def long_line_round(bench, source, mib, runs, tallywhirl):
    """Prints the round's table; returns its summary line, or None when the
    temporary file system has no room for the log."""
    bench.say()
    tmp = tempfile.gettempdir()
    free = shutil.disk_usage(tmp).free
    size = mib * (1 << 20)
    if free < size + SPARE_BYTES:
        bench.say("== a %d MiB line: left out, %s has %.1f GiB free" % (mib, tmp, free / 2**30))
        return None
    work = tempfile.mkdtemp(prefix="tw-bench-long-line-")
    try:
        log = os.path.join(work, "long.log")
        lines, date = write_log(bench, log, source, mib)
        bench.say("== a %d MiB line among %d lines: %s" % (mib, lines, log))
        bench.say("   before: %s" % bench.machine_line())
        programs = [bench.Program("threads=%d" % n, "tallywhirl", ["threads=%d" % n])
                    for n in (1, THREADS)]
        for p in programs:
            p.prepare(work, log, date, 0, tallywhirl)
            p.run()
            # The long line is no request: the others are all counted.
            bench.check_report(p.out, None)
        samples = {p.name: [] for p in programs}
        for rep in range(runs):
            order = programs if rep % 2 == 0 else programs[::-1]
            for p in order:
                samples[p.name].append(measure_cpu(p.cmd, p.dir, p.out))
        bench.say("   after:  %s" % bench.machine_line())
        bench.say()
        bench.say("   %-10s %9s %9s %10s" % ("program", "wall s", "CPU s", "peak MiB"))
        for p in programs:
            s = samples[p.name]
            bench.say("   %-10s %9.2f %9.2f %10.1f" % (
                p.name, statistics.median(x[0] for x in s), statistics.median(x[1] for x in s),
                statistics.median(x[2] for x in s) / 1024))
        one, many = (samples[p.name] for p in programs)
        ratio = statistics.median(m[1] / o[1] for o, m in zip(one, many) if o[1] > 0)
        return ("a %d MiB line, CPU threads=%d/threads=1 %.2f (at most %.2f): %s" % (
            mib, THREADS, ratio, TARGET_CPU_RATIO, bench.verdict(ratio <= TARGET_CPU_RATIO)))
    finally:
        shutil.rmtree(work, ignore_errors=True)
