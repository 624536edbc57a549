"""What the end-to-end scripts of the executable share: the command line
that names the tool (and the emulator that runs a cross-built one), and how
a script runs its tests and ends."""

import argparse
import os
import sys
import unittest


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
