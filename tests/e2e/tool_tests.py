"""What the end-to-end scripts of the executable share: the command line
that names the tool (and the emulator that runs a cross-built one), how a
script runs its tests and ends, and how they compare bytes.

Consoles and plot files run to megabytes, and unittest's own report of two
differing byte strings (difflib over their pretty-printed lines, for a
tuple holding them) can take minutes.  assert_same_bytes() reports the first
differing line at once and keeps both sides as files, NAME.actual and
NAME.expected, in a folder of the failing test's own under the temporary
folder (nightplot-failed/TEST-ID), to be compared by hand; Case makes every
assertEqual of bytes, and of tuples and lists holding them, go through it.
"""

import argparse
import os
import shutil
import sys
import tempfile
import unittest
from unittest.util import safe_repr

SHOWN = 160  # bytes of a differing line shown in a report, around its first difference
REPORTED = 5  # differing items of a tuple or list named in a report
FAILED = "nightplot-failed"  # the folder under the temporary folder for kept sides


def tool_command_line(parser=None):
    """The tool's command (emulator first, if any), the parsed arguments and
    those left for unittest; `parser` may hold a script's own options."""
    parser = parser or argparse.ArgumentParser()
    parser.add_argument("--tool", required=True, help="the nightplot executable")
    parser.add_argument("--emulator", default="", help="a command that runs the executable")
    parser.add_argument("--windows", action="store_true",
                        help="the program is a Windows executable: CR LF console lines")
    args, rest = parser.parse_known_args()
    tool = ([args.emulator] if args.emulator else []) + [os.path.abspath(args.tool)]
    return tool, args, rest


def run_tests(rest):
    """Runs the script's tests with unittest's arguments `rest`, prints the
    counts and exits: status 1 when a test failed or none ran."""
    result = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=1).result
    failed = len(result.failures) + len(result.errors)
    skipped = len(result.skipped)
    print("%d passed, %d failed, %d skipped" % (result.testsRun - failed - skipped, failed, skipped))
    sys.exit(1 if failed or result.testsRun == 0 else 0)


def first_difference(actual, expected):
    """The offset of the first byte where two byte strings differ (the
    shorter's length when one begins the other): halving compares slices,
    which stays fast for megabytes."""
    same, differs = 0, min(len(actual), len(expected))
    while same < differs:
        middle = (same + differs + 1) // 2
        if actual[same:middle] == expected[same:middle]:
            same = middle
        else:
            differs = middle - 1
    return same


def shown_line(data, start, offset):
    """The line of `data` that begins at `start`, repr'd, cut to SHOWN bytes
    around `offset`; "(end)" when the data ends before it."""
    if start >= len(data):
        return "(end)"
    end = data.find(b"\n", start)
    line = data[start:] if end < 0 else data[start:end + 1]
    column = offset - start
    if len(line) <= SHOWN:
        return repr(line)
    first = max(0, min(column - SHOWN // 4, len(line) - SHOWN))
    return "%s%r%s" % ("..." if first > 0 else "", line[first:first + SHOWN],
                       "..." if first + SHOWN < len(line) else "")


kept_folders = set()  # the folders of kept sides made by this process


def keep_sides(test, actual, expected, name):
    """Writes both sides to the test's folder of kept sides; returns the path
    that both share but for .actual and .expected.  Sides kept by an earlier
    run of the same test are removed first; a name used twice gets a number."""
    folder = os.path.join(tempfile.gettempdir(), FAILED, test.id())
    if folder not in kept_folders:
        shutil.rmtree(folder, ignore_errors=True)
        kept_folders.add(folder)
    os.makedirs(folder, exist_ok=True)
    base, number = os.path.join(folder, name), 1
    while os.path.exists(base + ".actual"):
        number += 1
        base = os.path.join(folder, "%s-%d" % (name, number))
    for suffix, data in ((".actual", actual), (".expected", expected)):
        with open(base + suffix, "wb") as f:
            f.write(data)
    return base


def bytes_difference(test, actual, expected, name):
    """None when the bytes are the same; else what tells where they part:
    the first differing line's number and both lines, and the kept sides."""
    if actual == expected:
        return None
    if not isinstance(actual, bytes) or not isinstance(expected, bytes):
        return "%s: %s != %s" % (name, safe_repr(actual, True), safe_repr(expected, True))
    offset = first_difference(actual, expected)
    start = actual.rfind(b"\n", 0, offset) + 1
    base = keep_sides(test, actual, expected, name)
    return ("%s differs at line %d (byte %d; %d bytes, %d expected):\n"
            "  actual:   %s\n  expected: %s\n  kept: %s.actual and %s.expected" %
            (name, actual.count(b"\n", 0, start) + 1, offset + 1, len(actual), len(expected),
             shown_line(actual, start, offset), shown_line(expected, start, offset), base, base))


def assert_same_bytes(test, actual, expected, name, msg=None):
    """Fails `test` at once when `actual` is not `expected`, naming the
    first differing line and keeping both sides as NAME.actual and
    NAME.expected (see keep_sides)."""
    report = bytes_difference(test, actual, expected, name)
    if report is not None:
        raise test.failureException(test._formatMessage(msg, report))


def holds_large_text(items):
    """Whether unittest's report of `items` would be long: a long text among
    them, or many items."""
    return len(items) > 100 or any(isinstance(item, (bytes, str)) and len(item) > SHOWN
                                   for item in items)


def assert_same_items(test, actual, expected, names=None, msg=None):
    """Fails `test` when two tuples or lists differ, naming each differing
    item (by `names`, else by its place), the first REPORTED of them: byte
    strings as assert_same_bytes does, other items by their shortened repr.
    A few items of small text keep unittest's own report, which shows them
    side by side."""
    if actual == expected:
        return
    if names is None and not holds_large_text(actual) and not holds_large_text(expected):
        if isinstance(actual, tuple):
            return unittest.TestCase.assertTupleEqual(test, actual, expected, msg)
        return unittest.TestCase.assertListEqual(test, actual, expected, msg)
    reports = []
    if len(actual) != len(expected):
        reports.append("%d items, %d expected" % (len(actual), len(expected)))
    differing = [place for place, (got, wanted) in enumerate(zip(actual, expected))
                 if got != wanted]
    for place in differing[:REPORTED]:
        name = names[place] if names else "item%d" % place
        reports.append(bytes_difference(test, actual[place], expected[place], name))
    if len(differing) > REPORTED:
        reports.append("and %d more items differ" % (len(differing) - REPORTED))
    raise test.failureException(test._formatMessage(msg, "\n".join(reports)))


class Case(unittest.TestCase):
    """A test whose assertEqual of bytes, and of tuples and lists holding
    large text, reports the first difference at once (see assert_same_bytes)."""

    def __init__(self, *arguments, **options):
        super().__init__(*arguments, **options)
        self.addTypeEqualityFunc(
            bytes, lambda actual, expected, msg=None:
            assert_same_bytes(self, actual, expected, "bytes", msg))
        self.addTypeEqualityFunc(
            tuple, lambda actual, expected, msg=None:
            assert_same_items(self, actual, expected, msg=msg))
        self.addTypeEqualityFunc(
            list, lambda actual, expected, msg=None:
            assert_same_items(self, actual, expected, msg=msg))
