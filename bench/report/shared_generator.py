"""The rounds of bench/report/run over the logs of the project's shared
generator (../shared/tools/genlog.py): few distinct hosts, URLs, referrers
and agents, each drawn from a small pool, so that a report's time goes to
reading and counting lines rather than to making items. Written once into
the work directory as shared-LINES-SEED.log, as the benchmark's own logs
are; left out when the generator is not there.
"""

import os
import subprocess
import sys


def shared_generated_log(bench, work, lines, seed, generator):
    """The path of a log of the shared generator, written first when it is
    not there, under another name renamed when complete."""
    path = os.path.join(work, "shared-%d-%d.log" % (lines, seed))
    if os.path.exists(path):
        return path
    bench.say("writing %s (%d lines, seed %d, %s)" % (path, lines, seed, generator))
    part = path + ".part"
    with open(part, "wb") as out:
        subprocess.run([sys.executable, generator, "--lines", str(lines), "--seed", str(seed)],
                       stdout=out, check=True)
    os.rename(part, path)
    return path


def shared_rounds(bench, sizes, args, programs, work, tallywhirl, t1_name):
    """A round per size; returns the summary lines, one-thread time over
    Analog's for each."""
    if not os.path.exists(args.shared_generator):
        bench.say()
        bench.say("== the shared generator's logs: left out, no %s" % args.shared_generator)
        return []
    # Against Analog alone: GoAccess takes minutes over these logs and has
    # its own lines in the size rounds.
    programs = [p for p in programs if p.kind != "goaccess"]
    summary = []
    for size in sizes:
        log = shared_generated_log(bench, work, size, args.seed, args.shared_generator)
        lines, date = bench.log_facts(log, work)
        label = "%s lines, shared generator" % bench.size_name(size)
        res = bench.bench_round(label, log, args.date or date, None if args.date else lines,
                                programs, args.runs,
                                os.path.join(work, "shared-%s" % bench.size_name(size)), 0,
                                tallywhirl)
        if "analog" in res:
            ratio = res[t1_name]["time_ratio"]
            summary.append("%s, %s: time/analog %.2f (at most %.2f): %s" % (
                label, t1_name, ratio, bench.TARGET_TIME_RATIO,
                bench.verdict(ratio <= bench.TARGET_TIME_RATIO)))
    return summary
