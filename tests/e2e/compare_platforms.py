#!/usr/bin/env python3
"""Runs the Linux and the Windows executable on the same inputs and compares.

Each input is a file in the fuzz harness's form: the answers, a NUL byte, the
data file's bytes; the answers are preceded by the data file's name, or,
after '@', are a command line.  The two executables must give the same exit
status, the same console output (the Windows console's CR LF read as LF)
and the same lc.txt, byte for byte.
"""

import argparse
import os
import subprocess
import sys
import tempfile


def run(command, answers, data):
    with tempfile.TemporaryDirectory(prefix="nightplot-compare-") as folder:
        with open(os.path.join(folder, "data"), "wb") as f:
            f.write(data)
        if answers.startswith(b"@"):
            # The fuzz harness's command line: the data file is standard input too.
            arguments = [a.decode("utf-8", "replace")
                         for a in answers[1:].replace(b"/", b"_").split(b" ")[:15]]
            done = subprocess.run(command + arguments, input=data, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, cwd=folder, timeout=300)
        else:
            done = subprocess.run(command, input=b"data " + answers, stdout=subprocess.PIPE,
                                  cwd=folder, timeout=300)
        plot_path = os.path.join(folder, "lc.txt")
        plot = None
        if os.path.exists(plot_path):
            with open(plot_path, "rb") as f:
                plot = f.read()
        return done.returncode, done.stdout, plot


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--linux", required=True)
    parser.add_argument("--windows", required=True)
    parser.add_argument("--emulator", required=True)
    parser.add_argument("inputs", nargs="+")
    args = parser.parse_args()
    linux = [os.path.abspath(args.linux)]
    windows = [args.emulator, os.path.abspath(args.windows)]

    differ = compared = 0
    for path in args.inputs:
        with open(path, "rb") as f:
            answers, _, data = f.read().partition(b"\0")
        if answers.startswith(b"!"):
            continue
        compared += 1
        status, console, plot = run(linux, answers, data)
        w_status, w_console, w_plot = run(windows, answers, data)
        if (status, console, plot) != (w_status, w_console.replace(b"\r\n", b"\n"), w_plot):
            differ += 1
            print("differs: %s" % path)
    print("%d inputs compared, %d differ" % (compared, differ))
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()
