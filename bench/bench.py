#!/usr/bin/env python3
"""Times nightplot on generated inputs against the I/O floor of the same run.

Cases:
  worst    4999 records, each its own night, rows 79, columns 79: about 33 MB
           to the console (sent to /dev/null) and 33 MB into lc.txt on disk.
  typical  4999 records in 10 nights, rows 40, columns 79.
  one      a single record (start-up cost).
  season   the typical case's 4999 records over 28 nights in one season plot
           (--season), rows 79, columns 79.
The floor of each case is bench/floor.cpp run on the same answers and data
file: it reads them, creates lc.txt and writes as many bytes to it and to the
console as the tool does, in 256 KiB pieces, and computes nothing.
Every command runs --runs times, interleaved; the figures are wall-clock
medians and minima, and the median of each process's own CPU time (user and
system, as wait4() reports it), which the disk's time to flush lc.txt does
not hold.  Before each run the previous lc.txt is deleted, untimed,
so that tool and floor alike create a new file (replacing a file that was
just written makes ext4 start writing it back at once, a cost of the file
system and not of either program).  --floor-no-sync leaves out the floor's
fdatasync(), for a tool that does not flush its plot file to the disk.

Memory is read from /proc/PID/status as each program exits, stopped there by
ptrace: the peak resident set (VmHWM) and its two parts, the anonymous pages
(RssAnon: static data, heap and stack) and the pages mapped from the
executable (RssFile: code and read-only data), each against an empty program
linked the same way.  The program frees nothing before it exits, so its
anonymous pages at the exit are its most.
"""

import argparse
import ctypes
import os
import shutil
import statistics
import subprocess
import tempfile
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


def make_case_folder(base, name, data, rows, columns):
    """A folder `name` in `base` holding the data file and the dialogue's
    answers for it; the folder and the answers' path."""
    folder = os.path.join(base, name)
    os.mkdir(folder)
    with open(os.path.join(folder, "data.txt"), "wb") as f:
        f.write(data)
    answers = os.path.join(folder, "answers")
    with open(answers, "wb") as f:
        f.write(b"data.txt n %d %d\n" % (rows, columns))
    return folder, answers


def run_once(command, stdin_path, cwd):
    """Wall time and CPU time (user and system, the process's own) in seconds
    of one run, console to /dev/null."""
    plot_file = os.path.join(cwd, "lc.txt")
    if os.path.exists(plot_file):
        os.remove(plot_file)
    with open(stdin_path, "rb") as stdin, open(os.devnull, "wb") as stdout:
        start = time.perf_counter()
        process = subprocess.Popen(command, stdin=stdin, stdout=stdout, cwd=cwd)
        _, status, usage = os.wait4(process.pid, 0)
        elapsed = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise SystemExit("%s failed with status %d" % (command[0], process.returncode))
    return elapsed, usage.ru_utime + usage.ru_stime


PTRACE_TRACEME = 0
PTRACE_CONT = 7
PTRACE_SETOPTIONS = 0x4200
PTRACE_O_TRACEEXIT = 0x40
PTRACE_EVENT_EXIT = 6
MEMORY_FIELDS = ("VmHWM", "RssAnon", "RssFile")


def memory_at_exit(command, stdin_path, cwd):
    """VmHWM, RssAnon and RssFile in KiB as the command exits, or None when
    ptrace is not allowed here."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.ptrace.argtypes = [ctypes.c_long, ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p]
    pid = os.fork()
    if pid == 0:
        try:
            os.chdir(cwd)
            os.dup2(os.open(stdin_path, os.O_RDONLY), 0)
            os.dup2(os.open(os.devnull, os.O_WRONLY), 1)
            if libc.ptrace(PTRACE_TRACEME, 0, None, None) == 0:
                os.execv(command[0], command)
        finally:
            os._exit(127)
    fields = None
    _, status = os.waitpid(pid, 0)  # stopped at the exec
    if os.WIFSTOPPED(status):
        libc.ptrace(PTRACE_SETOPTIONS, pid, None, ctypes.c_void_p(PTRACE_O_TRACEEXIT))
        libc.ptrace(PTRACE_CONT, pid, None, None)
        _, status = os.waitpid(pid, 0)  # stopped at the exit, its memory still held
        if os.WIFSTOPPED(status) and status >> 16 == PTRACE_EVENT_EXIT:
            with open("/proc/%d/status" % pid) as proc:
                lines = [line.split(":", 1) for line in proc]
            fields = {key: int(value.split()[0]) for key, value in lines
                      if key in MEMORY_FIELDS}
            libc.ptrace(PTRACE_CONT, pid, None, None)
            _, status = os.waitpid(pid, 0)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        raise SystemExit("%s failed under ptrace (status %#x)" % (command[0], status))
    return fields


def memory_text(memory, empty):
    """The three figures and their growth over the empty program."""
    if memory is None or empty is None:
        return "memory not measured (no ptrace)"
    return "peak memory %d KiB %+d: anonymous %d KiB %+d, file-backed (code) %d KiB %+d" % (
        memory["VmHWM"], memory["VmHWM"] - empty["VmHWM"], memory["RssAnon"],
        memory["RssAnon"] - empty["RssAnon"], memory["RssFile"],
        memory["RssFile"] - empty["RssFile"])


def milliseconds(values):
    return "median %8.2f ms  min %8.2f ms" % (statistics.median(values) * 1e3, min(values) * 1e3)


def output_sizes(command, folder):
    """Console and lc.txt bytes of one run of the tool in `folder`."""
    with open(os.path.join(folder, "answers"), "rb") as answers:
        console = subprocess.run(command, stdin=answers, stdout=subprocess.PIPE, cwd=folder,
                                 check=True).stdout
    return len(console), os.path.getsize(os.path.join(folder, "lc.txt"))


def run_cases(tool, floor, empty, base, runs, floor_options):
    """Generates the inputs in `base`, times every case and prints the figures."""
    # Each case: its name and title, the data, rows and columns, and the
    # command line's options, or None for the dialogue's answers.
    cases = [
        ("worst", "4999 one-record nights, rows 79, columns 79", make_records(4999, 4999), 79, 79,
         None),
        ("typical", "4999 records in 10 nights, rows 40, columns 79",
         make_records(4999, 10), 40, 79, None),
        ("one", "one record, rows 10, columns 20", make_records(1, 1), 10, 20, None),
        ("season", "a season of 4999 records in 28 nights, rows 79, columns 79",
         make_records(4999, 28), 79, 79, ["--season"]),
    ]
    commands = []
    titles = {}
    for name, title, data, rows, columns, options in cases:
        folder, answers = make_case_folder(base, name, data, rows, columns)
        # The floor takes the answers either way: the same data file and sizes.
        command = [tool] if options is None else [tool] + options + [
            "-y", str(rows), "-x", str(columns), "data.txt"]
        console_bytes, plot_bytes = output_sizes(command, folder)
        titles[name] = "%s: %d bytes to the console, %d bytes into lc.txt" % (
            title, console_bytes, plot_bytes)
        commands.append((name, command, answers, folder))
        commands.append((name + " floor",
                         [floor, str(console_bytes), str(plot_bytes)] + floor_options, answers,
                         folder))
    empty_folder = os.path.join(base, "one")
    commands.append(("empty", [empty], os.devnull, empty_folder))

    times = {name: [] for name, *_ in commands}
    cpu = {name: [] for name, *_ in commands}
    for _ in range(runs):
        for name, command, stdin, cwd in commands:
            elapsed, used = run_once(command, stdin, cwd)
            times[name].append(elapsed)
            cpu[name].append(used)
    memory = {name: memory_at_exit(command, stdin, cwd) for name, command, stdin, cwd in commands}

    print("%d runs of each command, interleaved%s" % (
        runs, ", the floor without fdatasync()" if floor_options else ""))
    for name, *_ in cases:
        ratio = statistics.median(times[name]) / statistics.median(times[name + " floor"])
        print(titles[name])
        print("  nightplot  %s" % milliseconds(times[name]))
        print("  floor      %s" % milliseconds(times[name + " floor"]))
        print("  ratio of medians %.2fx" % ratio)
        print("  CPU time (user and system) median %.2f ms against %.2f ms: %.2fx" % (
            statistics.median(cpu[name]) * 1e3, statistics.median(cpu[name + " floor"]) * 1e3,
            statistics.median(cpu[name]) / statistics.median(cpu[name + " floor"])))
        print("  %s" % memory_text(memory[name], memory["empty"]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--empty", required=True)
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--floor-no-sync", action="store_true",
                        help="leave out the floor's fdatasync(), for a tool that does not sync")
    parser.add_argument("--folder", default=DEFAULT_FOLDER,
                        help="where inputs and lc.txt go, on disk (default build/bench-work)")
    args = parser.parse_args()
    os.makedirs(args.folder, exist_ok=True)
    base = tempfile.mkdtemp(prefix="nightplot-bench-", dir=args.folder)
    try:
        run_cases(os.path.abspath(args.tool), os.path.abspath(args.floor),
                  os.path.abspath(args.empty), base, args.runs,
                  ["--no-sync"] if args.floor_no_sync else [])
    finally:
        shutil.rmtree(base)


if __name__ == "__main__":
    main()
