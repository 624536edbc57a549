#!/usr/bin/env python3
"""Times nightplot on generated inputs against what the same work cannot beat.

Cases:
  worst    4999 records, each its own night, rows 79, columns 79: about 33 MB
           to the console (sent to /dev/null) and 33 MB into lc.txt on disk.
           Floor: cat of the very bytes the tool produced, its console output
           to /dev/null and its lc.txt to a file in the same folder.
  typical  4999 records in 10 nights, rows 40, columns 79.
  one      a single record (start-up cost).
           Floor of both: the empty C++ program, built the same way.
Every command runs --runs times, interleaved; the figures are wall-clock
medians and minima.  Before each run the previous lc.txt is deleted, untimed,
so that the tool and cat alike create a new file (replacing a file that was
just written makes ext4 start writing it back at once, a cost of the file
system and not of either program).  The output file of cat is opened inside
the timed span, as the tool opens its own.  Peak memory is the maximum
resident set that GNU time reports for each program.
"""

import argparse
import os
import statistics
import subprocess
import tempfile
import shutil
import time

DEFAULT_FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build",
                              "bench-work")


def make_records(count, nights):
    """`count` records spread over `nights` nights that follow each other in turn."""
    lines = []
    for i in range(count):
        night = i % nights if nights <= 2 else i * nights // count
        day = 1 + night % 28
        minute = 20 * 60 + (i * 7) % (10 * 60)
        hour, minute = divmod(minute, 60)
        if hour >= 24:
            hour -= 24
            day += 1
        value = 11.0 + (i * 37 % 200) / 100.0
        lines.append("VSTAR 201703%02d%02d%02d %.2f V\r\n" % (day, hour, minute, value))
    return "".join(lines).encode()


def run_once(command, stdin_path, stdout_path, cwd):
    """Wall time in seconds of one run."""
    plot_file = os.path.join(cwd, "lc.txt")
    if os.path.exists(plot_file):
        os.remove(plot_file)
    with open(stdin_path, "rb") as stdin:
        start = time.perf_counter()
        with open(stdout_path, "wb") as stdout:
            status = subprocess.call(command, stdin=stdin, stdout=stdout, cwd=cwd)
        elapsed = time.perf_counter() - start
    if status != 0:
        raise SystemExit("%s failed with status %d" % (command[0], status))
    return elapsed


def peak_memory(command, stdin_path, cwd):
    """Maximum resident set in KiB, from GNU time (None without it)."""
    if not os.path.exists("/usr/bin/time"):
        return None
    with open(stdin_path, "rb") as stdin:
        done = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdin=stdin,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=cwd)
    return int(done.stderr.split()[-1])


def measure(commands, runs):
    """Runs each (name, command, stdin, stdout, cwd) `runs` times, interleaved."""
    times = {name: [] for name, *_ in commands}
    peaks = {}
    for _ in range(runs):
        for name, command, stdin, stdout, cwd in commands:
            times[name].append(run_once(command, stdin, stdout, cwd))
    for name, command, stdin, stdout, cwd in commands:
        peaks[name] = peak_memory(command, stdin, cwd)
    return times, peaks


def milliseconds(values):
    return "median %8.2f ms  min %8.2f ms" % (statistics.median(values) * 1e3, min(values) * 1e3)


def report(title, tool_times, floor_times, tool_peak, empty_peak, floor_name):
    """Times against the floor; peak memory against the empty program."""
    ratio = statistics.median(tool_times) / statistics.median(floor_times)
    print(title)
    print("  nightplot     %s" % milliseconds(tool_times))
    print("  %-13s %s" % (floor_name, milliseconds(floor_times)))
    if tool_peak is None or empty_peak is None:
        print("  ratio of medians %.2fx   (no /usr/bin/time: peak memory not measured)" % ratio)
    else:
        print("  ratio of medians %.2fx   peak memory %d KiB, %+d KiB against the empty program" %
              (ratio, tool_peak, tool_peak - empty_peak))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--empty", required=True)
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--folder", default=DEFAULT_FOLDER,
                        help="where inputs and lc.txt go, on disk (default build/bench-work)")
    args = parser.parse_args()
    tool = os.path.abspath(args.tool)
    empty = os.path.abspath(args.empty)

    os.makedirs(args.folder, exist_ok=True)
    base = tempfile.mkdtemp(prefix="nightplot-bench-", dir=args.folder)
    try:
        run_cases(tool, empty, base, args.runs)
    finally:
        shutil.rmtree(base)


def run_cases(tool, empty, base, runs):
    """Generates the inputs in `base`, times every case and prints the figures."""
    cases = {
        "worst": (make_records(4999, 2), 79, 79),
        "typical": (make_records(4999, 10), 40, 79),
        "one": (make_records(1, 1), 10, 20),
    }
    folders = {}
    for name, (data, rows, columns) in cases.items():
        folder = os.path.join(base, name)
        os.mkdir(folder)
        with open(os.path.join(folder, "data.txt"), "wb") as f:
            f.write(data)
        with open(os.path.join(folder, "answers"), "wb") as f:
            f.write(b"data.txt n %d %d\n" % (rows, columns))
        folders[name] = folder

    # The bytes the worst case produces, saved once for the cat floor.
    worst = folders["worst"]
    with open(os.path.join(worst, "answers"), "rb") as answers, \
         open(os.path.join(worst, "console.saved"), "wb") as console:
        subprocess.run([tool], stdin=answers, stdout=console, cwd=worst, check=True)
    os.rename(os.path.join(worst, "lc.txt"), os.path.join(worst, "lc.saved"))
    console_bytes = os.path.getsize(os.path.join(worst, "console.saved"))
    plot_bytes = os.path.getsize(os.path.join(worst, "lc.saved"))

    commands = [
        ("worst", [tool], os.path.join(worst, "answers"), os.devnull, worst),
        ("cat console", ["cat", "console.saved"], os.devnull, os.devnull, worst),
        ("cat lc.txt", ["cat", "lc.saved"], os.devnull, os.path.join(worst, "lc.txt"), worst),
        ("typical", [tool], os.path.join(folders["typical"], "answers"), os.devnull,
         folders["typical"]),
        ("one", [tool], os.path.join(folders["one"], "answers"), os.devnull, folders["one"]),
        ("empty", [empty], os.devnull, os.devnull, folders["one"]),
    ]
    times, peaks = measure(commands, runs)

    floor = [a + b for a, b in zip(times["cat console"], times["cat lc.txt"])]
    print("%d runs of each command, in %s" % (runs, base))
    report("worst case: %d bytes to the console, %d bytes into lc.txt" %
           (console_bytes, plot_bytes), times["worst"], floor, peaks["worst"],
           peaks["empty"], "cat + cat")
    report("typical case: 4999 records in 10 nights, rows 40, columns 79",
           times["typical"], times["empty"], peaks["typical"], peaks["empty"], "empty program")
    report("one record", times["one"], times["empty"], peaks["one"], peaks["empty"],
           "empty program")


if __name__ == "__main__":
    main()
