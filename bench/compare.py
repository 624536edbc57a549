#!/usr/bin/env python3
"""Times two builds of nightplot against each other, interleaved.

  python3 bench/compare.py --before OLD/nightplot --after NEW/nightplot [--runs N]

On the benchmark's worst and typical cases (see bench.py), each in three
set-ups of the plot file: none yet (renamed into place as a new file), an
earlier lc.txt of the run's own (renamed over it), and an earlier lc.txt
with a second hard link (written over in place).  Before every run the
set-up is made again, untimed.  The figures are wall-clock medians and the
median of each process's CPU time, and the ratio of after to before.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time

import bench

SET_UPS = ("new file", "renamed over", "written over")


def prepare(folder, set_up, earlier):
    plot = os.path.join(folder, "lc.txt")
    for name in (plot, os.path.join(folder, "link.txt")):
        if os.path.exists(name):
            os.remove(name)
    if set_up == "new file":
        return
    with open(plot, "wb") as f:
        f.write(earlier)
    if set_up == "written over":
        os.link(plot, os.path.join(folder, "link.txt"))


def run_once(command, answers, folder):
    with open(answers, "rb") as stdin, open(os.devnull, "wb") as stdout:
        start = time.perf_counter()
        process = subprocess.Popen(command, stdin=stdin, stdout=stdout, cwd=folder)
        _, status, usage = os.wait4(process.pid, 0)
        elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("%s failed with status %#x" % (command[0], status))
    return elapsed, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--before", required=True)
    parser.add_argument("--after", required=True)
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--folder", default=bench.DEFAULT_FOLDER)
    args = parser.parse_args()
    tools = {"before": os.path.abspath(args.before), "after": os.path.abspath(args.after)}
    os.makedirs(args.folder, exist_ok=True)
    base = tempfile.mkdtemp(prefix="compare-", dir=args.folder)
    try:
        cases = [("worst", bench.make_records(4999, 4999), 79, 79),
                 ("typical", bench.make_records(4999, 10), 40, 79)]
        runs = []
        for name, data, rows, columns in cases:
            folder, answers = bench.make_case_folder(base, name, data, rows, columns)
            earlier = b"\r\n\r\ndate=101 n=1\r\nan earlier plot (JST)\r\n" * 1000
            for set_up in SET_UPS:
                runs.append((name, set_up, folder, answers, earlier))
        times = {}
        for _ in range(args.runs):
            for name, set_up, folder, answers, earlier in runs:
                for which, tool in tools.items():
                    prepare(folder, set_up, earlier)
                    elapsed, used = run_once([tool], answers, folder)
                    times.setdefault((name, set_up, which), []).append((elapsed, used))
        print("%d runs of each, interleaved" % args.runs)
        for name, set_up, *_ in runs:
            wall = {w: statistics.median(t for t, _ in times[(name, set_up, w)]) for w in tools}
            cpu = {w: statistics.median(c for _, c in times[(name, set_up, w)]) for w in tools}
            print("%-8s %-13s wall %7.2f ms -> %7.2f ms (%.3fx)   CPU %7.2f ms -> %7.2f ms "
                  "(%.3fx)" % (name, set_up, wall["before"] * 1e3, wall["after"] * 1e3,
                               wall["after"] / wall["before"], cpu["before"] * 1e3,
                               cpu["after"] * 1e3, cpu["after"] / cpu["before"]))
    finally:
        shutil.rmtree(base)


if __name__ == "__main__":
    main()
