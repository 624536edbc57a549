#!/usr/bin/env python3
"""End-to-end tests of the nightplot executable.

Each test runs the real program in a fresh folder with its answers on
standard input and compares exit status, console output and "lc.txt" byte for
byte.  Console line breaks are the platform's own: with --console-crlf every
expected "\\n" of the console is "\\r\\n"; "lc.txt" is CR LF everywhere.
"""

import argparse
import os
import pwd
import re
import shutil
import stat
import struct
import subprocess
import tempfile
import time
import unittest

import tool_tests

TOOL = []            # the command that runs the program (emulator first, if any)
CONSOLE_CRLF = False
WINDOWS = False      # the program is a Windows executable
HOLDER = None        # the Windows program that holds a file open (tests/windows)
RUN_TWICE = None     # the program that runs the tool twice in one process
EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")


def no_room():
    """The system's words for a full disk (Wine's, under Wine)."""
    return b"Disk full" if WINDOWS else b"No space left on device"


# A script's first lines that give a private mount namespace a Wine server
# of its own: the server folders under the Wine command's temporary folder,
# through which it would find the one outside, are hidden.
WINE_SERVER_OF_ITS_OWN = """
    "$WINE_RUN" --exec sh -c 'for d in "$TMPDIR"/wine-*; do
        [ -d "$d" ] && { mount -t tmpfs -o mode=700 wine-server "$d" || exit 99; }
    done' || exit 99
"""

UT_PROMPT = b"\nUT\x82\xc9\x95\xcf\x8a\xb7\x82\xb5\x82\xdc\x82\xb7\x82\xa9 (y/n) "
PROMPTS = [b"\ndata file name = ", UT_PROMPT, b"\ny axis =", b"x axis ="]
ALL_PROMPTS = b"".join(PROMPTS)
OLDER_PLOT = b"\r\n\r\ndate=101 n=1\r\nan older plot (JST)\r\n"

EXAMPLE = (b"STAR 201708252030 12.9 AB\n"
           b"STAR 201708252100 11.2 AB\n"
           b"STAR 201708260145 125 AB\n")
EXAMPLE_ECHO = b"  20.50  12.900 \n  21.00  11.200 \n  25.75  12.500 \n"
EXAMPLE_LINES = [
    "11 +                 ",
    "   |  *              ",
    "   +                 ",
    "   |                 ",
    "12 +                 ",
    "   |                 ",
    "   +            *    ",
    "   |                 ",
    "13 + *               ",
    "    +-+-+-+-+-+-+----",
    "   20212223242526    ",
]


def remove_folder(folder):
    """Removes a test's folder, also one whose write permission a test took away."""
    os.chmod(folder, 0o755)
    for root, dirs, _ in os.walk(folder):
        for d in dirs:
            os.chmod(os.path.join(root, d), 0o755)
    shutil.rmtree(folder)


class Run:
    def __init__(self, status, console, folder, errors=b""):
        self.status = status
        self.console = console
        self.folder = folder
        self.errors = errors

    def file(self, name="lc.txt"):
        path = os.path.join(self.folder, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()


def console_bytes(text):
    return text.replace(b"\n", b"\r\n") if CONSOLE_CRLF else text


class Case(tool_tests.Case):
    """A test with a fresh working folder."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="nightplot-")
        # A cleanup runs after a failed or skipped test too, unlike tearDown
        # after a setUp that skips.
        self.addCleanup(remove_folder, self.folder)

    def put(self, name, data):
        with open(os.path.join(self.folder, name), "wb") as f:
            f.write(data)

    def run_tool(self, answers, data=None, name="data.txt", timeout=300, user=None, args=(),
                 env=None):
        """Runs the program with `args` on its command line and `answers` on
        standard input; `user` runs it as that user when the tests run as root."""
        if data is not None:
            self.put(name, data)
        command = TOOL + list(args)
        if user is not None and os.geteuid() == 0:
            command = ["setpriv", "--reuid", user, "--regid", user, "--clear-groups"] + command
        done = subprocess.run(command, input=answers, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, cwd=self.folder, timeout=timeout, env=env)
        return Run(done.returncode, done.stdout, self.folder, done.stderr)

    def assertConsole(self, run, expected):
        self.assertEqual(run.console, console_bytes(expected))

    def keep_older_plot(self):
        """Puts an earlier plot file in place, for a run that must not touch it."""
        self.put("lc.txt", OLDER_PLOT)

    def assertFailed(self, run, console):
        """Status 1, the console as given, and the earlier plot file unchanged."""
        self.assertEqual(run.status, 1)
        self.assertConsole(run, console)
        self.assertEqual(run.file(), OLDER_PLOT)

    def assertPlots(self, run, echo, nights, ut=False):
        """Status 0 and both outputs as the echo lines and nights give them."""
        console, plot_file = expected_outputs(echo, nights, ut)
        self.assertEqual(run.status, 0)
        self.assertConsole(run, ALL_PROMPTS + console)
        self.assertEqual(run.file(), plot_file)


def night(key, records, value_top, value_bottom, hour_top, hour_bottom, lines):
    return (key, records, (value_top, value_bottom, hour_top, hour_bottom), lines)


def expected_outputs(echo, nights, ut):
    """The console output after the prompts, and the plot file."""
    console = echo
    plot_file = b""
    mark = " (UT)" if ut else " (JST)"
    for key, records, bounds, lines in nights:
        console += b"\nY max=%d min=%d / X max=%d min=%d\n\n" % bounds
        console += "".join(line + "\n" for line in lines).encode()
        console += b"%d " % key
        plot_file += b"\r\n\r\ndate=%d n=%d\r\n" % (key, records)
        plot_file += "".join(line + "\r\n" for line in lines[:-1]).encode()
        plot_file += (lines[-1] + mark + "\r\n").encode()
    return console, plot_file


def records(*rows):
    return "".join("S %s %s A\n" % row for row in rows).encode()


class WorkedExample(Case):
    def test_console_and_plot_file(self):
        run = self.run_tool(b"data.txt\nn\n10\n20\n", EXAMPLE)
        self.assertEqual(run.status, 0)
        self.assertConsole(run, ALL_PROMPTS + EXAMPLE_ECHO +
                           b"\nY max=13 min=11 / X max=26 min=20\n\n" +
                           "".join(line + "\n" for line in EXAMPLE_LINES).encode() +
                           b"825 ")
        self.assertEqual(run.file(), b"\r\n\r\ndate=825 n=3\r\n" +
                         "".join(line + "\r\n" for line in EXAMPLE_LINES[:-1]).encode() +
                         b"   20212223242526     (JST)\r\n")

    def test_universal_time_labels_and_mark(self):
        lines = EXAMPLE_LINES[:-1] + ["   11121314151617    "]
        for answer in (b"y", b"yes", b"y-whatever"):
            run = self.run_tool(b"data.txt " + answer + b" 10 20", EXAMPLE)
            self.assertPlots(run, EXAMPLE_ECHO, [night(825, 3, 13, 11, 26, 20, lines)], ut=True)

    def test_only_a_lower_case_y_means_yes(self):
        for answer in (b"Y", b"n", b"no", b"\x82\xcd\x82\xa2"):
            run = self.run_tool(b"data.txt " + answer + b" 10 20", EXAMPLE)
            self.assertPlots(run, EXAMPLE_ECHO, [night(825, 3, 13, 11, 26, 20, EXAMPLE_LINES)])

    def test_answers_with_cr_lf_line_ends(self):
        run = self.run_tool(b"data.txt\r\nn\r\n10\r\n20\r\n", EXAMPLE)
        self.assertPlots(run, EXAMPLE_ECHO, [night(825, 3, 13, 11, 26, 20, EXAMPLE_LINES)])

    def test_every_run_replaces_the_plot_file(self):
        self.put("lc.txt", b"an older plot\r\n" * 100)
        run = self.run_tool(b"data.txt n 10 20", EXAMPLE)
        self.assertPlots(run, EXAMPLE_ECHO, [night(825, 3, 13, 11, 26, 20, EXAMPLE_LINES)])


class ShippedExample(Case):
    def test_console_and_plot_file_are_the_checked_in_ones(self):
        examples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
        def example(name):
            with open(os.path.join(examples, name), "rb") as f:
                return f.read()
        run = self.run_tool(b"night.txt\nn\n16\n40\n", example("night.txt"), name="night.txt")
        self.assertEqual(run.status, 0)
        self.assertConsole(run, example("night.expected-console"))
        self.assertEqual(run.file(), example("night.expected-lc.txt"))


class Nights(Case):
    TWO = records(("201708252100", "12.0"), ("201708262200", "11.5"))
    TWO_ECHO = b"  21.00  12.000 \n  22.00  11.500 \n"
    NIGHT_825 = night(825, 1, 13, 12, 22, 21,
                      ["12 +*    ", "   |     ", "13 +     ", "    +---+", "   21  22"])
    NIGHT_826 = night(826, 1, 12, 11, 23, 22,
                      ["11 +     ", "   |*    ", "12 +     ", "    +---+", "   22  23"])

    def test_two_nights_follow_each_other(self):
        run = self.run_tool(b"data.txt n 4 8", self.TWO)
        self.assertPlots(run, self.TWO_ECHO, [self.NIGHT_825, self.NIGHT_826])

    def test_a_key_that_comes_back_is_a_new_night(self):
        data = self.TWO + records(("201708252100", "12.0"))
        run = self.run_tool(b"data.txt n 4 8", data)
        self.assertPlots(run, self.TWO_ECHO + b"  21.00  12.000 \n",
                         [self.NIGHT_825, self.NIGHT_826, self.NIGHT_825])

    def test_key_zero_is_a_night_like_any_other(self):
        # Month 00, day 00 in the evening: night key 0, shown as date 0.
        zero = night(0, 1, 13, 12, 22, 21, self.NIGHT_825[3])
        for data, echo, nights in [
            (records(("201708252100", "12.0"), ("201700002100", "12.0"), ("201708262200", "11.5")),
             b"  21.00  12.000 \n" * 2 + b"  22.00  11.500 \n",
             [self.NIGHT_825, zero, self.NIGHT_826]),
            (records(("201700002100", "12.0"), ("201708262200", "11.5")),
             b"  21.00  12.000 \n  22.00  11.500 \n", [zero, self.NIGHT_826]),
            (records(("201700002100", "12.0")), b"  21.00  12.000 \n", [zero]),
        ]:
            run = self.run_tool(b"data.txt n 4 8", data)
            self.assertPlots(run, echo, nights)

    def test_the_night_of_a_month_end_stays_one_night(self):
        data = records(("201708312200", "12.0"), ("201709010100", "12.0"))
        run = self.run_tool(b"data.txt n 4 8", data)
        lines = ["12 +*  * ", "   |     ", "13 +     ", "    +++++", "   222226"]
        self.assertPlots(run, b"  22.00  12.000 \n  25.00  12.000 \n",
                         [night(831, 2, 13, 12, 26, 22, lines)])

    def test_no_records_leave_the_earlier_plot_file(self):
        self.keep_older_plot()
        for data in (b"", b" \r\n\t\n", b"\x1aS 201708252100 12 A\n"):
            run = self.run_tool(b"data.txt n 10 20", data)
            self.assertFailed(run, ALL_PROMPTS)
            self.assertEqual(run.errors.replace(b"\r\n", b"\n"),
                             b"nightplot: data.txt: no records\n")


class Raster(Case):
    def test_smallest_plot_stacks_every_label(self):
        run = self.run_tool(b"data.txt n 2 4", EXAMPLE)
        self.assertPlots(run, EXAMPLE_ECHO,
                         [night(825, 3, 13, 11, 26, 20, ["11 +*", "    +", "   26"])])

    def test_row_scale_three_has_no_half_step_ticks(self):
        run = self.run_tool(b"data.txt n 8 20", EXAMPLE)
        lines = ["11 +                 ",
                 "   |  *              ",
                 "   |                 ",
                 "12 +                 ",
                 "   |            *    ",
                 "   |                 ",
                 "13 + *               ",
                 "    +-+-+-+-+-+-+----",
                 "   20212223242526    "]
        self.assertPlots(run, EXAMPLE_ECHO, [night(825, 3, 13, 11, 26, 20, lines)])

    def test_column_scales_one_and_zero(self):
        run = self.run_tool(b"data.txt n 2 10", EXAMPLE)
        self.assertPlots(run, EXAMPLE_ECHO, [night(825, 3, 13, 11, 26, 20, [
            "11 + *    *", "    +++++++", "   22222226"])])
        run = self.run_tool(b"data.txt n 2 9", EXAMPLE)
        self.assertPlots(run, EXAMPLE_ECHO, [night(825, 3, 13, 11, 26, 20, [
            "11 +*     ", "    +-----", "   26     "])])

    def test_a_negative_night_with_a_zero_value_span(self):
        # ".-" is -0.3: value top trunc(0.7) and value bottom trunc(-0.3) are both 0.
        run = self.run_tool(b"data.txt y 4 8", records(("201708252100", ".-")))
        self.assertPlots(run, b"  21.00  -0.300 \n", [night(825, 1, 0, 0, 22, 21, [
            "   |     ", "   |*    ", "00 +     ", "    +---+", "   12  13"])], ut=True)


class Reading(Case):
    def test_echo_rounds_exact_ties_to_even(self):
        # 12.0625, 3.0625 and 12.1875 are exact binary numbers halfway between
        # two echoes: the even last digit wins on every platform.
        data = records(("201708252130", "12.0625"), ("201708252130", "3.0625"),
                       ("201708252130", "12.1875"))
        run = self.run_tool(b"data.txt n 10 20", data)
        self.assertEqual(run.status, 0)
        self.assertTrue(run.console.startswith(console_bytes(
            ALL_PROMPTS + b"  21.50  12.062 \n  21.50   3.062 \n  21.50  12.188 \n")))

    def test_cr_lf_and_ctrl_z_read_like_plain_lines(self):
        expected = self.run_tool(b"data.txt n 10 20", EXAMPLE)
        for data in (EXAMPLE.replace(b"\n", b"\r\n"),
                     EXAMPLE + b"\x1aSTAR 201708252200 10 AB\n",
                     EXAMPLE.replace(b"201708260145", b"2017082\r60145")):
            run = self.run_tool(b"data.txt n 10 20", data)
            self.assertEqual(run.status, 0)
            self.assertEqual(run.console, expected.console)
            self.assertEqual(run.file(), expected.file())

    def test_a_partial_last_record_reuses_the_previous_fields(self):
        # The last record ends after its stamp: its value is still 12.9's.
        data = b"STAR 201708252030 12.9 AB\nSTAR 201708252100"
        run = self.run_tool(b"data.txt n 4 8", data)
        self.assertEqual(run.status, 0)
        self.assertConsole(run, ALL_PROMPTS + b"  20.50  12.900 \n  21.00  12.900 \n" +
                           b"\nY max=13 min=12 / X max=22 min=20\n\n"
                           b"12 +     \n   |     \n13 + **  \n    +-+-+\n   202122\n825 ")

    def test_at_most_4999_records(self):
        record = b"S 201708252130 12 A\n"
        run = self.run_tool(b"data.txt n 10 20", record * 4999)
        self.assertEqual(run.status, 0)
        self.assertTrue(run.file().startswith(b"\r\n\r\ndate=825 n=4999\r\n"))

        self.keep_older_plot()
        run = self.run_tool(b"data.txt n 10 20", record * 4999 + b"S")
        self.assertFailed(run, ALL_PROMPTS + b"  21.50  12.000 \n" * 4999 +
                          b"Too many records: at most 4999 can be read.\n")
        self.assertEqual(run.errors.replace(b"\r\n", b"\n"),
                         b"nightplot: data.txt: Too many records: at most 4999 can be read.\n")


class DataSafety(Case):
    def test_the_plot_file_is_never_read_as_data(self):
        # The plot file by its own name, another spelling, a hard link and a
        # symbolic link: the run stops before any echo and the data stay.
        self.put("lc.txt", EXAMPLE)
        os.link(os.path.join(self.folder, "lc.txt"), os.path.join(self.folder, "hard.txt"))
        os.symlink("lc.txt", os.path.join(self.folder, "soft.txt"))
        for name in (b"lc.txt", b"./lc.txt", b"hard.txt", b"soft.txt"):
            with self.subTest(name=name):
                run = self.run_tool(name + b" n 10 20")
                self.assertEqual(run.status, 1)
                self.assertConsole(run, ALL_PROMPTS + b"data file is the plot file lc.txt.\n")
                self.assertEqual(run.file(), EXAMPLE)

    def test_a_copy_of_the_plot_file_is_data_like_any_other(self):
        self.put("lc.txt", EXAMPLE)
        run = self.run_tool(b"data.txt n 10 20", EXAMPLE)
        self.assertPlots(run, EXAMPLE_ECHO, [night(825, 3, 13, 11, 26, 20, EXAMPLE_LINES)])


class Dialogue(Case):
    def test_a_missing_data_file_leaves_the_plot_file_alone(self):
        self.keep_older_plot()
        run = self.run_tool(b"nothing.txt n 10 20")
        self.assertFailed(run, ALL_PROMPTS + b"Cannot open input file. 0\n")

    def test_a_folder_as_the_data_file_is_named_so(self):
        # Windows denies the opening of a folder; the reason says what it is.
        self.keep_older_plot()
        os.mkdir(os.path.join(self.folder, "folder"))
        run = self.run_tool(b"folder n 10 20", env=dict(os.environ, LC_ALL="C"))
        self.assertFailed(run, ALL_PROMPTS + b"Cannot open input file. 0\n")
        reason = b"Is a folder" if WINDOWS else b"Is a directory"
        self.assertEqual(run.errors.replace(b"\r\n", b"\n"),
                         b"nightplot: folder: " + reason + b"\n")

    def test_the_name_ends_at_the_first_blank(self):
        # "data .txt": the name is "data" and ".txt" answers the UT question.
        run = self.run_tool(b"data .txt 10 20", EXAMPLE, name="data")
        self.assertPlots(run, EXAMPLE_ECHO, [night(825, 3, 13, 11, 26, 20, EXAMPLE_LINES)])

    def test_answers_that_end_early(self):
        self.keep_older_plot()
        for answers, prompts in [(b"", 1), (b" \n", 1), (b"data.txt", 2),
                                 (b"data.txt y\n", 3), (b"data.txt y 10", 4)]:
            with self.subTest(answers=answers):
                run = self.run_tool(answers, EXAMPLE)
                self.assertFailed(run, b"".join(PROMPTS[:prompts]) + b"Missing answer.\n")
                self.assertEqual(run.errors.replace(b"\r\n", b"\n"),
                                 b"nightplot: Missing answer.\n")

    def test_data_file_names_up_to_4095_bytes(self):
        run = self.run_tool(b"d" * 4096 + b" n 10 20")
        self.assertEqual(run.status, 1)
        self.assertConsole(run, PROMPTS[0] + b"data file name is too long.\n")
        run = self.run_tool(b"d" * 4095 + b" n 10 20")
        self.assertEqual(run.status, 1)
        self.assertConsole(run, ALL_PROMPTS + b"Cannot open input file. 0\n")

    def test_axis_answers_are_checked_when_given(self):
        rows_message = b"y axis must be an integer from 2 to 79.\n"
        columns_message = b"x axis must be an integer from 4 to 79.\n"
        self.keep_older_plot()
        for bad in (b"1", b"80", b"-0", b"-2", b"+", b"-", b"abc", b"10x", b"1e1", b"0x10",
                    b"99999999999999999999", b"\xef\xbc\x91\xef\xbc\x90", b"1" * 10000):
            with self.subTest(answer=bad[:20]):
                run = self.run_tool(b"data.txt n " + bad + b" 20", EXAMPLE)
                self.assertFailed(run, b"".join(PROMPTS[:3]) + rows_message)
                run = self.run_tool(b"data.txt n 10 " + bad.replace(b"80", b"3"), EXAMPLE)
                self.assertFailed(run, ALL_PROMPTS + columns_message)

    def test_axis_answers_may_carry_a_sign_and_leading_zeros(self):
        for rows, columns in ((b"+010", b"020"), (b"0010", b"+20")):
            run = self.run_tool(b"data.txt n " + rows + b" " + columns, EXAMPLE)
            self.assertPlots(run, EXAMPLE_ECHO, [night(825, 3, 13, 11, 26, 20, EXAMPLE_LINES)])
        for rows, columns in ((b"2", b"4"), (b"79", b"79")):
            run = self.run_tool(b"data.txt n " + rows + b" " + columns, EXAMPLE)
            self.assertEqual(run.status, 0, rows + b" " + columns)


SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        return re.search(r"project\(nightplot VERSION ([0-9.]+)", f.read()).group(1)


class CommandLine(Case):
    """With a data file on the command line: no questions, the same output."""

    NIGHTS = EXAMPLE + records(("201708262200", "11.5"), ("201708270130", "12.25"))

    def dialogue_output(self, answers, plot_name="lc.txt"):
        """Console (prompts taken off) and plot file of the dialogue's run."""
        run = self.run_tool(answers, self.NIGHTS)
        self.assertEqual(run.status, 0, (run.errors, run.console[-300:]))
        self.assertTrue(run.console.startswith(console_bytes(ALL_PROMPTS)))
        plot = run.file()
        os.remove(os.path.join(self.folder, "lc.txt"))
        return run.console[len(console_bytes(ALL_PROMPTS)):], plot

    def test_options_give_the_dialogues_output_without_its_prompts(self):
        cases = [
            ([], b"data.txt n 20 78"),
            (["-u"], b"data.txt y 20 78"),
            (["--ut"], b"data.txt y 20 78"),
            (["-y", "10"], b"data.txt n 10 78"),
            (["--y-axis", "2"], b"data.txt n 2 78"),
            (["--y-axis=+079"], b"data.txt n 79 78"),
            (["-x", "20"], b"data.txt n 20 20"),
            (["--x-axis", "4"], b"data.txt n 20 4"),
            (["--x-axis=79", "-uy16"], b"data.txt y 16 79"),
            (["-y", "10", "-y", "12"], b"data.txt n 12 78"),
        ]
        for options, answers in cases:
            with self.subTest(options=options):
                console, plot = self.dialogue_output(answers)
                for args in (options + ["data.txt"], ["data.txt"] + options):
                    run = self.run_tool(b"", args=args)
                    self.assertEqual((run.status, run.console, run.errors), (0, console, b""))
                    self.assertEqual(run.file(), plot)

    def test_data_from_standard_input(self):
        console, plot = self.dialogue_output(b"data.txt n 10 20")
        run = self.run_tool(self.NIGHTS, args=["-y", "10", "-x", "20", "-"])
        self.assertEqual((run.status, run.console), (0, console))
        self.assertEqual(run.file(), plot)

    def test_output_names_the_plot_file(self):
        console, plot = self.dialogue_output(b"data.txt n 20 78")
        for args, name in ((["-o", "night.plot"], "night.plot"),
                           (["--output=sub/night.plot"], "sub/night.plot"),
                           (["--output", "lc.txt"], "lc.txt")):
            with self.subTest(args=args):
                os.makedirs(os.path.join(self.folder, "sub"), exist_ok=True)
                run = self.run_tool(b"", args=args + ["data.txt"])
                self.assertEqual((run.status, run.console), (0, console))
                self.assertEqual(run.file(name), plot)
                if name != "lc.txt":
                    self.assertIsNone(run.file())

    def run_with_input_from(self, args, name):
        """Runs the program with the file `name` as its standard input.  On
        Windows the console's shell opens it, as a Windows user's would: a
        redirection that Wine makes from outside gives a handle without the
        file's identity."""
        if not WINDOWS:
            with open(os.path.join(self.folder, name), "rb") as data:
                return subprocess.run(TOOL + args, stdin=data, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, cwd=self.folder, timeout=60)
        program = "Z:" + TOOL[-1].replace("/", "\\")
        line = " ".join([program] + args) + " < " + name  # no blanks to quote
        return subprocess.run(TOOL[:-1] + ["cmd", "/c", line], stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=self.folder,
                              timeout=60)

    def test_failures_after_the_options_are_reported_as_the_dialogue_does(self):
        self.put("data.txt", EXAMPLE)
        self.keep_older_plot()
        # A file that fails also has its reason on the error stream.
        for args, message, errors in [
            (["missing.txt"], b"Cannot open input file. 0\n", b"nightplot: missing.txt: "),
            (["d" * 4096], b"data file name is too long.\n",
             b"nightplot: data file name is too long."),
            (["-o", "data.txt", "data.txt"], b"data file is the plot file data.txt.\n",
             b"nightplot: data.txt: the data file is the plot file"),
            (["--output=./data.txt", "-"], b"data file is the plot file ./data.txt.\n",
             b"nightplot: ./data.txt: the data file is the plot file"),
        ]:
            with self.subTest(args=[a[:20] for a in args]):
                done = self.run_with_input_from(args, "data.txt")
                self.assertEqual((done.returncode, done.stdout),
                                 (1, console_bytes(message)))
                self.assertRegex(done.stderr.replace(b"\r\n", b"\n"),
                                 b"\\A" + re.escape(errors) + b".*\n\\Z")
                self.assertEqual(Run(1, b"", self.folder).file(), OLDER_PLOT)
                self.assertEqual(Run(1, b"", self.folder).file("data.txt"), EXAMPLE)
        run = self.run_tool(b"", EXAMPLE, args=["-o", "no/such/folder/plot.txt", "data.txt"])
        self.assertEqual(run.status, 1)
        self.assertConsole(run, EXAMPLE_ECHO + b"Cannot open output file no/such/folder/plot.txt.\n")

    def test_usage_errors(self):
        self.keep_older_plot()
        self.put("data.txt", EXAMPLE)
        for args, problem in [
            (["--foo", "data.txt"], b"unknown option '--foo'"),
            (["-z", "data.txt"], b"unknown option '-z'"),
            (["-uz", "data.txt"], b"unknown option '-z'"),
            (["--ut=yes", "data.txt"], b"unknown option '--ut=yes'"),
            (["data.txt", "-y"], b"a value is missing after '-y'"),
            (["data.txt", "--x-axis"], b"a value is missing after '--x-axis'"),
            (["data.txt", "-o"], b"a value is missing after '-o'"),
            (["-o", "", "data.txt"], b"no plot file named after '-o'"),
            (["--output=", "data.txt"], b"no plot file named after '--output='"),
            (["--output", "", "data.txt"], b"no plot file named after '--output'"),
            (["-y", "1", "data.txt"], b"the y axis must be an integer from 2 to 79, not '1'"),
            (["--y-axis=80", "data.txt"], b"the y axis must be an integer from 2 to 79, not '80'"),
            (["-y", "1e1", "data.txt"], b"the y axis must be an integer from 2 to 79, not '1e1'"),
            (["-x", "3", "data.txt"], b"the x axis must be an integer from 4 to 79, not '3'"),
            (["-x", "", "data.txt"], b"the x axis must be an integer from 4 to 79, not ''"),
            (["-u"], b"no data file given"),
            (["--", ], b"no data file given"),
            (["data.txt", "other.txt"], b"more than one data file given: 'other.txt'"),
            # A word is shown as a name is: a terminal obeys none of it.
            (["data.txt", "b\x1b[2J"], b"more than one data file given: 'b\\033[2J'"),
            (["--from", "\x1b[31mX", "data.txt"],
             b"--from must be a date YYYYMMDD, not '\\033[31mX'"),
            (["--\x1b[2Jx", "data.txt"], b"unknown option '--\\033[2Jx'"),
        ]:
            with self.subTest(args=args):
                run = self.run_tool(b"", args=args)
                self.assertEqual((run.status, run.console), (2, b""))
                self.assertEqual(run.errors, console_bytes(
                    b"nightplot: " + problem + b"\nTry 'nightplot --help'.\n"))
                self.assertEqual(run.file(), OLDER_PLOT)

    def test_help_and_version(self):
        for args in (["-h"], ["--help"], ["data.txt", "--help"]):
            run = self.run_tool(b"", args=args)
            self.assertEqual((run.status, run.errors), (0, b""))
            self.assertTrue(run.console.startswith(console_bytes(
                b"Usage: nightplot [-u] [-l] [-s NAME] [--observer CODE] [-S] [--from YYYYMMDD]\n"
                b"                 [--to YYYYMMDD] [-y N] [-x N] [-o FILE] DATA_FILE\n")))
            for option in (b"--ut", b"--log", b"--star NAME", b"--observer CODE",
                           b"--season", b"--from YYYYMMDD", b"--to YYYYMMDD",
                           b"--y-axis N", b"--x-axis N", b"--output FILE",
                           b"(default 20)", b"(default 78)", b"(default lc.txt)", b"Exit status"):
                self.assertIn(option, run.console)
            self.assertIsNone(run.file())
        for args in (["-V"], ["--version"]):
            run = self.run_tool(b"", args=args)
            self.assertEqual((run.status, run.errors), (0, b""))
            self.assertConsole(run, b"nightplot %s\n" % project_version().encode())

    def test_japanese_file_names(self):
        # On Windows the names reach the program in UTF-16 and open by it.
        environment = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.put("観測.txt", EXAMPLE)
        run = self.run_tool(b"", args=["-y", "10", "-x", "20", "-o", "光度.txt", "観測.txt"],
                            env=environment)
        self.assertEqual(run.status, 0)
        self.assertConsole(run, EXAMPLE_ECHO + b"\nY max=13 min=11 / X max=26 min=20\n\n" +
                           "".join(line + "\n" for line in EXAMPLE_LINES).encode() + b"825 ")
        self.assertTrue(run.file("光度.txt").startswith(b"\r\n\r\ndate=825 n=3\r\n"))

    def test_names_in_messages_are_in_the_streams_encoding(self):
        # A pipe gets the prompt in the ANSI code page (932 in a Japanese
        # locale): on Windows a name in a message goes the same way.
        environment = dict(os.environ, LANG="ja_JP.UTF-8", LC_ALL="ja_JP.UTF-8")
        self.put("観測.txt", EXAMPLE)
        run = self.run_tool(b"", args=["-o", "観測.txt", "観測.txt"], env=environment)
        name = "観測.txt".encode("cp932" if WINDOWS else "utf-8")
        self.assertEqual((run.status, run.console),
                         (1, console_bytes(b"data file is the plot file %s.\n" % name)))

    def test_the_reason_is_in_the_users_language(self):
        if WINDOWS:
            self.skipTest("Windows gives its reasons in the user's language itself")
        if not os.path.exists("/usr/share/locale/ja/LC_MESSAGES/libc.mo"):
            self.skipTest("no Japanese system messages here (Debian's libc-l10n)")
        self.put("data.txt", EXAMPLE)
        english = self.run_tool(b"", args=["-y", "10", "-x", "20", "missing.txt"],
                                env=dict(os.environ, LC_ALL="C"))
        for locale, encoding in (("ja_JP.UTF-8", "utf-8"), ("ja_JP.SJIS", "shift_jis")):
            with self.subTest(locale=locale):
                environment = dict(os.environ, LC_ALL=locale)
                run = self.run_tool(b"", args=["-y", "10", "-x", "20", "missing.txt"],
                                    env=environment)
                self.assertEqual((run.status, run.console), (1, english.console))
                self.assertEqual(run.errors, ("nightplot: missing.txt: そのようなファイルや"
                                              "ディレクトリはありません\n").encode(encoding))
                # The numbers of the echo and the plots stay as they are.
                plotted = self.run_tool(b"", args=["-y", "10", "-x", "20", "data.txt"],
                                        env=environment)
                self.assertEqual((plotted.status, plotted.errors), (0, b""))
                self.assertConsole(plotted, EXAMPLE_ECHO + expected_outputs(
                    b"", [night(825, 3, 13, 11, 26, 20, EXAMPLE_LINES)], False)[0])

    def test_names_with_control_bytes_are_shown_escaped(self):
        # A terminal would obey the escape sequence of such a name.
        self.keep_older_plot()
        self.put("data.txt", EXAMPLE)
        for answers, args, console, errors in [
            (b"", ["bad\x1b[2Jname.txt"], b"Cannot open input file. 0\n",
             b"nightplot: bad\\033[2Jname.txt: "),
            (b"tab\x07bell.txt n 10 20", [], ALL_PROMPTS + b"Cannot open input file. 0\n",
             b"nightplot: tab\\007bell.txt: "),
            (b"", ["-o", "out\x7f\x01/lc.txt", "data.txt"],
             EXAMPLE_ECHO + b"Cannot open output file out\\177\\001/lc.txt.\n",
             b"nightplot: out\\177\\001/lc.txt: "),
        ]:
            with self.subTest(args=args, answers=answers):
                run = self.run_tool(answers, args=["-y", "10", "-x", "20"] + args if args else [])
                self.assertEqual(run.status, 1)
                self.assertConsole(run, console)
                self.assertTrue(run.errors.replace(b"\r\n", b"\n").startswith(errors))
                self.assertNotIn(b"\x1b", run.errors)
                self.assertEqual(run.file(), OLDER_PLOT)


def float32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


class Faults(Case):
    """Files and inputs that fail in every way the system can make them."""

    def setUp(self):
        super().setUp()
        if WINDOWS:
            self.skipTest("needs POSIX file system features")

    def test_plot_file_that_is_a_directory(self):
        os.mkdir(os.path.join(self.folder, "lc.txt"))
        run = self.run_tool(b"data.txt n 10 20", EXAMPLE)
        self.assertEqual(run.status, 1)
        self.assertConsole(run, ALL_PROMPTS + EXAMPLE_ECHO + b"Cannot open output file lc.txt.\n")
        self.assertTrue(os.path.isdir(os.path.join(self.folder, "lc.txt")))

    def test_folder_without_write_permission(self):
        self.put("data.txt", EXAMPLE)
        os.chmod(self.folder, 0o555)
        run = self.run_tool(b"data.txt n 10 20", user="65534")
        self.assertEqual(run.status, 1)
        self.assertConsole(run, ALL_PROMPTS + EXAMPLE_ECHO + b"Cannot open output file lc.txt.\n")
        self.assertIsNone(run.file())

    def test_plot_file_on_a_full_device(self):
        os.symlink("/dev/full", os.path.join(self.folder, "lc.txt"))
        run = self.run_tool(b"data.txt n 10 20", EXAMPLE)
        self.assertEqual(run.status, 1)
        expected, _ = expected_outputs(EXAMPLE_ECHO, [night(825, 3, 13, 11, 26, 20, EXAMPLE_LINES)],
                                       False)
        self.assertConsole(run, ALL_PROMPTS + expected + b"file close error. -1\n")

    def test_console_on_a_full_device(self):
        self.put("data.txt", EXAMPLE)
        with open("/dev/full", "wb") as full:
            done = subprocess.run(TOOL, input=b"data.txt n 10 20", stdout=full,
                                  stderr=subprocess.PIPE, cwd=self.folder, timeout=60)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr,
                         b"nightplot: the console output failed: No space left on device\n")

    def test_data_file_that_is_a_directory_or_unreadable(self):
        self.keep_older_plot()
        os.mkdir(os.path.join(self.folder, "folder"))
        run = self.run_tool(b"folder n 10 20")
        self.assertFailed(run, ALL_PROMPTS + b"Cannot open input file. 0\n")
        self.put("locked.txt", EXAMPLE)
        os.chmod(os.path.join(self.folder, "locked.txt"), 0)
        os.chmod(self.folder, 0o777)
        run = self.run_tool(b"locked.txt n 10 20", user="65534")
        self.assertFailed(run, ALL_PROMPTS + b"Cannot open input file. 0\n")

    def test_a_data_file_that_fails_while_read(self):
        # Reading a process's memory at offset 0 fails with EIO.
        self.keep_older_plot()
        run = self.run_tool(b"/proc/self/mem n 10 20")
        self.assertFailed(run, ALL_PROMPTS + b"Cannot read input file.\n")

    def test_a_name_with_a_nul_byte_names_no_file(self):
        self.put("data", EXAMPLE)
        run = self.run_tool(b"data\0.txt n 10 20")
        self.assertEqual(run.status, 1)
        self.assertConsole(run, ALL_PROMPTS + b"Cannot open input file. 0\n")


def many_nights(count):
    """`count` one-record nights: about 6.6 KB of plot file a night at 79 x 79."""
    return "".join("S 2017%02d%02d2100 12.%d A\n" % (1 + i // 28 % 12, 1 + i % 28, i % 10)
                   for i in range(count)).encode()


def write_setting(path, value):
    with open(path, "w") as f:
        f.write(value)


def posix_only(reason):
    """Marks a test that needs POSIX, with the reason it skips elsewhere."""
    def mark(test):
        test.posix_only = reason
        return test
    return mark


class PlotFileFate(Case):
    """Whatever happens during a run, lc.txt is the earlier file or the
    complete new one, and no temporary file is left beside it."""

    ARGS = ["-y", "79", "-x", "79", "data.txt"]

    def setUp(self):
        # A test that cannot run on Windows skips before the runs it would
        # not use.
        reason = getattr(getattr(self, self._testMethodName), "posix_only", None)
        if WINDOWS and reason:
            self.skipTest(reason)
        super().setUp()
        self.put("data.txt", many_nights(300))
        complete = self.run_tool(b"", args=self.ARGS)
        self.assertEqual(complete.status, 0)
        self.console, self.complete = complete.console, complete.file()
        self.assertGreater(len(self.console), 1 << 20)  # far more than a pipe holds
        # The earlier plot file is longer than the new plots, so that a file
        # written over and not cut where they end is seen.
        self.earlier = OLDER_PLOT * (len(self.complete) // len(OLDER_PLOT) + 1000)
        self.keep_older_plot()

    def keep_older_plot(self):
        self.put("lc.txt", self.earlier)

    def keep_short_older_plot(self):
        """The earlier plot file of 41 bytes, for a file system of 64 KiB."""
        self.put("lc.txt", OLDER_PLOT)

    def temporary_files(self, folder=None):
        return [name for name in os.listdir(folder or self.folder)
                if re.fullmatch(r"nightplot-.*\.tmp", name)]

    def assertNothingLeft(self, folder=None):
        self.assertEqual(self.temporary_files(folder), [])

    def wait_until_drawing(self, child):
        """Returns once the run `child` holds the file its new plots go to:
        one that no other program sees (a memory file or an unnamed one) or
        a temporary file beside the plot file."""
        folder = "/proc/%d/fd" % child.pid
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            try:
                targets = [os.readlink(os.path.join(folder, fd)) for fd in os.listdir(folder)]
            except OSError:
                targets = []
            if any("memfd:nightplot" in t or t.endswith(" (deleted)") or "nightplot-" in t
                   for t in targets):
                return
            time.sleep(0.01)
        self.fail("the run never opened a file for its plots")

    def assertOneErrorLine(self, errors, text):
        self.assertRegex(errors, b"\\Anightplot: " + re.escape(text) + b"[^\\n]*\n\\Z")

    def shell(self, script, *args, timeout=120):
        """`script` run by sh in the test's folder with $1... as `args`."""
        return subprocess.run(["sh", "-c", script, "sh"] + list(args), cwd=self.folder,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)

    def test_a_reader_that_stops_early(self):
        child = subprocess.Popen(TOOL + self.ARGS, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, cwd=self.folder)
        child.stdout.read(100)
        child.stdout.close()  # as `| head -c 100` does
        errors = child.stderr.read()
        child.stderr.close()
        self.assertEqual(child.wait(timeout=120), 1)
        self.assertOneErrorLine(errors, b"the console output failed: ")
        self.assertEqual(Run(1, b"", self.folder).file(), self.complete)
        self.assertNothingLeft()

    @posix_only("a POSIX device")
    def test_a_full_console_device(self):
        with open("/dev/full", "wb") as full:
            done = subprocess.run(TOOL + self.ARGS, stdout=full, stderr=subprocess.PIPE,
                                  cwd=self.folder, timeout=120)
        self.assertEqual(done.returncode, 1)
        self.assertOneErrorLine(done.stderr, b"the console output failed: No space left on device")
        self.assertEqual(Run(1, b"", self.folder).file(), self.complete)
        self.assertNothingLeft()

    def test_a_full_file_system(self):
        self.keep_short_older_plot()
        # A 64 KiB file system holding the earlier plot file; what the run
        # leaves there is copied out before the namespace ends.
        read = self.private_mounts("""
            mkdir small && mount -t tmpfs -o size=64k nightplot-test small || exit 99
            cp lc.txt data.txt small/ && cd small || exit 99
            "$@" >/dev/null 2>../errors; echo $? >../status
            ls -A >../left; cp lc.txt ../after.txt
        """, *TOOL, *self.ARGS)
        self.assertEqual(read("status"), b"1\n")
        self.assertOneErrorLine(read("errors"), b"lc.txt: " + no_room() +
                                b" (the new plots did not fit beside the earlier ones)")
        self.assertEqual(read("after.txt"), OLDER_PLOT)
        self.assertEqual(read("left").split(), [b"data.txt", b"lc.txt"])

    def test_a_file_size_limit(self):
        # Windows has no SIGXFSZ, but Wine, a POSIX program, would die of it:
        # there the shell ignores it, and the limit is a failed write.
        script = 'ulimit -f 8 && exec "$@" >/dev/null'
        done = self.shell(("trap '' XFSZ; " if WINDOWS else "") + script, *TOOL, *self.ARGS)
        self.assertEqual(done.returncode, 1)
        self.assertOneErrorLine(done.stderr, b"lc.txt: ")
        self.assertEqual(Run(1, b"", self.folder).file(), self.earlier)
        self.assertNothingLeft()

    @posix_only("POSIX signals")
    def test_signals_while_the_plot_file_is_written(self):
        import signal
        ending = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1,
                  signal.SIGUSR2, signal.SIGALRM, signal.SIGVTALRM, signal.SIGPROF,
                  signal.SIGXCPU, signal.SIGPWR, signal.SIGRTMIN + 3, signal.SIGRTMAX)
        # The plot file renamed into place, and one written over, hard-linked.
        for linked in (False, True):
            if linked:
                os.link(os.path.join(self.folder, "lc.txt"), os.path.join(self.folder, "link.txt"))
            for number in ending:
                with self.subTest(signal=number, linked=linked):
                    # A reader that reads nothing: the run waits on the
                    # console while it draws.
                    child = subprocess.Popen(TOOL + self.ARGS, stdout=subprocess.PIPE,
                                             stderr=subprocess.DEVNULL, cwd=self.folder)
                    self.wait_until_drawing(child)
                    # Handled, to remove a named temporary file where the
                    # file system makes no unnamed one.
                    self.assertTrue(self.catches(child.pid, number))
                    child.send_signal(number)
                    self.assertEqual(child.wait(timeout=60), -number)
                    child.stdout.close()
                    self.assertEqual(Run(1, b"", self.folder).file(), self.earlier)
                    self.assertNothingLeft()
        self.assertEqual(Run(1, b"", self.folder).file("link.txt"), self.earlier)
        # A run started to ignore the hang-up, as nohup starts it, goes on.
        child = subprocess.Popen(TOOL + self.ARGS, stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL, cwd=self.folder,
                                 preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
        self.wait_until_drawing(child)
        child.send_signal(signal.SIGHUP)
        self.assertEqual(child.communicate(timeout=120)[0], self.console)
        self.assertEqual(child.returncode, 0)
        self.assertEqual(Run(0, b"", self.folder).file(), self.complete)

    @staticmethod
    def catches(pid, number):
        """True when the process `pid` has a handler for signal `number`."""
        with open("/proc/%d/status" % pid) as f:
            caught = [line.split()[1] for line in f if line.startswith("SigCgt:")]
        return (int(caught[0], 16) >> (number - 1)) & 1 == 1

    def test_a_killed_run_leaves_nothing_behind(self):
        # SIGKILL, which no program can handle, while the run draws: its
        # file for the new plots ends with it (on Windows a temporary file
        # marked to be deleted when it closes, which Wine closes when the
        # process ends).
        for linked in (False, True):
            with self.subTest(linked=linked):
                if linked:
                    self.link_the_plot_file()
                self.kill_while_drawing(TOOL + self.ARGS, self.folder, self.temporary_files)
                self.assertNothingLeft()
                self.assertEqual(Run(1, b"", self.folder).file(), self.earlier)

    def kill_while_drawing(self, command, folder, temporary_files):
        """Runs `command` in `folder` and sends it a SIGKILL while it draws
        (under Wine, once `temporary_files()` lists a new file); returns
        once that list is as it was before the run."""
        import signal
        before = temporary_files()
        child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                 cwd=folder)
        if WINDOWS:
            deadline = time.monotonic() + 60
            while temporary_files() == before and time.monotonic() < deadline:
                time.sleep(0.01)
            self.assertNotEqual(temporary_files(), before)
        else:
            self.wait_until_drawing(child)
        child.send_signal(signal.SIGKILL)
        child.wait(timeout=60)
        child.stdout.close()
        deadline = time.monotonic() + 20
        while temporary_files() != before and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(temporary_files(), before)

    def test_two_runs_at_once(self):
        other = self.run_tool(b"", args=["-u"] + self.ARGS)
        self.assertEqual(other.status, 0)
        plots = (self.complete, other.file())
        for attempt in range(3):
            runs = [subprocess.Popen(TOOL + options + self.ARGS, stdout=subprocess.DEVNULL,
                                     cwd=self.folder) for options in ([], ["-u"])]
            self.assertEqual([run.wait(timeout=120) for run in runs], [0, 0])
            self.assertIn(Run(0, b"", self.folder).file(), plots)
            self.assertNothingLeft()

    @posix_only("POSIX descriptors")
    def test_closed_standard_streams(self):
        done = self.shell('exec "$@" >&- 2>&-', *TOOL, *self.ARGS)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(Run(0, b"", self.folder).file(), self.complete)
        # A closed standard input reads as an empty one: no records, and the
        # plot file stays as it was.
        done = self.shell('exec "$@" <&- >/dev/null', *TOOL, "--ut", "-")
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr, b"nightplot: standard input: no records\n")
        self.assertEqual(Run(1, b"", self.folder).file(), self.complete)

    def test_standard_output_that_is_the_plot_file(self):
        cases = [("lc.txt", [], "lc.txt"), ("same.txt", ["-o", "same.txt"], "same.txt")]
        if not WINDOWS:
            cases.append(("file.txt", ["-o", "/dev/stdout"], "/dev/stdout"))
        for redirected, options, name in cases:
            with self.subTest(name=name):
                self.put(redirected, b"earlier")
                if WINDOWS:
                    program = "Z:" + TOOL[-1].replace("/", "\\")
                    line = " ".join([program] + options + self.ARGS) + " > " + redirected
                    done = subprocess.run(TOOL[:-1] + ["cmd", "/c", line],
                                          stdin=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                          cwd=self.folder, timeout=120)
                else:
                    done = self.shell('exec "$@" > "$0"'.replace("$0", redirected),
                                      *TOOL, *options, *self.ARGS)
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stderr.replace(b"\r\n", b"\n"),
                                 b"nightplot: standard output is the plot file %s.\n"
                                 % name.encode())
                self.assertEqual(Run(1, b"", self.folder).file(redirected), b"")
                self.assertNothingLeft()
        # A pipe or a device that -o names is no such file.
        if not WINDOWS:
            done = self.shell('"$@" | cat > piped.txt', *TOOL, "-o", "/dev/stdout", *self.ARGS)
            self.assertEqual(done.returncode, 0)
            both = Run(0, b"", self.folder).file("piped.txt")
            self.assertEqual(len(both), len(self.console) + len(self.complete))

    @posix_only("POSIX permissions")
    def test_a_read_only_plot_file(self):
        path = os.path.join(self.folder, "lc.txt")
        os.chmod(path, 0o444)
        os.chmod(self.folder, 0o777)
        run = self.run_tool(b"", args=self.ARGS, user="65534")
        self.assertEqual(run.status, 1)
        self.assertTrue(run.console.endswith(b"Cannot open output file lc.txt.\n"))
        self.assertOneErrorLine(run.errors, b"lc.txt: Permission denied")
        self.assertEqual(run.file(), self.earlier)
        self.assertNothingLeft()

    @posix_only("POSIX permissions")
    def test_the_new_file_keeps_the_permission_bits(self):
        path = os.path.join(self.folder, "lc.txt")
        os.chmod(path, 0o640)
        self.assertEqual(self.run_tool(b"", args=self.ARGS).status, 0)
        self.assertEqual(os.stat(path).st_mode & 0o7777, 0o640)
        os.remove(path)
        done = self.shell('umask 027 && exec "$@" >/dev/null', *TOOL, *self.ARGS)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(os.stat(path).st_mode & 0o7777, 0o640)

    @posix_only("POSIX permissions and owners")
    def test_the_new_file_keeps_bits_the_umask_would_cut_and_its_owner(self):
        path = os.path.join(self.folder, "lc.txt")
        os.chmod(path, 0o666)
        before = os.stat(path).st_ino
        done = self.shell('umask 022 && exec "$@" >/dev/null', *TOOL, *self.ARGS)
        self.assertEqual(done.returncode, 0)
        self.assertNotEqual(os.stat(path).st_ino, before)  # replaced, not written in place
        self.assertEqual(os.stat(path).st_mode & 0o7777, 0o666)
        if os.geteuid() != 0:
            return  # only root can give the file away, and keep its owner
        os.chown(path, 65534, 65534)
        self.assertEqual(self.run_tool(b"", args=self.ARGS).status, 0)
        status = os.stat(path)
        self.assertEqual((status.st_uid, status.st_gid), (65534, 65534))
        self.assertEqual(status.st_mode & 0o7777, 0o666)
        self.assertNothingLeft()

    def run_as(self, user, groups=(), cwd=None, args=None):
        """The tool run as `user` (also its group) with the extra `groups`,
        in `cwd`; skips unless the tests run as root."""
        if os.geteuid() != 0:
            self.skipTest("needs root to run as other users")
        os.chmod(self.folder, 0o755)
        group_option = ["--groups", ",".join(map(str, groups))] if groups else ["--clear-groups"]
        command = (["setpriv", "--reuid", str(user), "--regid", str(user)] + group_option +
                   TOOL + (args or self.ARGS))
        return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              cwd=cwd or self.folder, timeout=120)

    def private_mounts(self, script, *args):
        """`script` run by sh in a private mount namespace, in the test's
        folder, with $1... as `args`; skips where there is none.  Under Wine
        the namespace has a Wine server of its own, which sees its mounts:
        the folder where Wine finds the server outside is hidden."""
        namespace = ["unshare", "--mount"] + ([] if os.geteuid() == 0 else ["--map-root-user"])
        if subprocess.run(namespace + ["true"], stderr=subprocess.DEVNULL).returncode != 0:
            self.skipTest("no private mount namespace here")
        if WINDOWS:
            script = (WINE_SERVER_OF_ITS_OWN + script +
                      '\n"$WINE_RUN" --exec /usr/lib/wine/wineserver -k\n')
        done = subprocess.run(namespace + ["sh", "-c", script, "sh"] + list(args),
                              cwd=self.folder, timeout=120,
                              env=dict(os.environ, WINE_RUN=TOOL[0] if WINDOWS else ""))
        self.assertEqual(done.returncode, 0)
        return Run(0, b"", self.folder).file

    def shared_folder(self, mode, group=0):
        """A folder of root's with `mode` and `group`, holding the earlier
        plot file; skips unless the tests run as root."""
        if os.geteuid() != 0:
            self.skipTest("needs root to share a folder between users")
        folder = os.path.join(self.folder, "shared")
        os.mkdir(folder)
        os.chown(folder, 0, group)
        os.chmod(folder, mode)
        os.rename(os.path.join(self.folder, "lc.txt"), os.path.join(folder, "lc.txt"))
        return folder

    def assertOwnedAs(self, path, owner, group, mode):
        status = os.stat(path)
        self.assertEqual((status.st_uid, status.st_gid, status.st_mode & 0o7777),
                         (owner, group, mode))

    @posix_only("POSIX permissions")
    def test_a_writable_file_in_a_folder_that_takes_no_new_file(self):
        path = os.path.join(self.folder, "lc.txt")
        os.chmod(path, 0o666)
        before = os.stat(path).st_ino
        os.chmod(self.folder, 0o555)
        done = self.run_as(65534)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertEqual(Run(0, b"", self.folder).file(), self.complete)
        self.assertEqual(os.stat(path).st_ino, before)
        self.assertNothingLeft()

    @posix_only("Wine's server, not the program, opens the files: it does not see a mount "
                "of the test's own namespace")
    def test_a_plot_file_that_is_a_mount_point(self):
        # What a container's volume of one file makes.
        self.put("host.txt", self.earlier)
        read = self.private_mounts("""
            mount --bind host.txt lc.txt || exit 99
            "$@" >/dev/null 2>errors; echo $? >status
        """, *TOOL, *self.ARGS)
        self.assertEqual((read("status"), read("errors")), (b"0\n", b""))
        self.assertEqual(read("host.txt"), self.complete)
        self.assertEqual(read("lc.txt"), self.earlier)  # the file under the mount
        self.assertNothingLeft()

    @posix_only("POSIX owners and sticky folders")
    def test_another_users_file_in_a_sticky_folder(self):
        folder = self.shared_folder(0o1777)
        path = os.path.join(folder, "lc.txt")
        os.chown(path, 1001, 1001)
        os.chmod(path, 0o666)
        done = self.run_as(1002, cwd=folder, args=self.ARGS[:-1] + ["../data.txt"])
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertEqual(Run(0, b"", folder).file(), self.complete)
        self.assertOwnedAs(path, 1001, 1001, 0o666)
        self.assertNothingLeft(folder)

    @posix_only("POSIX owners and groups")
    def test_a_shared_group_folder(self):
        folder = self.shared_folder(0o2775, group=2000)
        path = os.path.join(folder, "lc.txt")
        os.chown(path, 1001, 2000)
        os.chmod(path, 0o664)
        args = self.ARGS[:-1] + ["../data.txt"]
        done = self.run_as(1002, groups=[2000], cwd=folder, args=["-u"] + args)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertNotEqual(Run(0, b"", folder).file(), self.complete)
        self.assertOwnedAs(path, 1001, 2000, 0o664)
        # The owner's own run replaces the file, which keeps its owner, group
        # and bits.
        before = os.stat(path).st_ino
        done = self.run_as(1001, groups=[2000], cwd=folder, args=args)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertEqual(Run(0, b"", folder).file(), self.complete)
        self.assertOwnedAs(path, 1001, 2000, 0o664)
        self.assertNotEqual(os.stat(path).st_ino, before)
        self.assertNothingLeft(folder)

    @posix_only("POSIX ACLs and extended attributes")
    def test_acls_and_extended_attributes(self):
        # The file's own ACL and a user attribute are kept; a default ACL of
        # the folder is not given to a file that had no ACL.
        if shutil.which("setfacl") is None:
            self.skipTest("setfacl is not installed")
        path = os.path.join(self.folder, "lc.txt")

        def acl():
            return subprocess.run(["getfacl", "-c", "-n", "lc.txt"], stdout=subprocess.PIPE,
                                  cwd=self.folder, check=True, timeout=60).stdout

        for setting, attribute in ((["-m", "u:1001:rw", "lc.txt"], b"Tny"),
                                   (["-d", "-m", "u:1001:rw", "."], None)):
            with self.subTest(setting=setting):
                os.remove(path)
                self.put("lc.txt", self.earlier)
                os.chmod(path, 0o640)
                subprocess.run(["setfacl"] + setting, cwd=self.folder, check=True, timeout=60)
                if attribute is not None:
                    os.setxattr(path, "user.observer", attribute)
                before = acl()
                self.assertEqual(b"user:1001:rw-" in before, attribute is not None)
                mode = os.stat(path).st_mode
                run = self.run_tool(b"", args=self.ARGS)
                self.assertEqual((run.status, run.errors), (0, b""))
                self.assertEqual(run.file(), self.complete)
                self.assertEqual(acl(), before)
                if attribute is not None:
                    self.assertEqual(os.getxattr(path, "user.observer"), attribute)
                self.assertEqual(os.stat(path).st_mode, mode)
                self.assertNothingLeft()

    @posix_only("POSIX symbolic links")
    def test_a_link_the_system_refuses_to_follow(self):
        setting = "/proc/sys/fs/protected_symlinks"
        try:
            with open(setting) as f:
                before = f.read()
            with open(setting, "w") as f:
                f.write("1")
        except OSError:
            self.skipTest("fs.protected_symlinks cannot be set here")
        self.addCleanup(write_setting, setting, before)
        # Another user's link in a sticky folder, to a file in the user's
        # own folder.
        folder = self.shared_folder(0o1777)
        os.remove(os.path.join(folder, "lc.txt"))
        os.mkdir(os.path.join(self.folder, "home"))
        self.put("home/victim.txt", self.earlier)
        for mine in ("home", "home/victim.txt"):
            os.chown(os.path.join(self.folder, mine), 1002, 1002)
        os.symlink("../home/victim.txt", os.path.join(folder, "lc.txt"))
        os.lchown(os.path.join(folder, "lc.txt"), 1001, 1001)
        shell = subprocess.run(["setpriv", "--reuid", "1002", "--regid", "1002", "--clear-groups",
                                "sh", "-c", "echo x > lc.txt"], cwd=folder,
                               stderr=subprocess.DEVNULL)
        self.assertNotEqual(shell.returncode, 0)  # the system's protection is on
        done = self.run_as(1002, cwd=folder, args=self.ARGS[:-1] + ["../data.txt"])
        self.assertEqual(done.returncode, 1)
        self.assertTrue(done.stdout.endswith(b"Cannot open output file lc.txt.\n"))
        self.assertOneErrorLine(done.stderr, b"lc.txt: Permission denied")
        self.assertEqual(Run(1, b"", self.folder).file("home/victim.txt"), self.earlier)
        self.assertNothingLeft(folder)
        self.assertNothingLeft(os.path.join(self.folder, "home"))

    @posix_only("POSIX path lengths")
    def test_a_folder_near_the_longest_path(self):
        # 4080 bytes: a name of the temporary file's length there is too long.
        deep = self.folder
        while len(deep) < 3800:
            deep = os.path.join(deep, "d" * 200)
        deep = os.path.join(deep, "d" * (4079 - len(deep)))
        os.makedirs(deep)
        with open(os.path.join(deep, "target.txt"), "wb") as f:
            f.write(self.earlier)
        os.symlink("target.txt", os.path.join(deep, "lc.txt"))
        data = os.path.join(self.folder, "data.txt")
        done = subprocess.run(TOOL + self.ARGS[:-1] + [data], stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, cwd=deep, timeout=120)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertEqual(Run(0, b"", deep).file("target.txt"), self.complete)
        self.assertEqual(os.readlink(os.path.join(deep, "lc.txt")), "target.txt")
        absolute = os.path.join(deep, "lc.txt")
        os.remove(absolute)
        run = self.run_tool(b"", args=["-o", absolute] + self.ARGS)
        self.assertEqual((run.status, run.errors), (0, b""))
        self.assertEqual(Run(0, b"", deep).file(), self.complete)
        self.assertNothingLeft(deep)

    def test_a_full_file_system_under_a_link_keeps_the_earlier_plots(self):
        self.keep_short_older_plot()
        # A link to a file on a 64 KiB file system (a hard link beside it
        # under Wine, which takes a symbolic link for the file itself): the
        # new plots are complete before a byte of the earlier ones changes.
        link = ("cp lc.txt small/lc.txt && ln small/lc.txt small/plot.txt && cd small"
                if WINDOWS else
                "cp lc.txt small/plot.txt && rm lc.txt && ln -s small/plot.txt lc.txt")
        read = self.private_mounts("""
            top=$PWD
            mkdir small && mount -t tmpfs -o size=64k nightplot-test small || exit 99
            %s || exit 99
            "$@" >"$top/console" 2>"$top/errors"; echo $? >"$top/status"
            ls -A "$top/small" >"$top/left"; cat lc.txt >"$top/after.txt"
        """ % link, *TOOL, *self.ARGS[:-1], "../data.txt" if WINDOWS else "data.txt")
        self.assertEqual(read("status"), b"1\n")
        self.assertTrue(read("console").endswith(console_bytes(b"file close error. -1\n")))
        self.assertEqual(read("errors").replace(b"\r\n", b"\n"),
                         b"nightplot: lc.txt: " + no_room() +
                         b" (no room for the new plots; the earlier ones are kept)\n")
        self.assertEqual(read("left").split(),
                         [b"lc.txt", b"plot.txt"] if WINDOWS else [b"plot.txt"])
        self.assertEqual(read("after.txt"), OLDER_PLOT)
        self.assertNothingLeft()

    # LeakSanitizer, which traces the process at its exit, cannot while
    # strace does: a sanitized build is traced without it.
    TRACED_ENVIRONMENT = dict(os.environ, ASAN_OPTIONS=":".join(
        filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"])))

    def traced(self, *injects):
        """The tool's command under strace, which makes the system call of
        each of `injects` (strace's -e inject=...) fail or wait; it runs in
        TRACED_ENVIRONMENT."""
        if shutil.which("strace") is None:
            self.fail("no strace: run tests/setup")
        calls = ",".join(inject.split(":")[0] for inject in injects)
        command = ["strace", "-o", "/dev/null", "-e", "trace=" + calls]
        for inject in injects:
            command += ["-e", "inject=" + inject]
        return command + TOOL + self.ARGS

    def link_the_plot_file(self):
        """A second name for lc.txt: the run writes over the file."""
        os.link(os.path.join(self.folder, "lc.txt"), os.path.join(self.folder, "link.txt"))

    @posix_only("POSIX system calls under strace")
    def test_a_failed_write_over_the_file_leaves_the_plots_beside_it(self):
        self.link_the_plot_file()
        done = subprocess.run(self.traced("pwrite64:error=EIO:when=2"), stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, cwd=self.folder, timeout=120,
                              env=self.TRACED_ENVIRONMENT)
        self.assertEqual(done.returncode, 1)
        self.assertTrue(done.stdout.endswith(b"file close error. -1\n"))
        self.assertRegex(done.stderr, b"\\Anightplot: lc.txt: writing the new plots over it "
                                      b"failed: Input/output error; they are complete in "
                                      b"nightplot-[A-Za-z0-9]{6}\\.tmp\n\\Z")
        kept = done.stderr.split()[-1].decode()
        self.assertEqual(self.temporary_files(), [kept])
        self.assertEqual(Run(1, b"", self.folder).file(kept), self.complete)

    @posix_only("POSIX system calls under strace")
    def test_a_temporary_file_that_cannot_be_removed_is_named(self):
        # The rename fails, and so does the removal of the name it was to
        # give: the message names the file left, and the run fails.
        done = subprocess.run(self.traced("renameat:error=EXDEV", "unlinkat:error=EPERM"), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              cwd=self.folder, timeout=120, env=self.TRACED_ENVIRONMENT)
        self.assertEqual(done.returncode, 1)
        self.assertTrue(done.stdout.endswith(b"file close error. -1\n"))
        self.assertRegex(done.stderr, b"\\Anightplot: lc.txt: renaming (nightplot-[A-Za-z0-9]{6}"
                                      b"\\.tmp) over it failed: Invalid cross-device link; the "
                                      b"temporary file \\1 could not be removed\n\\Z")
        self.assertEqual(self.temporary_files(), [done.stderr.split()[3].decode()])
        self.assertEqual(Run(1, b"", self.folder).file(), self.earlier)

    @posix_only("POSIX signals and system calls under strace")
    def test_a_signal_in_the_last_step_leaves_the_new_plots(self):
        # The first write over the earlier file waits three seconds, and the
        # signal comes then: the step ends before the signal ends the run.
        import signal
        self.link_the_plot_file()
        tracer = subprocess.Popen(self.traced("pwrite64:delay_enter=3000000:when=1"),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  cwd=self.folder, env=self.TRACED_ENVIRONMENT)
        deadline = time.monotonic() + 60
        tool = None
        while tool is None and time.monotonic() < deadline:
            try:
                with open("/proc/%d/task/%d/children" % (tracer.pid, tracer.pid)) as f:
                    child = f.read().split()
                with open("/proc/%s/syscall" % child[0]) as f:
                    if f.read().startswith("18 "):  # pwrite64
                        tool = int(child[0])
            except (OSError, IndexError):
                pass
            time.sleep(0.01)
        self.assertIsNotNone(tool, "the run never wrote over the plot file")
        os.kill(tool, signal.SIGTERM)
        self.assertEqual(tracer.wait(timeout=60), -signal.SIGTERM)
        self.assertEqual(Run(1, b"", self.folder).file(), self.complete)
        self.assertEqual(Run(1, b"", self.folder).file("link.txt"), self.complete)
        self.assertNothingLeft()

    def test_a_longer_file_written_over_is_cut_where_the_plots_end(self):
        self.put("lc.txt", self.complete + b"x" * 70000)
        self.link_the_plot_file()
        done = subprocess.run(TOOL + self.ARGS, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              cwd=self.folder, timeout=120)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertEqual(Run(0, b"", self.folder).file(), self.complete)
        self.assertEqual(Run(0, b"", self.folder).file("link.txt"), self.complete)
        self.assertNothingLeft()

    def test_many_runs_at_once_over_a_linked_file(self):
        # Each run writes over the one file under its lock: the file is one
        # run's complete plots.
        self.link_the_plot_file()
        other = self.run_tool(b"", args=["-u"] + self.ARGS)
        self.assertEqual(other.status, 0)
        plots = (self.complete, other.file())
        for attempt in range(3):
            runs = [subprocess.Popen(TOOL + options + self.ARGS, stdout=subprocess.DEVNULL,
                                     cwd=self.folder) for options in ([], ["-u"]) * 5]
            self.assertEqual([run.wait(timeout=120) for run in runs], [0] * 10)
            self.assertIn(Run(0, b"", self.folder).file(), plots)
            self.assertEqual(Run(0, b"", self.folder).file("link.txt"),
                             Run(0, b"", self.folder).file())
            self.assertNothingLeft()

    @posix_only("POSIX permissions, as another user on a file system of the test's own")
    def test_a_full_file_system_in_a_folder_that_takes_no_new_file(self):
        self.keep_short_older_plot()
        if os.geteuid() != 0:
            self.skipTest("needs root to run as another user")
        os.chmod(self.folder, 0o755)
        read = self.private_mounts("""
            mkdir small && mount -t tmpfs -o size=64k nightplot-test small || exit 99
            cp lc.txt small/ && chmod 666 small/lc.txt && chmod 555 small && cd small || exit 99
            setpriv --reuid 65534 --regid 65534 --clear-groups "$@" >../console 2>../errors
            echo $? >../status
            cp lc.txt ../after.txt
        """, *TOOL, *self.ARGS[:-1], "../data.txt")
        self.assertEqual(read("status"), b"1\n")
        self.assertEqual(read("errors"), b"nightplot: lc.txt: No space left on device "
                                         b"(no room for the new plots; the earlier ones are kept)\n")
        self.assertEqual(read("after.txt"), OLDER_PLOT)

    @posix_only("POSIX file attributes")
    def test_a_folder_that_keeps_every_name(self):
        # chattr +a: names can be made there but not renamed or removed.
        if os.geteuid() != 0:
            self.skipTest("needs root to set a folder's attributes")
        folder = os.path.join(self.folder, "kept")
        os.mkdir(folder)
        os.rename(os.path.join(self.folder, "lc.txt"), os.path.join(folder, "lc.txt"))
        if subprocess.run(["chattr", "+a", folder], stderr=subprocess.DEVNULL).returncode != 0:
            self.skipTest("this file system keeps no append-only folders")
        self.addCleanup(subprocess.run, ["chattr", "-a", folder])
        for linked in (False, True):
            with self.subTest(linked=linked):
                if linked:
                    os.link(os.path.join(folder, "lc.txt"), os.path.join(folder, "link.txt"))
                done = subprocess.run(TOOL + self.ARGS[:-1] + ["../data.txt"],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                      cwd=folder, timeout=120)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.assertEqual(Run(0, b"", folder).file(), self.complete)
                self.assertNothingLeft(folder)
                with open(os.path.join(folder, "lc.txt"), "wb") as f:
                    f.write(self.earlier)

    def wine_temporary_files(self):
        """The temporary files in Wine's own temporary folder (the Windows
        user's, which Wine takes from its prefix, never from $TMPDIR)."""
        if not WINDOWS:
            return []
        folder = os.path.join(os.path.dirname(TOOL[0]), "wine-prefix", "drive_c", "users",
                              pwd.getpwuid(os.geteuid()).pw_name, "Temp")
        return self.temporary_files(folder) if os.path.isdir(folder) else []

    def test_a_writable_file_in_an_immutable_folder(self):
        # chattr +i: no name can be made, renamed or removed there, but the
        # files in it can be written, also by root.  The plots are drawn
        # elsewhere (on Windows in the user's temporary folder) and written
        # over the file only once they are complete, so that a run that
        # fails or is killed before leaves the earlier plots.
        if os.geteuid() != 0:
            self.skipTest("needs root to set a folder's attributes")
        folder = os.path.join(self.folder, "fixed")
        os.mkdir(folder)
        path = os.path.join(folder, "lc.txt")
        os.rename(os.path.join(self.folder, "lc.txt"), path)
        before = os.stat(path).st_ino
        if subprocess.run(["chattr", "+i", folder], stderr=subprocess.DEVNULL).returncode != 0:
            self.skipTest("this file system keeps no immutable folders")
        self.addCleanup(subprocess.run, ["chattr", "-i", folder])
        left_before = self.wine_temporary_files()
        command = TOOL + self.ARGS[:-1] + ["../data.txt"]
        limited = ("trap '' XFSZ; " if WINDOWS else "") + 'ulimit -f 8 && exec "$@"'

        with self.subTest("a file size limit"):
            done = subprocess.run(["sh", "-c", limited, "sh"] + command, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, cwd=folder, timeout=120)
            self.assertEqual(done.returncode, 1)
            self.assertOneErrorLine(done.stderr, b"lc.txt: ")
            self.assertEqual(Run(1, b"", folder).file(), self.earlier)

        with self.subTest("killed while it draws"):
            self.kill_while_drawing(command, folder, self.wine_temporary_files)
            self.assertEqual(Run(1, b"", folder).file(), self.earlier)

        with self.subTest("a whole run"):
            done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  cwd=folder, timeout=120)
            self.assertEqual((done.returncode, done.stderr), (0, b""))
            self.assertEqual(Run(0, b"", folder).file(), self.complete)
            self.assertEqual(os.stat(path).st_ino, before)
        self.assertEqual(self.wine_temporary_files(), left_before)

    @posix_only("POSIX permissions and owners")
    def test_the_set_id_bits_are_kept(self):
        # The owner's own run, which is no root: writing a file clears its
        # set-ID bits, so they are given after the last write.
        if os.geteuid() != 0:
            self.skipTest("needs root to run as another user")
        folder = os.path.join(self.folder, "own")
        os.mkdir(folder)
        os.chown(folder, 1001, 1001)
        path = os.path.join(folder, "lc.txt")
        os.rename(os.path.join(self.folder, "lc.txt"), path)
        os.chown(path, 1001, 1001)
        os.chmod(path, 0o6755)
        before = os.stat(path).st_ino
        done = self.run_as(1001, cwd=folder, args=self.ARGS[:-1] + ["../data.txt"])
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertEqual(Run(0, b"", folder).file(), self.complete)
        self.assertNotEqual(os.stat(path).st_ino, before)
        self.assertOwnedAs(path, 1001, 1001, 0o6755)
        self.assertNothingLeft(folder)

    def holder(self, *args):
        """The command that runs the Windows program holding files; skips
        without it."""
        if HOLDER is None:
            self.skipTest("needs the Windows build's hold_file")
        return TOOL[:-1] + [HOLDER] + list(args)

    def test_a_plot_file_held_open_by_a_viewer(self):
        command = self.holder("hold")
        # A viewer that shares writing gets the new plots; one that shares
        # only reading keeps the earlier ones, refused with the reason
        # before anything is written (after two seconds of trying again).
        for sharing, status in (("rw", 0), ("rwd", 0), ("r", 1)):
            with self.subTest(sharing=sharing):
                self.keep_older_plot()
                holder = subprocess.Popen(command + [sharing, "lc.txt"], stdin=subprocess.PIPE,
                                          stdout=subprocess.PIPE, cwd=self.folder)
                try:
                    self.assertEqual(holder.stdout.readline().strip(), b"held")
                    run = self.run_tool(b"", args=self.ARGS)
                finally:
                    holder.stdin.close()
                    holder.wait(timeout=60)
                    holder.stdout.close()
                self.assertEqual(run.status, status)
                if status == 0:
                    self.assertEqual(run.errors, b"")
                    self.assertEqual(run.file(), self.complete)
                else:
                    self.assertTrue(run.console.endswith(
                        console_bytes(b"Cannot open output file lc.txt.\n")))
                    self.assertOneErrorLine(run.errors.replace(b"\r\n", b"\n"), b"lc.txt: ")
                    self.assertEqual(run.file(), self.earlier)
                self.assertNothingLeft()

    def test_hidden_and_system_attributes_are_kept(self):
        set_attributes = self.holder("set")
        show = self.holder("show", "lc.txt")
        for attributes in ("h", "s", "hs"):
            with self.subTest(attributes=attributes):
                self.keep_older_plot()
                subprocess.run(set_attributes + [attributes, "lc.txt"], cwd=self.folder,
                               check=True)
                run = self.run_tool(b"", args=self.ARGS)
                self.assertEqual((run.status, run.errors), (0, b""))
                self.assertEqual(run.file(), self.complete)
                shown = subprocess.run(show, cwd=self.folder, stdout=subprocess.PIPE, check=True)
                self.assertEqual(shown.stdout.strip(), attributes.encode())
                subprocess.run(set_attributes + ["-", "lc.txt"], cwd=self.folder, check=True)
                self.assertNothingLeft()

    @posix_only("POSIX symbolic links")
    def test_a_link_to_no_file_yet(self):
        # lc.txt a link to a file that is not there yet: a run makes it, as
        # the shell's `>` would, and a run that gives it no plots leaves
        # none behind, as it leaves an earlier file as it was.
        os.remove(os.path.join(self.folder, "lc.txt"))
        os.symlink("plots/night.txt", os.path.join(self.folder, "lc.txt"))
        os.mkdir(os.path.join(self.folder, "plots"))
        target = os.path.join(self.folder, "plots", "night.txt")
        for what, command in (
                ("nothing to plot", TOOL + ["--star", "NONE"] + self.ARGS),
                ("a file size limit", ["sh", "-c", 'ulimit -f 8 && exec "$@"', "sh"] + TOOL +
                 self.ARGS)):
            with self.subTest(what):
                done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                      cwd=self.folder, timeout=120)
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertFalse(os.path.exists(target))
                self.assertTrue(os.path.islink(os.path.join(self.folder, "lc.txt")))
        done = subprocess.run(TOOL + self.ARGS, stdout=subprocess.DEVNULL, cwd=self.folder,
                              timeout=120)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(Run(0, b"", self.folder).file("plots/night.txt"), self.complete)
        self.assertTrue(os.path.islink(os.path.join(self.folder, "lc.txt")))
        self.assertNothingLeft()

    @posix_only("POSIX links, FIFOs and devices")
    def test_links_fifos_and_devices(self):
        path = os.path.join(self.folder, "lc.txt")
        os.remove(path)
        # A symbolic link: the file it points to is replaced, the link stays.
        os.mkdir(os.path.join(self.folder, "real"))
        self.put("real/plot.txt", self.earlier)
        os.symlink("real/plot.txt", path)
        self.assertEqual(self.run_tool(b"", args=self.ARGS).status, 0)
        self.assertEqual(os.readlink(path), "real/plot.txt")
        self.assertEqual(Run(0, b"", self.folder).file("real/plot.txt"), self.complete)
        self.assertNothingLeft(os.path.join(self.folder, "real"))
        os.remove(path)
        # A hard link: written in place, so both names show the new plots.
        self.put("lc.txt", self.earlier)
        os.link(path, os.path.join(self.folder, "other.txt"))
        self.assertEqual(self.run_tool(b"", args=self.ARGS).status, 0)
        self.assertEqual(Run(0, b"", self.folder).file("other.txt"), self.complete)
        self.assertTrue(os.path.samefile(path, os.path.join(self.folder, "other.txt")))
        os.remove(path)
        # A FIFO: written in place, and a FIFO still.
        os.mkfifo(path)
        with open(os.path.join(self.folder, "from-fifo.txt"), "wb") as out:
            reader = subprocess.Popen(["cat", path], stdout=out)
            run = self.run_tool(b"", args=self.ARGS)
            self.assertEqual((run.status, reader.wait(timeout=120)), (0, 0))
        self.assertEqual(Run(0, b"", self.folder).file("from-fifo.txt"), self.complete)
        self.assertTrue(stat.S_ISFIFO(os.stat(path).st_mode))
        # A device.
        run = self.run_tool(b"", args=["-o", "/dev/null"] + self.ARGS)
        self.assertEqual(run.status, 0)
        self.assertTrue(stat.S_ISCHR(os.stat("/dev/null").st_mode))
        self.assertNothingLeft()


class Terminal(Case):
    """The Japanese prompt on a terminal, by the terminal's character set."""

    def setUp(self):
        super().setUp()
        if WINDOWS:
            self.skipTest("needs a POSIX terminal")

    def prompt_on_terminal(self, locale):
        import pty
        leader, follower = pty.openpty()
        environment = dict(os.environ, LC_ALL=locale)
        child = subprocess.Popen(TOOL, stdin=subprocess.PIPE, stdout=follower,
                                 stderr=subprocess.PIPE, cwd=self.folder, env=environment)
        os.close(follower)
        errors = child.communicate(b"nothing.txt n 10 20", timeout=60)[1]
        self.assertTrue(errors.startswith(b"nightplot: nothing.txt: "))
        output = b""
        while True:
            try:
                piece = os.read(leader, 4096)
            except OSError:
                break
            if not piece:
                break
            output += piece
        os.close(leader)
        return output.replace(b"\r\n", b"\n")

    def test_terminals_get_utf8(self):
        # No terminal shows Shift_JIS in the C or POSIX locale: they get UTF-8.
        for locale in ("C.UTF-8", "C", "POSIX"):
            self.assertIn("\nUTに変換しますか (y/n) ".encode("utf-8"),
                          self.prompt_on_terminal(locale))

    def test_shift_jis_terminals_get_shift_jis(self):
        # ja_JP.SJIS is made by tests/setup: a Japanese terminal in Shift_JIS.
        installed = subprocess.run(["locale", "-a"], stdout=subprocess.PIPE).stdout.split()
        self.assertIn(b"ja_JP.sjis", installed, "no ja_JP.SJIS locale: run tests/setup")
        self.assertIn(UT_PROMPT, self.prompt_on_terminal("ja_JP.SJIS"))


class LargeInputs(Case):
    def test_100_megabytes_without_white_space(self):
        # One token: the name of a record whose other fields are still empty.
        # Every byte of the empty stamp counts -48, so the hour is
        # -528 - 528/60 + 24 and the key -53329.
        run = self.run_tool(b"data.txt n 10 20", b"7" * 100_000_000)
        self.assertEqual(run.status, 0)
        self.assertTrue(run.console.startswith(console_bytes(ALL_PROMPTS + b"  -512.80   0.000 \n")))
        self.assertTrue(run.file().startswith(b"\r\n\r\ndate=-53329 n=1\r\n"))

    def test_a_value_of_twenty_one_digits(self):
        run = self.run_tool(b"data.txt n 10 20", b"S 201708252130 999999999999999999999 A")
        self.assertEqual(run.status, 0)
        value = float32(float32(1e21) * 0.1)
        echo = b"  21.50 %7.3f \n" % value
        self.assertTrue(run.console.startswith(console_bytes(ALL_PROMPTS + echo)))
        self.assertIn(b"\nY max=2147483647 min=99 / X max=22 min=21\n",
                      run.console.replace(b"\r\n", b"\n"))

    def test_answers_of_ten_thousand_bytes(self):
        run = self.run_tool(b"d" * 10000 + b" n 10 20", EXAMPLE)
        self.assertEqual(run.status, 1)
        self.assertConsole(run, PROMPTS[0] + b"data file name is too long.\n")
        run = self.run_tool(b"data.txt " + b"y" * 10000 + b" 10 20", EXAMPLE)
        lines = EXAMPLE_LINES[:-1] + ["   11121314151617    "]
        self.assertPlots(run, EXAMPLE_ECHO, [night(825, 3, 13, 11, 26, 20, lines)], ut=True)
        run = self.run_tool(b"data.txt n 10 " + b"0" * 9998 + b"20", EXAMPLE)
        self.assertEqual(run.status, 1)
        self.assertConsole(run, ALL_PROMPTS + b"x axis must be an integer from 4 to 79.\n")


class RunsInOneProcess(Case):
    """Two runs in one process, as a program that embeds the tool makes
    them, give what two fresh processes give: nothing of the first run's
    options, records, notes or failures reaches the second."""

    PAIRS = [
        (["--log", "--star", "SSCYG", "-o", "first.txt", "log.txt"],
         ["-u", "-y", "10", "-x", "40", "-o", "second.txt", "night.txt"]),
        (["--season", "--from", "20170901", "-o", "first.txt", "season.txt"],
         ["-o", "second.txt", "stars.txt"]),
        (["--log", "--observer", "Kmr", "-o", "first.txt", "bad.txt"],
         ["--log", "-o", "second.txt", "log.txt"]),
        (["--foo", "night.txt"], ["-o", "second.txt", "night.txt"]),
        (["-o", "first.txt", "missing.txt"], ["--star", "NONE", "-o", "second.txt", "stars.txt"]),
        (["-o", "first.txt", "stars.txt"], ["-o", "second.txt", "--season", "stars.txt"]),
    ]

    def setUp(self):
        super().setUp()
        if RUN_TWICE is None:
            self.skipTest("needs the build's run_twice")
        for name in ("log.txt", "night.txt", "season.txt", "stars.txt"):
            shutil.copy(os.path.join(EXAMPLES, name), self.folder)
        self.put("bad.txt", b"RCRB 201708252005 60 Kmr\nnot a line of a log\n"
                            b"SSCYG 2017082520x0 <125 Kmr\n")

    def outputs(self, run, *plot_files):
        return (run.status, run.console, run.errors) + tuple(run.file(n) for n in plot_files)

    def test_two_runs_give_what_two_processes_give(self):
        for first, second in self.PAIRS:
            with self.subTest(first=first, second=second):
                fresh = [self.run_tool(b"", args=args) for args in (first, second)]
                for name in ("first.txt", "second.txt"):
                    if os.path.exists(os.path.join(self.folder, name)):
                        os.remove(os.path.join(self.folder, name))
                done = subprocess.run(TOOL[:-1] + [RUN_TWICE, "console1", "errors1", "console2",
                                                   "errors2"] + first + ["--"] + second,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                      cwd=self.folder, timeout=120)
                statuses = [int(word) for word in done.stdout.split()]
                read = Run(0, b"", self.folder).file
                for i, run in enumerate(fresh):
                    self.assertEqual(
                        (statuses[i], read("console%d" % (i + 1)), read("errors%d" % (i + 1))),
                        (run.status, run.console, run.errors))
                self.assertEqual(read("first.txt"), fresh[0].file("first.txt"))
                self.assertEqual(read("second.txt"), fresh[1].file("second.txt"))


def main():
    global TOOL, CONSOLE_CRLF, WINDOWS, HOLDER, RUN_TWICE
    parser = argparse.ArgumentParser()
    parser.add_argument("--holder", help="the Windows program that holds a file open")
    parser.add_argument("--run-twice", help="the program that runs the tool twice in one process")
    TOOL, args, rest = tool_tests.tool_command_line(parser)
    HOLDER = args.holder
    RUN_TWICE = args.run_twice and os.path.abspath(args.run_twice)
    CONSOLE_CRLF = WINDOWS = args.windows
    tool_tests.run_tests(rest)


if __name__ == "__main__":
    main()
