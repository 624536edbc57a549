#!/usr/bin/env python3
"""End-to-end tests of the observing log, the selection of one star or one
observer, and the runs that have nothing to plot.

Each test runs the real program in a fresh folder and compares exit status,
console, standard error and the plot file byte for byte.  Console and error
line breaks are the platform's own: with --windows every expected "\\n" of
theirs is "\\r\\n"; the plot file is CR LF everywhere.
"""

import os
import pty
import random
import re
import select
import shutil
import subprocess
import tempfile
import unittest

import tool_tests

TOOL = []        # the command that runs the program (emulator first, if any)
WINDOWS = False  # a Windows executable: CR LF console lines

PROMPTS = (b"\ndata file name = \nUT\x82\xc9\x95\xcf\x8a\xb7\x82\xb5\x82\xdc\x82\xb7\x82\xa9"
           b" (y/n) \ny axis =x axis =")
EARLIER = b"\r\n\r\ndate=101 n=1\r\nan earlier plot (JST)\r\n"

# The log of an observer, kept the usual way.
ISSUE_LOG = (b"RCRB 201708252030 63 Tny\n"
             b"CHCYG 201708252035 <125 Tny clouds\n"
             b"RCRB 201708252100 64: Tny\n"
             b"CHCYG 201708252110 118: Tny\n"
             b"RCRB 201708260130 65 Tny moon nearby\n")

# A search of an observers' database saved as a file.
SEARCH = (b"2006 Feb. observations\n"
          b"==============================\n"
          b"RCRB 200602052030 63 Tny\n"
          b"RCRB 200602052130 <125 Kmr\n"
          b"\n"
          b"Total: 23 obs.\n")


def lines(text):
    """Console or error text as the platform writes it."""
    return text.replace(b"\n", b"\r\n") if WINDOWS else text


def plot_file(key, records, plot, mark=b" (JST)"):
    rows = plot.split(b"\n")
    return (b"\r\n\r\ndate=%d n=%d\r\n" % (key, records) + b"\r\n".join(rows[:-1]) + b"\r\n" +
            rows[-1] + mark + b"\r\n")


class Run:
    def __init__(self, done, folder):
        self.status = done.returncode
        self.console = done.stdout
        self.errors = done.stderr
        self.folder = folder

    def file(self, name="lc.txt"):
        path = os.path.join(self.folder, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def left(self):
        return sorted(name for name in os.listdir(self.folder) if name.endswith(".tmp"))


class Case(tool_tests.Case):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="nightplot-log-")
        self.addCleanup(shutil.rmtree, self.folder)

    def put(self, name, data):
        with open(os.path.join(self.folder, name), "wb") as f:
            f.write(data)

    def run_tool(self, args, data=None, name="log.txt", stdin=b""):
        if data is not None:
            self.put(name, data)
        done = subprocess.run(TOOL + list(args), input=stdin, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, cwd=self.folder, timeout=300)
        return Run(done, self.folder)

    def assertRun(self, run, status, console, errors=b""):
        self.assertOutputs(run, (status, lines(console), lines(errors)))

    def assertOutputs(self, run, expected):
        """Status, console and errors as `expected` holds them, each named
        when it differs."""
        tool_tests.assert_same_items(self, (run.status, run.console, run.errors), expected,
                                     ("status", "console", "errors"))

    def assertPlotFile(self, run, expected):
        tool_tests.assert_same_bytes(self, run.file(), expected, "lc.txt")


class IssueLog(Case):
    """The observer's log of two stars with fainter-than and uncertain marks."""

    RCRB = (b"  20.50   6.300 \n  21.00   6.400 \n  25.50   6.500 \n"
            b"\nY max=7 min=6 / X max=26 min=20\n\n",
            b"06 +                                     \n"
            b"   |                                     \n"
            b"   |                                     \n"
            b"   |   *                                 \n"
            b"   |      *                              \n"
            b"   +                                 *   \n"
            b"   |                                     \n"
            b"   |                                     \n"
            b"   |                                     \n"
            b"   |                                     \n"
            b"07 +                                     \n"
            b"    +-----+-----+-----+-----+-----+-----+\n"
            b"   20    21    22    23    24    25    26")
    CHCYG = (b"  20.58 <12.500 \n  21.17  11.800 \n"
             b"\nY max=13 min=11 / X max=22 min=20\n\n",
             b"11 +                                     \n"
             b"   |                                     \n"
             b"   |                                     \n"
             b"   +                                     \n"
             b"   |                     *               \n"
             b"12 +                                     \n"
             b"   |                                     \n"
             b"   |           v                         \n"
             b"   +                                     \n"
             b"   |                                     \n"
             b"13 +                                     \n"
             b"    +-----------------+-----------------+\n"
             b"   20                21                22")

    def test_one_star_with_its_marks(self):
        for args, (echo, plot), records in [
            (["--log", "--star", "RCRB"], self.RCRB, 3),
            (["-l", "-s", "rcrb"], self.RCRB, 3),
            (["--star=CHCYG", "--log"], self.CHCYG, 2),
            (["--log", "--star", "CHCYG", "--observer", "tny"], self.CHCYG, 2),
        ]:
            with self.subTest(args=args):
                run = self.run_tool(["-y", "12", "-x", "40"] + args + ["log.txt"], ISSUE_LOG)
                self.assertRun(run, 0, echo + plot + b"\n825 ")
                self.assertPlotFile(run, plot_file(825, records, plot))

    def test_both_stars_in_one_plot(self):
        run = self.run_tool(["-y", "12", "-x", "40", "--log", "log.txt"], ISSUE_LOG)
        self.assertRun(run, 0,
                       b"  20.50   6.300 \n  20.58 <12.500 \n  21.00   6.400 \n"
                       b"  21.17  11.800 \n  25.50   6.500 \n"
                       b"\nY max=13 min=6 / X max=26 min=20\n\n"
                       b"   |                                     \n"
                       b"   |                                     \n"
                       b"   |                                     \n"
                       b"06 +   *  *                          *   \n"
                       b"07 +                                     \n"
                       b"08 +                                     \n"
                       b"09 +                                     \n"
                       b"10 +                                     \n"
                       b"11 +                                     \n"
                       b"12 +    v  *                             \n"
                       b"13 +                                     \n"
                       b"    +-----+-----+-----+-----+-----+-----+\n"
                       b"   20    21    22    23    24    25    26\n"
                       b"825 ")

    def test_an_estimate_hides_a_fainter_than_on_its_cell(self):
        # At 21 h and 22 h an estimate and a fainter-than share a cell, in
        # either order: the estimate's "*" stays; at 23 h only fainter-thans.
        log = (b"S 201708252100 <12 A\nS 201708252100 12 A\nS 201708252200 13 A\n"
               b"S 201708252200 <13 A\nS 201708252300 <12 A\nS 201708252300 <13 A\n")
        plot = (b"12 +*   v    \n"
                b"13 +  * v    \n"
                b"14 +         \n"
                b"    +-+-+-+--\n"
                b"   21222324  ")
        run = self.run_tool(["-y", "4", "-x", "12", "--log", "log.txt"], log)
        self.assertRun(run, 0,
                       b"  21.00 <12.000 \n  21.00  12.000 \n  22.00  13.000 \n"
                       b"  22.00 <13.000 \n  23.00 <12.000 \n  23.00 <13.000 \n"
                       b"\nY max=14 min=12 / X max=24 min=21\n\n" + plot + b"\n825 ")
        self.assertEqual(run.file(), plot_file(825, 6, plot))

    def test_the_four_word_reading_is_as_it_was_and_says_the_file_looks_like_a_log(self):
        # Read as four words a record, "<125" is 1212.5 and the remark of two
        # words shifts the records after it, as always; the note says why.
        run = self.run_tool(["-y", "12", "-x", "40", "log.txt"], ISSUE_LOG)
        self.assertEqual(run.status, 0)
        self.assertTrue(run.console.startswith(lines(
            b"  20.50   6.300 \n  20.58 1212.500 \n  20.58 20170823680.000 \n")))
        self.assertIn(lines(b"\nY max=1213 min=6 / X max=21 min=20\n"), run.console)
        self.assertEqual(run.errors, lines(
            b"nightplot: log.txt: 1 value holds marks such as '<' or ':', read as digits; "
            b"--log reads an observing log\n"))
        # The same bytes without the note's cause read the same but for it.
        plain = run.console
        run = self.run_tool(["-y", "12", "-x", "40", "-"], stdin=ISSUE_LOG)
        self.assertEqual((run.status, run.console), (0, plain))
        self.assertEqual(run.errors, lines(
            b"nightplot: standard input: 1 value holds marks such as '<' or ':', read as "
            b"digits; --log reads an observing log\n"))
        data = (b"S 201708252030 <125 A\nS 201708252100 64: A\nS 201708252130 +5 A\n"
                b"S 201708252200 12.5 A\nS 201708252230 125V A\n")
        run = self.run_tool(["data.txt"], data, name="data.txt")
        self.assertEqual(run.status, 0)
        self.assertEqual(run.errors, lines(
            b"nightplot: data.txt: 3 values hold marks such as '<' or ':', read as digits; "
            b"--log reads an observing log\n"))


class NotObservations(Case):
    def test_each_line_that_is_no_observation_is_named(self):
        run = self.run_tool(["-y", "6", "-x", "10", "--log", "search.txt"], SEARCH,
                            name="search.txt")
        self.assertEqual(run.status, 0)
        self.assertTrue(run.console.startswith(lines(b"  20.50   6.300 \n  21.50 <12.500 \n")))
        self.assertTrue(run.file().startswith(b"\r\n\r\ndate=205 n=2\r\n"))
        self.assertEqual(run.errors, lines(
            b"nightplot: search.txt:1: not an observation: the time stamp 'Feb.' is not 12 digits\n"
            b"nightplot: search.txt:2: not an observation: no time stamp\n"
            b"nightplot: search.txt:6: not an observation: the time stamp '23' is not 12 digits\n"))

    def test_after_ten_lines_the_rest_are_counted(self):
        log = b"RCRB 201708252030 63 Tny\n"
        for minute in range(13):
            log += b"RCRB 2017082521%02d\n" % minute
        log += b"RCRB 201708252130 6,4 Tny\n"
        run = self.run_tool(["--log", "log.txt"], log)
        self.assertEqual(run.status, 0)
        expected = b"".join(b"nightplot: log.txt:%d: not an observation: no value\n" % line
                            for line in range(2, 12))
        expected += b"nightplot: log.txt: 4 more lines are not observations\n"
        self.assertEqual(run.errors, lines(expected))
        run = self.run_tool(["--log", "log.txt"], log.replace(b"6,4", b"64"))
        self.assertTrue(run.errors.endswith(lines(
            b"nightplot: log.txt: 3 more lines are not observations\n")))
        run = self.run_tool(["--log", "log.txt"], b"\n".join(log.split(b"\n")[:12]) + b"\n")
        self.assertTrue(run.errors.endswith(lines(
            b"nightplot: log.txt: 1 more line is not an observation\n")))

    def test_only_the_selected_lines_are_judged(self):
        run = self.run_tool(["--log", "--star", "RCRB", "search.txt"], SEARCH, name="search.txt")
        self.assertEqual((run.status, run.errors), (0, b""))
        run = self.run_tool(["--log", "--observer", "kmr", "search.txt"],
                            SEARCH + b"RCRB 2006020521 55 Kmr\n", name="search.txt")
        self.assertEqual(run.status, 0)
        self.assertTrue(run.console.startswith(lines(b"  21.50 <12.500 \n\nY max=13")))
        self.assertEqual(run.errors, lines(
            b"nightplot: search.txt:7: not an observation: "
            b"the time stamp '2006020521' is not 12 digits\n"))


    def test_a_log_typed_with_the_ime_on_gets_reasons_that_say_so(self):
        # Full-width digits, and full-width blanks in UTF-8 and in Shift_JIS:
        # still no observations, whatever the selection that would pick them.
        log = ("RCRB 201708252030 63 Tny\n"
               "RCRB 201708252040 ３８ Tny\n"
               "RCRB　201708252050　64　Tny\n").encode() + b"RCRB\x81\x40201708252100 65 Tny\n"
        reasons = (b"nightplot: log.txt:2: not an observation: "
                   + "the value '３８' is in full-width digits\n".encode() +
                   b"nightplot: log.txt:3: not an observation: the line is split by full-width blanks\n"
                   b"nightplot: log.txt:4: not an observation: the line is split by full-width blanks\n")
        for selection, errors in (([], reasons), (["--star", "rcrb"], reasons),
                                  (["--observer", "Tny"], reasons),
                                  (["--star", "CHCYG"], b"nightplot: log.txt: no records of CHCYG\n")):
            with self.subTest(selection=selection):
                run = self.run_tool(["--log"] + selection + ["log.txt"], log)
                shown = run.errors
                if WINDOWS:
                    # A Windows pipe gets the quoted value in the ANSI code
                    # page, whichever it is: test_console.py shows it.
                    shown = re.sub(rb"the value '[^']*'", "the value '３８'".encode(), shown)
                self.assertEqual(shown, lines(errors))
                if run.status == 0:
                    self.assertTrue(run.console.startswith(lines(b"  20.50   6.300 \n\nY max=")))


# A log whose words tell its encoding, in UTF-8, and the lines its notes
# show where the log's words are shown as they are meant: a time stamp of
# Japanese words (表 has the trail byte 0x5C in Shift_JIS) and one with a
# byte that is no text in either encoding.
JAPANESE_LOG = ("RCRB 201708252030 63 Tny 観測\n"
                "RCRB 2026年1月 6.0 Tny\n"
                "RCRB 2026表 6.0 Tny\n").encode("utf-8") + b"RCRB 2026\xff\xfe 6.0 Tny\n"
JAPANESE_NOTES = ["nightplot: log.txt:2: not an observation: "
                  "the time stamp '2026年1月' is not 12 digits",
                  "nightplot: log.txt:3: not an observation: "
                  "the time stamp '2026表' is not 12 digits",
                  "nightplot: log.txt:4: not an observation: "
                  "the time stamp '2026\\xff\\xfe' is not 12 digits"]


def in_shift_jis(log):
    return b"".join(line.decode("utf-8").encode("cp932") if b"\xff" not in line else line
                    for line in log.splitlines(keepends=True))


def terminal_only(test):
    """A test of the Linux executable at a terminal: Wine's console has its
    own, in test_console.py.  WINDOWS is known only once main() ran."""
    def run(self):
        if WINDOWS:
            self.skipTest("a terminal of Linux: test_console.py has Wine's console")
        test(self)
    run.__name__ = test.__name__
    return run


class LogWords(Case):
    """The words a note quotes from a log, in the log's encoding."""

    def test_a_pipe_gets_the_logs_bytes(self):
        if WINDOWS:
            self.skipTest("a Windows file gets the ANSI code page: test_console.py")
        for log in (JAPANESE_LOG, in_shift_jis(JAPANESE_LOG)):
            run = self.run_tool(["--log", "-y", "6", "-x", "10", "log.txt"], log)
            self.assertEqual(run.status, 0)
            quoted = [line.split(b" ")[1] for line in log.split(b"\n")[1:4]]
            self.assertEqual(run.errors, b"".join(
                b"nightplot: log.txt:%d: not an observation: the time stamp '%s' is not 12 digits\n"
                % (number, word) for number, word in zip((2, 3, 4), quoted)))

    def terminal_run(self, log, locale):
        """The screen of a run on `log` at a tmux terminal in `locale`."""
        from screen import Screen
        self.put("log.txt", log)
        environment = dict(os.environ, LANG=locale, LC_ALL=locale, TERM="xterm")
        environment.pop("TMUX", None)
        command = ["sh", "-c", '"$0" "$@"; echo "STATUS=$?"'] + TOOL + [
            "--log", "-y", "6", "-x", "10", "log.txt"]
        screen = Screen(self.folder, command, environment)
        self.addCleanup(screen.close)
        return screen.wait_for("STATUS=")

    @terminal_only
    def test_a_utf8_terminal_shows_the_words_of_either_log_in_utf8(self):
        for name, log in (("UTF-8", JAPANESE_LOG), ("Shift_JIS", in_shift_jis(JAPANESE_LOG)),
                          ("UTF-8 after a byte-order mark", b"\xef\xbb\xbf" + JAPANESE_LOG)):
            with self.subTest(log=name):
                shown = self.terminal_run(log, "C.UTF-8")
                # The plots end without a line break: the shell's line follows.
                self.assertEqual([line for line in shown if "STATUS=" in line], ["825 STATUS=0"])
                notes = [line for line in shown if line.startswith("nightplot:")]
                self.assertEqual(notes, JAPANESE_NOTES)

    @terminal_only
    def test_a_shift_jis_terminal_shows_the_words_of_either_log_in_shift_jis(self):
        installed = subprocess.run(["locale", "-a"], stdout=subprocess.PIPE).stdout.split()
        self.assertIn(b"ja_JP.sjis", installed, "no ja_JP.SJIS locale: run tests/setup")
        expected = b"".join(note.encode("cp932") + b"\r\n" for note in JAPANESE_NOTES)
        for name, log in (("UTF-8", JAPANESE_LOG), ("Shift_JIS", in_shift_jis(JAPANESE_LOG))):
            with self.subTest(log=name):
                self.put("log.txt", log)
                leader, follower = pty.openpty()
                environment = dict(os.environ, LANG="ja_JP.SJIS", LC_ALL="ja_JP.SJIS")
                done = subprocess.run(TOOL + ["--log", "-y", "6", "-x", "10", "log.txt"],
                                      stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                      stderr=follower, cwd=self.folder, env=environment,
                                      timeout=300)
                os.close(follower)
                shown = b""
                while select.select([leader], [], [], 0)[0]:
                    try:
                        got = os.read(leader, 4096)
                    except OSError:  # the terminal's other side is closed
                        break
                    if not got:
                        break
                    shown += got
                os.close(leader)
                self.assertEqual((done.returncode, shown), (0, expected))


def plain_log(seed):
    """A log of plain observations: four words a line, a plain value, a real
    stamp, nights in and out of order, LF or CR LF."""
    rng = random.Random(seed)
    names = ["RCRB", "CHCYG", "SSCYG", "VSTAR", "Z"]
    out = []
    for _ in range(rng.randint(1, 400)):
        day = rng.randint(1, 28)
        month = rng.randint(1, 12)
        stamp = "2017%02d%02d%02d%02d" % (month, day, rng.randint(0, 33), rng.randint(0, 59))
        if rng.random() < 0.5:
            value = str(rng.randint(30, 160))
        else:
            value = "%d.%d" % (rng.randint(3, 16), rng.randint(0, 99))
        gap = rng.choice([" ", "\t", "  "])
        out.append(gap.join([rng.choice(names), stamp, value, "Obs"]) +
                   rng.choice(["\n", "\r\n"]))
    return "".join(out).encode()


class PlainLogs(Case):
    def test_a_plain_log_reads_as_the_data_file_reading_reads_it(self):
        for seed in range(12):
            data = plain_log(seed)
            size = ["-y", str(2 + seed * 6), "-x", str(4 + seed * 6)]
            with self.subTest(seed=seed):
                classic = self.run_tool(size + ["log.txt"], data)
                classic_plots = classic.file()
                log = self.run_tool(size + ["--log", "log.txt"], data)
                self.assertOutputs(log, (0, classic.console, b""))
                self.assertEqual(classic.status, 0)
                self.assertPlotFile(log, classic_plots)
                # The selection picks the same records in both readings.
                star = ["--star", "rcrb", "--observer", "OBS"]
                classic = self.run_tool(size + star + ["log.txt"], data)
                log = self.run_tool(size + star + ["--log", "log.txt"], data)
                self.assertOutputs(log, (classic.status, classic.console, classic.errors))
                self.assertPlotFile(log, classic.file())


class Selection(Case):
    DATA = (b"VSTAR 201708252030 12.9 A\nRSTAR 201708252040 13.1 B\n"
            b"VSTAR2 201708252050 11.0 A\nvstar 201708252100 11.2 B\n"
            b"VSTAR 201708260145 125 A\n")

    def test_the_selection_is_the_records_picked_out_beforehand(self):
        for args, picked in [
            (["--star", "VSTAR"], [0, 3, 4]),
            (["-s", "rstar"], [1]),
            (["--observer", "a"], [0, 2, 4]),
            (["--star", "Vstar", "--observer=B"], [3]),
        ]:
            with self.subTest(args=args):
                records = self.DATA.split(b"\n")
                self.put("picked.txt", b"".join(records[i] + b"\n" for i in picked))
                expected = self.run_tool(["-y", "10", "-x", "30", "picked.txt"])
                expected_plots = expected.file()
                for log in ([], ["--log"]):
                    run = self.run_tool(["-y", "10", "-x", "30"] + log + args + ["data.txt"],
                                        self.DATA, name="data.txt")
                    self.assertOutputs(run, (0, expected.console, b""))
                    self.assertPlotFile(run, expected_plots)

    def test_the_record_limit_counts_the_selected_records(self):
        data = (b"VSTAR 201708252130 12 A\nRSTAR 201708252130 13 A\n") * 4999
        for log in ([], ["--log"]):
            run = self.run_tool(log + ["--star", "VSTAR", "data.txt"], data, name="data.txt")
            self.assertEqual((run.status, run.errors), (0, b""))
            self.assertTrue(run.file().startswith(b"\r\n\r\ndate=825 n=4999\r\n"))
            self.put("lc.txt", EARLIER)
            run = self.run_tool(log + ["--star", "VSTAR", "data.txt"],
                                data + b"VSTAR 201708252130 12 A\n", name="data.txt")
            self.assertEqual(run.status, 1)
            self.assertTrue(run.console.endswith(lines(
                b"Too many records: at most 4999 can be read.\n")))
            self.assertEqual(run.file(), EARLIER)

    def test_usage_errors(self):
        self.put("lc.txt", EARLIER)
        for args, problem in [
            (["--star", "", "data.txt"], b"no star named after '--star'"),
            (["-s", "", "data.txt"], b"no star named after '-s'"),
            (["--star=", "data.txt"], b"no star named after '--star='"),
            (["--observer", "", "data.txt"], b"no observer named after '--observer'"),
            (["--observer=", "data.txt"], b"no observer named after '--observer='"),
            (["data.txt", "-s"], b"a value is missing after '-s'"),
            (["data.txt", "--observer"], b"a value is missing after '--observer'"),
            (["--log=yes", "data.txt"], b"unknown option '--log=yes'"),
        ]:
            with self.subTest(args=args):
                run = self.run_tool(args, self.DATA, name="data.txt")
                self.assertRun(run, 2, b"",
                               b"nightplot: " + problem + b"\nTry 'nightplot --help'.\n")
                self.assertEqual(run.file(), EARLIER)


class NothingToPlot(Case):
    """A run with no record leaves the earlier plot file as it was."""

    def test_no_records_leave_the_earlier_plot_file(self):
        for args, data, message in [
            (["empty.txt"], b"", b"nightplot: empty.txt: no records\n"),
            (["empty.txt"], b" \r\n\t\n", b"nightplot: empty.txt: no records\n"),
            (["empty.txt"], b"\x1aS 201708252100 12 A\n", b"nightplot: empty.txt: no records\n"),
            (["--log", "empty.txt"], b"\xef\xbb\xbf# nothing yet\n\n",
             b"nightplot: empty.txt: no records\n"),
            (["--star", "RCBR", "empty.txt"], ISSUE_LOG,
             b"nightplot: empty.txt: no records of RCBR\n"),
            (["--log", "--star", "RCBR", "empty.txt"], ISSUE_LOG,
             b"nightplot: empty.txt: no records of RCBR\n"),
            (["--log", "--observer", "Ohs", "empty.txt"], ISSUE_LOG,
             b"nightplot: empty.txt: no records by Ohs\n"),
            (["--log", "-s", "RCRB", "--observer", "Ohs", "empty.txt"], ISSUE_LOG,
             b"nightplot: empty.txt: no records of RCRB by Ohs\n"),
            (["--log", "empty.txt"], b"Total: 0 obs.\n",
             b"nightplot: empty.txt:1: not an observation: the time stamp '0' is not 12 digits\n"
             b"nightplot: empty.txt: no records\n"),
        ]:
            with self.subTest(args=args, data=data[:20]):
                self.put("lc.txt", EARLIER)
                run = self.run_tool(args, data, name="empty.txt")
                self.assertRun(run, 1, b"", message)
                self.assertEqual(run.file(), EARLIER)
                self.assertEqual(run.left(), [])

    def test_no_plot_file_is_made_and_standard_input_is_named(self):
        run = self.run_tool(["-"], stdin=b"")
        self.assertRun(run, 1, b"", b"nightplot: standard input: no records\n")
        self.assertIsNone(run.file())
        self.assertEqual(run.left(), [])
        # The dialogue shows its prompts and nothing more, as it always has.
        self.put("lc.txt", EARLIER)
        run = self.run_tool([], b"", name="empty.txt", stdin=b"empty.txt n 10 20")
        self.assertRun(run, 1, PROMPTS, b"nightplot: empty.txt: no records\n")
        self.assertEqual(run.file(), EARLIER)

    def test_the_plot_file_is_still_checked_first(self):
        os.mkdir(os.path.join(self.folder, "lc.txt"))
        run = self.run_tool(["empty.txt"], b"", name="empty.txt")
        self.assertEqual((run.status, run.console),
                         (1, lines(b"Cannot open output file lc.txt.\n")))
        self.assertRegex(run.errors, b"\\Anightplot: lc.txt: [^\\n]*\n\\Z"
                         if not WINDOWS else b"\\Anightplot: lc.txt: [^\\n]*\r\n\\Z")
        self.assertTrue(os.path.isdir(os.path.join(self.folder, "lc.txt")))

    def test_a_plot_file_written_in_place_is_kept_and_then_cut_to_the_new_plots(self):
        # In a folder that takes no new file a writable lc.txt is written in
        # place: with nothing to plot it keeps every byte; a run that plots
        # writes over it and cuts it where the new plots end.
        if WINDOWS or os.geteuid() != 0:
            self.skipTest("needs POSIX permissions and root to run as another user")
        one = b"S 201708252100 12 A\n"
        expected = self.run_tool(["-y", "2", "-x", "4", "one.txt"], one, name="one.txt").file()
        earlier = EARLIER * 50
        self.put("lc.txt", earlier)
        self.put("empty.txt", b"")
        os.chmod(os.path.join(self.folder, "lc.txt"), 0o666)
        os.chmod(self.folder, 0o555)
        self.addCleanup(os.chmod, self.folder, 0o755)
        user = ["setpriv", "--reuid", "65534", "--regid", "65534", "--clear-groups"]
        run = Run(subprocess.run(user + TOOL + ["empty.txt"], stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, cwd=self.folder, timeout=60), self.folder)
        self.assertRun(run, 1, b"", b"nightplot: empty.txt: no records\n")
        self.assertEqual(run.file(), earlier)
        run = Run(subprocess.run(user + TOOL + ["-y", "2", "-x", "4", "one.txt"],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=self.folder,
                                 timeout=60), self.folder)
        self.assertEqual((run.status, run.errors), (0, b""))
        self.assertEqual(run.file(), expected)
        self.assertEqual(run.left(), [])

    def test_help_and_version_are_no_run(self):
        for args in (["--help"], ["--version"], ["--log", "--star", "X", "--help"]):
            run = self.run_tool(args)
            self.assertEqual((run.status, run.errors), (0, b""))
            self.assertIsNone(run.file())


def main():
    global TOOL, WINDOWS
    TOOL, args, rest = tool_tests.tool_command_line()
    WINDOWS = args.windows
    tool_tests.run_tests(rest)


if __name__ == "__main__":
    main()
