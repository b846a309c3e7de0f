"""The compressed-log round of bench/report/run.

The 4M-line log gzipped, xz'd and zstd'd (each written once into the work
directory and found there later), each read by a Tallywhirl report with
every section on and the default threads: a first run, with no summary
file, and a second one, whose summary knows the log. Beside them, in the
same repetition, the form's own decompressor (zcat, xzcat, zstdcat) writes
the same file to /dev/null: the first run is held to at most 1.3 times
that.

The first run is timed twice: over the site's history (from January 1st of
the log's first year to its last day), where the log's first date alone
shows that it overlaps the range and the reading gives its last date, and
over the log's own days, where the range starts within four days of the
log's first date and the listing decodes the log once for its last date
before the reading decodes it again.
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
    say("   %-5s %7s %7s %8s %5s %9s %5s %8s %5s" % (
        "form", "MB", "cat s", "first s", "/cat", "own-days", "/cat", "second s", "/cat"))
    history = "0101" + date[4:8] + "," + date.split(",")[1]
    summary = []
    for form, suffix, compressor, decompressor in FORMS:
        path = compressed_copy(work, log, suffix, compressor, say)
        program = program_class("tallywhirl-" + form, "tallywhirl")
        program.prepare(work, path, history, 0, tallywhirl)
        own = program_class("tallywhirl-" + form + "-own-days", "tallywhirl")
        own.prepare(work, path, date, 0, tallywhirl)
        cat, first, own_first, second = [], [], [], []
        for _ in range(runs):
            cat.append(measure(decompressor + [path], program.dir, os.devnull)[0])
            for p, times in ((program, first), (own, own_first)):
                forget_summary(p)
                times.append(p.run()[0])
                check_report(p.out, lines)
            second.append(program.run()[0])
            check_report(program.out, lines)
        over = lambda times: statistics.median([t / c for t, c in zip(times, cat)])
        say("   %-5s %7.1f %7.2f %8.2f %5.2f %9.2f %5.2f %8.2f %5.2f" % (
            form, os.path.getsize(path) / 1e6, statistics.median(cat),
            statistics.median(first), over(first), statistics.median(own_first),
            over(own_first), statistics.median(second), over(second)))
        for label, times in (("first run", first), ("first run over its own days", own_first)):
            ok = over(times) <= FIRST_RUN_OVER_CAT
            summary.append("%s log, %s / %s: %.2f (at most %.1f): %s" % (
                form, label, decompressor[0], over(times), FIRST_RUN_OVER_CAT,
                "met" if ok else "NOT MET"))
    return summary
