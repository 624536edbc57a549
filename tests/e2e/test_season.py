#!/usr/bin/env python3
"""End-to-end tests of the season's plot (--season) and of the range of
nights (--from, --to).

Each test runs the real program in a fresh folder.  The season plots are
compared byte for byte with a model of them written here from the rule the
README gives: a record's column from its Julian Date, its row from its
value as in a night's plot, the JD axis's ticks at the smallest round step
whose labels keep a blank between them.  Console and error line breaks are
the platform's own: with --windows every expected "\\n" of theirs is
"\\r\\n"; the plot file is CR LF everywhere.
"""

import datetime
import math
import os
import random
import re
import shutil
import struct
import subprocess
import tempfile
import unittest

import tool_tests

TOOL = []        # the command that runs the program (emulator first, if any)
WINDOWS = False  # a Windows executable: CR LF console lines

EARLIER = b"\r\n\r\ndate=101 n=1\r\nan earlier plot (JST)\r\n"


def lines(text):
    """Console or error text as the platform writes it."""
    return text.replace(b"\n", b"\r\n") if WINDOWS else text


def echo_count(console):
    """The echo lines of records on the console: "  %5.2f %7.3f ", the
    value possibly with '<'."""
    echo = re.compile(rb"  [ \d]\d\.\d\d [ <\d]{2}\d\.\d{3} \r?$")
    return sum(1 for line in console.split(b"\n") if echo.fullmatch(line))


def single(x):
    """x rounded to single precision, as the tool holds a value."""
    return struct.unpack("<f", struct.pack("<f", x))[0]


def julian_date(stamp):
    """The Julian Date of a JST stamp YYYYMMDDhhmm, hours up to 33: UT is
    JST - 9 h and the Julian Date starts at noon UT.  The day number is
    Python's proleptic Gregorian ordinal moved to JD 2451545 on 2000-01-01."""
    day = datetime.date(int(stamp[0:4]), int(stamp[4:6]), int(stamp[6:8]))
    minutes = (int(stamp[8:10]) - 21) * 60 + int(stamp[10:12])
    return float(day.toordinal() + 1721425) + minutes / 1440.0


def night_of(stamp):
    """The evening (a date) of the night a stamp belongs to."""
    day = datetime.date(int(stamp[0:4]), int(stamp[4:6]), int(stamp[6:8]))
    hour, minute = int(stamp[8:10]), int(stamp[10:12])
    if hour < 24 and hour * 60 + minute <= 18 * 60:
        day -= datetime.timedelta(days=1)
    return day


def season_column(jd, bottom, top, columns):
    return int((jd - bottom) * (columns - 4) / (top - bottom) + 4.5)


def jd_axis(bottom, top, columns):
    """(step, digits, ticks) of the JD axis, by the README's rule."""
    step = 1
    while True:
        first = -(-bottom // step) * step
        if first > top:
            return 1, 2, [bottom]
        ticks = list(range(first, top + 1, step))
        digits = max(2, len(str(ticks[-1] - ticks[0])))
        places = [season_column(float(day), bottom, top, columns) for day in ticks]
        if all(b - a >= digits + 1 for a, b in zip(places, places[1:])):
            return step, digits, ticks
        step = {"1": 2, "2": 5, "5": 10}.get(str(step)[0], 0) * 10 ** (len(str(step)) - 1)


def season_plot(records, rows, columns):
    """The console and plot file text of a season of (stamp, value, fainter)
    records: the range line, the block and its key; the file block."""
    jds = [julian_date(stamp) for stamp, _, _ in records]
    values = [single(value) for _, value, _ in records]
    bottom, top = math.floor(min(jds)), math.floor(max(jds)) + 1
    value_top, value_bottom = int(max(values) + 1.0), int(min(values))
    span = value_top - value_bottom
    scale = (rows - 2) // (span if span else 1)
    grid = [[" "] * (columns + 1) for _ in range(rows + 1)]  # grid[row][column]

    def put(column, row, mark):
        if 0 <= column <= columns and 0 <= row <= rows:
            grid[row][column] = mark

    for row in range(2, rows + 1):
        grid[row][3] = "|"
    for column in range(4, columns + 1):
        grid[1][column] = "-"
    for k in range(span + 1):
        label = "%02d" % (value_top - k)
        put(0, k * scale + 2, label[0])
        put(1, k * scale + 2, label[1])
        put(3, k * scale + 2, "+")
    if scale >= 4:
        for k in range(span):
            put(3, k * scale + 2 + scale // 2, "+")
    _, digits, ticks = jd_axis(bottom, top, columns)
    for day in ticks:
        column = season_column(float(day), bottom, top, columns)
        put(column, 1, "+")
        for d, digit in enumerate(str(day)[-digits:]):
            put(column - digits + 1 + d, 0, digit)
    for fainter_pass in (True, False):
        for (stamp, _, fainter), jd, value in zip(records, jds, values):
            if fainter == fainter_pass:
                put(season_column(jd, bottom, top, columns),
                    int((value_top - value) * scale + 2.5), "v" if fainter else "*")
    block = ["".join(grid[row]).encode() for row in range(rows, -1, -1)]
    console = (b"\nY max=%d min=%d / JD max=%d min=%d\n\n" % (value_top, value_bottom, top, bottom) +
               b"\n".join(block) + b"\njd=%d-%d\n" % (bottom, top))
    plot_file = (b"\r\n\r\njd=%d-%d n=%d\r\n" % (bottom, top, len(records)) +
                 b"\r\n".join(block) + b" (JD)\r\n")
    return console, plot_file


def log_text(records, star=b"VSTAR"):
    """An observing log of (stamp, value, fainter) records."""
    return b"".join(b"%s %s %s%.1f Tny\n" % (star, stamp.encode(), b"<" if fainter else b"",
                                             value) for stamp, value, fainter in records)


def random_stamps(rng, count, first_evening, nights):
    """`count` stamps of evenings first_evening .. + nights - 1, each at 19:00
    to 03:59, written on the 33-hour clock when past midnight if `rng` says so,
    in time order."""
    moments = []
    for _ in range(count):
        evening = first_evening + datetime.timedelta(days=rng.randrange(nights))
        minutes = 19 * 60 + rng.randrange(9 * 60)
        moments.append((evening, minutes))
    moments.sort()
    stamps = []
    for evening, minutes in moments:
        hour, minute = divmod(minutes, 60)
        if hour >= 24 and rng.random() < 0.5:
            stamps.append("%s%02d%02d" % (evening.strftime("%Y%m%d"), hour, minute))
        else:
            moment = datetime.datetime.combine(evening, datetime.time()) + \
                datetime.timedelta(minutes=minutes)
            stamps.append(moment.strftime("%Y%m%d%H%M"))
    return stamps


def random_records(rng, count, first_evening, nights, fainter=True):
    stamps = random_stamps(rng, count, first_evening, nights)
    return [(stamp, round(rng.uniform(8.0, 14.9), 1), fainter and rng.random() < 0.15)
            for stamp in stamps]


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


class Case(tool_tests.Case):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="nightplot-season-")
        self.addCleanup(shutil.rmtree, self.folder)

    def put(self, name, data):
        with open(os.path.join(self.folder, name), "wb") as f:
            f.write(data)

    def run_tool(self, args, data=None, name="log.txt"):
        if data is not None:
            self.put(name, data)
        done = subprocess.run(TOOL + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              cwd=self.folder, timeout=300)
        return Run(done, self.folder)

    def assertSeason(self, run, records, rows, columns, errors=b""):
        """A complete run: the echo of every record, then the model's plot."""
        console, plot_file = season_plot(records, rows, columns)
        self.assertEqual((run.status, run.errors), (0, lines(errors)))
        start = run.console.find(lines(b"\nY max="))
        self.assertGreaterEqual(start, 0)
        self.assertEqual(echo_count(run.console[:start]), len(records))
        tool_tests.assert_same_bytes(self, run.console[start:], lines(console), "console")
        tool_tests.assert_same_bytes(self, run.file(), plot_file, "lc.txt")


class SeasonPlot(Case):
    def test_random_seasons_follow_the_rule_cell_by_cell(self):
        rng = random.Random(20170825)
        for trial in range(12):
            nights = rng.choice([1, 2, 9, 61, 200, 700])
            first = datetime.date(2015, 1, 1) + datetime.timedelta(days=rng.randrange(2000))
            records = random_records(rng, rng.randrange(1, 400), first, nights)
            rows, columns = rng.randrange(2, 80), rng.randrange(4, 80)
            with self.subTest(trial=trial, nights=nights, rows=rows, columns=columns):
                run = self.run_tool(["--log", "-S", "-y", str(rows), "-x", str(columns),
                                     "log.txt"], log_text(records))
                self.assertSeason(run, records, rows, columns)

    def test_the_four_word_reading(self):
        rng = random.Random(4)
        records = random_records(rng, 150, datetime.date(2017, 8, 25), 61, fainter=False)
        data = b"".join(b"VSTAR %s %.1f V\n" % (s.encode(), v) for s, v, _ in records)
        run = self.run_tool(["--season", "-y", "20", "-x", "40", "data.txt"], data, "data.txt")
        self.assertSeason(run, records, 20, 40)

    def test_a_season_across_a_year_end(self):
        records = [("201712202000", 11.0, False), ("201712243030", 11.5, True),
                   ("201712313300", 12.0, False), ("201801010000", 12.2, False),
                   ("201801010900", 12.4, False), ("201801122330", 13.0, False)]
        run = self.run_tool(["--log", "-S", "-y", "10", "-x", "40", "log.txt"],
                            log_text(records))
        self.assertSeason(run, records, 10, 40)
        # 201712313300 and 201801010900 are one moment: 2018-01-01 00:00 UT.
        self.assertEqual(julian_date("201712313300"), 2458119.5)
        self.assertIn(lines(b"/ JD max=2458132 min=2458107\n"), run.console)

    def test_one_night_alone(self):
        records = [("201708252010", 11.9, False), ("201708252130", 11.8, False),
                   ("201708260230", 12.7, False), ("201708260410", 12.1, True)]
        run = self.run_tool(["--log", "-S", "-y", "12", "-x", "78", "log.txt"],
                            log_text(records))
        self.assertSeason(run, records, 12, 78)
        # 21:00 JST is noon UT: the night spans two Julian days.
        self.assertIn(lines(b"jd=2457990-2457992\n"), run.console)
        self.assertIn(b"\r\n\r\njd=2457990-2457992 n=4\r\n", run.file())

    def test_the_shipped_two_month_log_at_40_and_78_columns(self):
        example = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                               "examples", "season.txt")
        with open(example, "rb") as f:
            text = f.read()
        records = []
        for line in text.splitlines():
            words = line.split()
            if words and not words[0].startswith(b"#"):
                value = words[2].decode()
                records.append((words[1].decode(), float(value.lstrip("<")),
                                value.startswith("<")))
        for columns in (40, 78):
            run = self.run_tool(["--log", "--season", "-y", "20", "-x", str(columns),
                                 "season.txt"], text, "season.txt")
            self.assertSeason(run, records, 20, columns)

    def test_a_stamp_that_is_not_a_date_is_named_and_left_out(self):
        data = (b"VSTAR 201708252010 11.8 V\n"
                b"VSTAR 201702290100 12.0 V\n"   # no 29 February in 2017
                b"VSTAR 201708262130 12.3 V\n"
                b"VSTAR 2017082621 12.5 V\n"     # short
                b"VSTAR 201708272100 12.1 V\n")
        run = self.run_tool(["-S", "-y", "10", "-x", "40", "data.txt"], data, "data.txt")
        records = [("201708252010", 11.8, False), ("201708262130", 12.3, False),
                   ("201708272100", 12.1, False)]
        console, plot_file = season_plot(records, 10, 40)
        self.assertEqual(run.status, 0)
        self.assertEqual(run.errors, lines(
            b"nightplot: data.txt: record 2: the time stamp '201702290100' is not a real date\n"
            b"nightplot: data.txt: record 4: the time stamp '2017082621' is not a real date\n"))
        self.assertEqual(echo_count(run.console), 5)  # every record is echoed
        self.assertTrue(run.console.endswith(lines(console)))
        self.assertEqual(run.file(), plot_file)

    def test_after_ten_stamps_the_rest_are_counted(self):
        data = b"VSTAR 201708252010 11.8 V\n" + b"VSTAR 201708322010 11.8 V\n" * 12
        run = self.run_tool(["-S", "data.txt"], data, "data.txt")
        self.assertEqual(run.status, 0)
        notes = run.errors.split(lines(b"\n"))
        self.assertEqual(len(notes), 12)
        self.assertEqual(notes[9], b"nightplot: data.txt: record 11: the time stamp "
                                   b"'201708322010' is not a real date")
        self.assertEqual(notes[10], b"nightplot: data.txt: 2 more records have no real date")
        self.assertIn(b"jd=2457990-2457991 n=1\r\n", run.file())

    def test_no_dated_record_is_no_record(self):
        self.put("lc.txt", EARLIER)
        run = self.run_tool(["-S", "data.txt"], b"VSTAR 201713012010 11.8 V\n", "data.txt")
        self.assertEqual((run.status, run.file()), (1, EARLIER))
        self.assertEqual(run.errors, lines(
            b"nightplot: data.txt: record 1: the time stamp '201713012010' is not a real date\n"
            b"nightplot: data.txt: no records\n"))


class DateRange(Case):
    # Nights of 25 to 28 August 2017; the edges of the night rule.
    LOG = [("201708251700", 11.0, False),  # 17:00 on the 25th: the night of the 24th
           ("201708252010", 11.5, False),
           ("201708260230", 11.7, False),  # the night of the 25th
           ("201708262100", 11.9, True),
           ("201708262630", 12.1, False),  # 02:30 on the 27th, the night of the 26th
           ("201708271800", 12.3, False),  # 18:00 ends the night of the 26th
           ("201708271801", 12.5, False),
           ("201708290300", 12.7, False)]  # the night of the 28th

    def kept(self, first, last):
        return [r for r in self.LOG if first <= night_of(r[0]) <= last]

    def test_the_nights_from_and_to_a_date_with_and_without_a_season(self):
        day = datetime.date
        ranges = [(["--from", "20170825"], day(2017, 8, 25), day(2099, 1, 1)),
                  (["--to", "20170826"], day(2000, 1, 1), day(2017, 8, 26)),
                  (["--from", "20170826", "--to", "20170826"], day(2017, 8, 26), day(2017, 8, 26)),
                  (["--from=20170825", "--to=20170827"], day(2017, 8, 25), day(2017, 8, 27))]
        for options, first, last in ranges:
            kept = self.kept(first, last)
            with self.subTest(options=options):
                self.assertTrue(0 < len(kept) < len(self.LOG))
                run = self.run_tool(["--log", "-S", "-y", "10", "-x", "40"] + options +
                                    ["log.txt"], log_text(self.LOG))
                self.assertSeason(run, kept, 10, 40)
                # The nights' plots are those of a log holding only those nights.
                ranged = self.run_tool(["--log", "-y", "10", "-x", "40"] + options +
                                       ["log.txt"], log_text(self.LOG))
                alone = self.run_tool(["--log", "-y", "10", "-x", "40", "kept.txt"],
                                      log_text(kept), "kept.txt")
                tool_tests.assert_same_items(self, (ranged.status, ranged.console, ranged.errors),
                                             (alone.status, alone.console, alone.errors),
                                             ("status", "console", "errors"))

    def test_the_four_word_reading_and_stamps_that_are_not_dates(self):
        data = (b"VSTAR 201708252010 11.8 V\n"
                b"VSTAR 2017082x2100 12.0 V\n"   # outside every range
                b"VSTAR 201708262130 12.3 V\n"
                b"VSTAR 201708270100 12.5 V\n"
                b"VSTAR 201708272100 12.1 V\n")
        run = self.run_tool(["--from", "20170826", "--to", "20170826", "data.txt"], data,
                            "data.txt")
        alone = self.run_tool(["kept.txt"], b"VSTAR 201708262130 12.3 V\n"
                                            b"VSTAR 201708270100 12.5 V\n", "kept.txt")
        self.assertEqual((run.status, run.console, run.errors), (0, alone.console, b""))
        unranged = self.run_tool(["data.txt"])
        self.assertEqual(echo_count(unranged.console), 5)

    def test_a_range_with_no_night_is_no_record(self):
        self.put("lc.txt", EARLIER)
        for season in ([], ["-S"]):
            run = self.run_tool(["--log"] + season + ["--from", "20170901", "log.txt"],
                                log_text(self.LOG))
            self.assertEqual((run.status, run.console, run.errors, run.file()),
                             (1, b"", lines(b"nightplot: log.txt: no records\n"), EARLIER))

    def test_a_date_that_is_not_a_day_is_a_usage_error(self):
        for option, word in [("--from", "20170229"), ("--to", "2017-8-26"), ("--from", "201708"),
                             ("--to", "20171301"), ("--from", ""), ("--to=", "")]:
            args = [option + word] if option.endswith("=") else [option, word]
            name = option.rstrip("=")
            with self.subTest(args=args):
                run = self.run_tool(args + ["log.txt"], log_text(self.LOG))
                self.assertEqual((run.status, run.console, run.file()), (2, b"", None))
                self.assertEqual(run.errors, lines(
                    b"nightplot: %s must be a date YYYYMMDD, not '%s'\n"
                    b"Try 'nightplot --help'.\n" % (name.encode(), word.encode())))
        run = self.run_tool(["log.txt", "--from"])
        self.assertEqual((run.status, run.errors), (2, lines(
            b"nightplot: a value is missing after '--from'\nTry 'nightplot --help'.\n")))


def main():
    global TOOL, WINDOWS
    TOOL, args, rest = tool_tests.tool_command_line()
    WINDOWS = args.windows
    tool_tests.run_tests(rest)


if __name__ == "__main__":
    main()
