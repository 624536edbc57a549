#!/usr/bin/env python3
"""The Linux executable typed at in a real terminal: tmux's.

Answers typed by a person are a line each and a slip is asked for again;
the prompt is UTF-8 on any terminal that is not Shift_JIS, the C locale's
included.  Each run waits for the screen text before it types, then checks
the screen, the exit status and lc.txt against the bytes of a piped run.
"""

import argparse
import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import tool_tests
from screen import DATA_PROMPT, UT_PROMPT, Screen, type_slips

TOOL = ""      # the executable
EXAMPLES = ""  # the examples folder


def example(name):
    with open(os.path.join(EXAMPLES, name), "rb") as f:
        return f.read()


class Terminal(tool_tests.Case):
    def setUp(self):
        self.assertIsNotNone(shutil.which("tmux"), "no tmux: run tests/setup")
        self.folder = tempfile.mkdtemp(prefix="nightplot-terminal-")
        self.addCleanup(shutil.rmtree, self.folder)
        for name in ("night.txt", "my night.txt"):
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(example("night.txt"))

    def piped_plot_file(self, ut):
        """lc.txt of the example's piped run, the bytes the typed one must give."""
        answers = b"night.txt %s 16 40" % (b"y" if ut else b"n")
        done = subprocess.run([TOOL], input=answers, cwd=self.folder, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, timeout=60)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        path = os.path.join(self.folder, "lc.txt")
        with open(path, "rb") as f:
            plot = f.read()
        os.remove(path)
        return plot

    def screen(self, locale, shell_line='"$0"'):
        # The typed answers' history goes to the test's own home folder.
        environment = dict(os.environ, LANG=locale, LC_ALL=locale, TERM="xterm",
                           HOME=self.folder)
        for name in ("XDG_STATE_HOME", "NIGHTPLOT_HISTORY"):
            environment.pop(name, None)
        environment.pop("TMUX", None)
        command = ["sh", "-c", shell_line + '; echo "STATUS=$?"', TOOL]
        screen = Screen(self.folder, command, environment)
        self.addCleanup(screen.close)
        return screen

    def plot_file(self):
        path = os.path.join(self.folder, "lc.txt")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def status(self, lines):
        """The shell's STATUS= line: the run's last line ends without a break."""
        return [line[line.index("STATUS="):] for line in lines if "STATUS=" in line][0]

    def test_slips_are_asked_again(self):
        expected = self.piped_plot_file(ut=True)
        for locale in ("C.UTF-8", "C"):
            with self.subTest(locale=locale):
                screen = self.screen(locale)
                type_slips(screen, "nigth.txt", "my night.txt", "ｙ", "No such file or directory.")
                lines = screen.wait_for("STATUS=")
                self.assertEqual(self.status(lines), "STATUS=0")
                # The Japanese prompt reads right, also in the C locale.
                self.assertIn(UT_PROMPT + "x", lines)
                self.assertIn("Please answer y or n.", lines)
                self.assertEqual(self.plot_file(), expected)
                os.remove(os.path.join(self.folder, "lc.txt"))
                screen.close()

    def test_ut_answers_by_their_first_letter(self):
        for answer, ut in (("Y", True), ("yes", True), ("n ええと", False), ("Ｎ", False),
                           ("はい", True), ("　いいえ　", False), ("ｙ", True)):
            with self.subTest(answer=answer):
                expected = self.piped_plot_file(ut)
                screen = self.screen("C.UTF-8")
                for wanted, typed in ((DATA_PROMPT, "night.txt"), ("(y/n)", answer),
                                      ("y axis =", "16"), ("x axis =", "40")):
                    screen.wait_for(wanted.rstrip())
                    screen.type(typed)
                self.assertEqual(self.status(screen.wait_for("STATUS=")), "STATUS=0")
                self.assertEqual(self.plot_file(), expected)
                os.remove(os.path.join(self.folder, "lc.txt"))
                screen.close()

    def test_ctrl_d_at_a_prompt(self):
        screen = self.screen("C.UTF-8")
        screen.wait_for(DATA_PROMPT.rstrip())
        screen.type("night.txt")
        screen.wait_for("(y/n)")
        screen.tmux("send-keys", "-t", "0", "C-d")
        lines = screen.wait_for("STATUS=")
        self.assertEqual(self.status(lines), "STATUS=1")
        # The message has a line of its own, after the prompt's.
        self.assertIn("Missing answer.", lines)
        self.assertIsNone(self.plot_file())

    def test_missing_answer_said_once_on_the_terminal(self):
        # Standard error says it again only when it is not the terminal the
        # dialogue is on; standard output elsewhere gets its own line.
        for shell_line, screen_lines, error_file, output_file in (
                ('"$0"', 1, None, None),
                ('"$0" 2>errors.txt', 1, b"nightplot: Missing answer.\n", None),
                ('"$0" >out.txt', 1, None, b"Missing answer.\n"),
                ('"$0" >out.txt 2>errors.txt', 1, b"nightplot: Missing answer.\n",
                 b"Missing answer.\n")):
            with self.subTest(shell_line=shell_line):
                screen = self.screen("C.UTF-8", shell_line)
                screen.wait_for(DATA_PROMPT.rstrip())
                screen.tmux("send-keys", "-t", "0", "C-d")
                lines = screen.wait_for("STATUS=")
                self.assertEqual(self.status(lines), "STATUS=1")
                self.assertEqual(screen.count("Missing answer."), screen_lines, lines)
                for name, wanted in (("errors.txt", error_file), ("out.txt", output_file)):
                    path = os.path.join(self.folder, name)
                    if wanted is not None:
                        with open(path, "rb") as f:
                            self.assertTrue(f.read().endswith(wanted), name)
                        os.remove(path)
                screen.close()

    def test_missing_answer_on_another_terminal_for_standard_error(self):
        # Two ptys: the dialogue's, and another one that standard error goes to.
        dialogue, dialogue_end = pty.openpty()
        errors, errors_end = pty.openpty()
        child = subprocess.Popen([TOOL], stdin=dialogue_end, stdout=dialogue_end,
                                 stderr=errors_end, cwd=self.folder, start_new_session=True,
                                 env=dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8",
                                          TERM="dumb", HOME=self.folder))
        os.close(dialogue_end)
        os.close(errors_end)
        shown = read_until(dialogue, b"", b"data file name =")
        os.write(dialogue, b"\x04")
        self.assertEqual(child.wait(timeout=60), 1)
        self.assertEqual(read_until(errors, b"", b"\n"), b"nightplot: Missing answer.\r\n")
        self.assertEqual(read_until(dialogue, shown, b"Missing answer.").count(b"Missing"), 1)
        os.close(dialogue)
        os.close(errors)


def read_until(leader, shown, wanted):
    """What the pty `leader` shows once `wanted` is among it; fails after a minute."""
    deadline = time.monotonic() + 60
    while wanted not in shown:
        assert time.monotonic() < deadline, "%r never appeared in %r" % (wanted, shown)
        ready, _, _ = select.select([leader], [], [], 1)
        if ready:
            try:
                shown += os.read(leader, 4096)
            except OSError:  # the other end closed, with nothing more to read
                time.sleep(0.1)
    return shown


def main():
    global TOOL, EXAMPLES
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--examples", required=True)
    args, rest = parser.parse_known_args()
    TOOL, EXAMPLES = os.path.abspath(args.tool), os.path.abspath(args.examples)
    result = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() and result.testsRun > 0 else 1)


if __name__ == "__main__":
    main()
