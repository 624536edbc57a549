#!/usr/bin/env python3
"""A mutation pass: plants faults in the tool's sources one at a time and
runs the tests against each, to find faults that no test sees.

    tests/mutation_pass.py --build build/mutants --count 100 FILE...

Each fault is a small change of one line (a comparison turned, a condition
joined the other way, a number off by one, a truth value flipped, a
statement dropped), chosen evenly over the files with a fixed seed.  For
each, the build is made again and ctest runs with a time limit; a fault
that does not build is not counted.  The sources are put back after each
fault, also when the pass is stopped.  Prints each fault that survives and
a table of the counts by file.  Run it in a checkout of its own: it
changes the files it is given while it runs.
"""
import argparse
import os
import random
import re
import signal
import subprocess
import sys

TURNS = [("<=", "<"), (">=", ">"), ("==", "!="), ("!=", "=="), ("&&", "||"), ("||", "&&"),
         (" < ", " <= "), (" > ", " >= "), ("true", "false"), ("false", "true"),
         ("+ 1", "- 1"), ("- 1", "+ 1")]
NUMBER = re.compile(r"(?<![\w.])(\d+)(?![\w.x])")
STATEMENT = re.compile(r"^\s+[a-z_][\w.:>\-\[\]]*(\(.*\)|\s*[-+*/|&]?=\s*.*);\s*$")


def skipped(line):
    text = line.strip()
    return (not text or text.startswith(("//", "#", "static_assert", "constexpr", "case ",
                                         "enum", "struct")) or '"' in text)


def mutants_of(path):
    """Every (line number, new line, what changed) of the file."""
    found = []
    with open(path) as f:
        lines = f.read().split("\n")
    for number, line in enumerate(lines):
        if skipped(line):
            continue
        for old, new in TURNS:
            start = line.find(old)
            if start >= 0:
                found.append((number, line[:start] + new + line[start + len(old):],
                              "%s -> %s" % (old.strip(), new.strip())))
        for match in NUMBER.finditer(line):
            value = int(match.group(1))
            found.append((number, line[:match.start()] + str(value + 1) + line[match.end():],
                          "%d -> %d" % (value, value + 1)))
        if STATEMENT.match(line) and not line.strip().startswith("return"):
            found.append((number, "", "line dropped"))
    return lines, found


def run(command, cwd, timeout):
    """The command's status, or "timeout", when it and everything it
    started have been ended after `timeout` seconds."""
    child = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        return child.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(child.pid, signal.SIGKILL)
        child.wait()
        return "timeout"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="a build folder of this checkout")
    parser.add_argument("--count", type=int, default=100)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--timeout", type=int, default=600, help="seconds for each test run")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.abspath(args.build)
    if run(["cmake", "--build", build, "-j2"], root, 1800) != 0:
        sys.exit("the build fails before any fault is planted")
    chosen = []
    generator = random.Random(args.seed)
    pools = {path: mutants_of(path) for path in args.files}
    for path in args.files:
        lines, found = pools[path]
        share = max(1, args.count * len(found) // sum(len(f) for _, f in pools.values()))
        for mutant in generator.sample(found, min(share, len(found))):
            chosen.append((path, lines) + mutant)
    table = {path: [0, 0, 0] for path in args.files}  # killed, survived, not built
    for index, (path, lines, number, new, change) in enumerate(chosen, 1):
        text = "\n".join(lines)
        mutated = lines[:number] + ([new] if new else []) + lines[number + 1:]
        try:
            with open(path, "w") as f:
                f.write("\n".join(mutated))
            if run(["cmake", "--build", build, "-j2"], root, 900) != 0:
                table[path][2] += 1
                continue
            result = run(["ctest", "-j2", "--stop-on-failure"], build, args.timeout)
            killed = result != 0
            table[path][0 if killed else 1] += 1
            if not killed:
                print("survived %s:%d (%s): %s" % (path, number + 1, change, lines[number].strip()),
                      flush=True)
        finally:
            with open(path, "w") as f:
                f.write(text)
        print("%d/%d" % (index, len(chosen)), file=sys.stderr, flush=True)
    run(["cmake", "--build", build, "-j2"], root, 1800)
    print("\n| file | planted | killed | survived | not built |\n|---|---|---|---|---|")
    total = [0, 0, 0]
    for path, (killed, survived, unbuilt) in table.items():
        print("| %s | %d | %d | %d | %d |" % (path, killed + survived, killed, survived, unbuilt))
        total = [total[0] + killed, total[1] + survived, total[2] + unbuilt]
    built = total[0] + total[1]
    print("| all | %d | %d | %d (%.0f %%) | %d |" % (built, total[0], total[1],
                                                    100.0 * total[1] / max(built, 1), total[2]))


if __name__ == "__main__":
    main()
