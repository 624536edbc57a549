#!/usr/bin/env python3
"""Times the observing log's reading against what it is measured by.

Cases:
  star     `nightplot --log --star RCRB` on a log of 2,000,000 lines (about
           76 MB) of 500 stars, 4,000 of them RCRB's, against
           `grep -c '^RCRB '` on the same file: how fast a large log is
           streamed for one star.
  typical  bench.py's typical case (4999 records in 10 nights, rows 40,
           columns 79) read with --log against the four-word reading of the
           same file, whose console output and lc.txt it must equal.
The files are read once before the runs, so that every run finds them in
the page cache.  The commands of a case run --runs times, interleaved; the
figures are wall-clock medians and minima and the
ratio of the medians.  Each command's output goes to a file in the work
folder (GNU grep writing to /dev/null would stop at its first match).
Before each run the previous lc.txt is deleted, untimed, as bench.py does.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import tempfile
import time

import bench

STAR = "RCRB"
LINES = 2_000_000
STAR_LINES = 4_000


def make_log(path):
    """The large log: one observation a line, as observers write them, with
    marks, bands, remarks of a few words and the hours after midnight past
    24; RCRB's lines spread evenly through it."""
    rng = random.Random(2017)
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    constellations = ["CYG", "AQL", "LYR", "CAS", "PER", "AND", "PEG", "UMA", "BOO", "HER",
                      "OPH", "SGR", "SCT", "VUL", "DRA", "CEP", "LAC", "AUR", "GEM", "ORI"]
    names = set()
    while len(names) < 499:
        name = "".join(rng.choice(letters) for _ in range(rng.randint(1, 3)))
        name += rng.choice(constellations)
        if name != STAR and not name.startswith(STAR):
            names.add(name)
    names = sorted(names)
    observers = ["Tny", "Kmr", "Ohs", "Ymd", "Stk", "Hgw", "Nkj"]
    remarks = ["", "", "", "", " haze", " moon nearby", " low altitude", " thin clouds",
               " comparison stars 83 and 95", " through a gap in the clouds"]
    every = LINES // STAR_LINES
    out = []
    for i in range(LINES):
        name = STAR if i % every == every // 2 else rng.choice(names)
        night = i * 120 // LINES  # four months of nights
        month, day = 7 + night // 30, 1 + night % 30
        hour, minute = rng.randint(19, 28), rng.randint(0, 59)
        value = str(rng.randint(58, 149))
        mark = rng.random()
        if mark < 0.1:
            value = "<" + value
        elif mark < 0.2:
            value += ":"
        elif mark < 0.25:
            value += "V"
        out.append("%s %04d%02d%02d%02d%02d %-4s %s%s\n" % (
            name, 2017, month, day, hour, minute, value, rng.choice(observers),
            rng.choice(remarks)))
        if len(out) == 100_000:
            with open(path, "a") as f:
                f.write("".join(out))
            out = []
    with open(path, "a") as f:
        f.write("".join(out))


def warm(path):
    with open(path, "rb") as f:
        while f.read(1 << 20):
            pass


def run_once(command, cwd):
    """Wall time of one run, its output into a file: GNU grep writing to
    /dev/null stops at its first match, as its output would be lost."""
    plot_file = os.path.join(cwd, "lc.txt")
    if os.path.exists(plot_file):
        os.remove(plot_file)
    with open(os.path.join(cwd, "output"), "wb") as stdout:
        start = time.perf_counter()
        done = subprocess.run(command, stdout=stdout, cwd=cwd)
        elapsed = time.perf_counter() - start
    if done.returncode != 0:
        raise SystemExit("%s failed with status %d" % (command[0], done.returncode))
    return elapsed


def compare(title, commands, cwd, runs):
    """Runs the commands interleaved and prints each one's figures and the
    ratio of the first's median to the second's."""
    times = [[] for _ in commands]
    for _ in range(runs):
        for i, (_, command) in enumerate(commands):
            times[i].append(run_once(command, cwd))
    print(title)
    for (name, _), values in zip(commands, times):
        print("  %-28s %s" % (name, bench.milliseconds(values)))
    print("  ratio of medians %.2fx" % (statistics.median(times[0]) / statistics.median(times[1])))


def outputs(command, cwd):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd,
                          check=True)
    with open(os.path.join(cwd, "lc.txt"), "rb") as f:
        return done.stdout, done.stderr, f.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--folder", default=bench.DEFAULT_FOLDER,
                        help="where inputs and lc.txt go, on disk (default build/bench-work)")
    # bench/run hands bench.py's options to both scripts.
    args, _ = parser.parse_known_args()
    tool = os.path.abspath(args.tool)
    os.makedirs(args.folder, exist_ok=True)
    base = tempfile.mkdtemp(prefix="nightplot-bench-log-", dir=args.folder)
    try:
        log = os.path.join(base, "log.txt")
        make_log(log)
        with open(log, "rb") as f:
            picked = sum(1 for line in f if line.startswith(STAR.encode() + b" "))
        warm(log)
        print("%d runs of each command, interleaved" % args.runs)
        compare("star: %d lines, %d bytes, %d of them %s's" % (LINES, os.path.getsize(log),
                                                               picked, STAR),
                [("nightplot --log --star " + STAR, [tool, "--log", "--star", STAR, log]),
                 ("grep -c '^%s '" % STAR, ["grep", "-c", "^%s " % STAR, log])],
                base, args.runs)

        typical = os.path.join(base, "typical.txt")
        with open(typical, "wb") as f:
            f.write(bench.make_records(4999, 10))
        warm(typical)
        size = ["-y", "40", "-x", "79"]
        log_run = [tool, "--log"] + size + [typical]
        classic_run = [tool] + size + [typical]
        if outputs(log_run, base) != outputs(classic_run, base):
            raise SystemExit("the typical case reads differently with --log")
        compare("typical: 4999 records in 10 nights, rows 40, columns 79, the same output",
                [("nightplot --log", log_run), ("nightplot (four words)", classic_run)],
                base, args.runs)
    finally:
        shutil.rmtree(base)


if __name__ == "__main__":
    main()
