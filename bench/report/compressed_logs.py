"""The compressed-log round of bench/report/run.

The 4M-line log gzipped, xz'd and zstd'd (each written once into the work
directory and found there later), each read by a Tallywhirl report with
every section on and the default threads: a first run, with no summary
file, and a second one, whose summary knows the log. Beside them, in the
same repetition, the form's own decompressor (zcat, xzcat, zstdcat) writes
the same file to /dev/null: the first run is held to at most 1.3 times
that.
"""

import os
import statistics
import subprocess
import sys

# (form, suffix, compressor writing to standard output, decompressor)
FORMS = [
    ("gzip", ".gz", ["gzip", "-6", "-c"], ["zcat"]),
    ("xz", ".xz", ["xz", "-6", "-T0", "-c"], ["xzcat"]),
    ("zstd", ".zst", ["zstd", "-3", "-T0", "-q", "-c"], ["zstdcat"]),
]
FIRST_RUN_OVER_CAT = 1.3


def compressed_copy(work, log, suffix, compressor, say):
    path = os.path.join(work, os.path.basename(log) + suffix)
    if os.path.exists(path):
        return path
    say("writing %s" % path)
    part = path + ".part"
    with open(log, "rb") as src, open(part, "wb") as out:
        subprocess.run(compressor, stdin=src, stdout=out, check=True)
    os.rename(part, path)
    return path


def forget_summary(program):
    logs = os.path.join(program.dir, "logs")
    for name in os.listdir(logs):
        if name.endswith(".TWS"):
            os.unlink(os.path.join(logs, name))


def compressed_round(log, date, lines, runs, work, tallywhirl, program_class, measure,
                     check_report, say, machine_line):
    """Prints one line per form; returns the lines for the targets."""
    os.makedirs(work, exist_ok=True)
    say()
    say("== compressed logs: %s, default threads (%s)" % (os.path.basename(log),
                                                         machine_line()))
    say("   %-5s %9s %9s %9s %6s %9s %6s" % ("form", "MB", "cat s", "first s", "/cat",
                                            "second s", "/cat"))
    summary = []
    for form, suffix, compressor, decompressor in FORMS:
        path = compressed_copy(work, log, suffix, compressor, say)
        program = program_class("tallywhirl-" + form, "tallywhirl")
        program.prepare(work, path, date, 0, tallywhirl)
        cat, first, second = [], [], []
        for _ in range(runs):
            cat.append(measure(decompressor + [path], program.dir, os.devnull)[0])
            forget_summary(program)
            first.append(program.run()[0])
            check_report(program.out, lines)
            second.append(program.run()[0])
            check_report(program.out, lines)
        ratios = [f / c for f, c in zip(first, cat)]
        seconds = [s / c for s, c in zip(second, cat)]
        say("   %-5s %9.1f %9.2f %9.2f %6.2f %9.2f %6.2f" % (
            form, os.path.getsize(path) / 1e6, statistics.median(cat),
            statistics.median(first), statistics.median(ratios), statistics.median(second),
            statistics.median(seconds)))
        ok = statistics.median(ratios) <= FIRST_RUN_OVER_CAT
        summary.append("%s log, first run / %s: %.2f (at most %.1f): %s" % (
            form, decompressor[0], statistics.median(ratios), FIRST_RUN_OVER_CAT,
            "met" if ok else "NOT MET"))
    return summary
