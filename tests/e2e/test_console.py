#!/usr/bin/env python3
"""The Windows executable in a real console: Wine's, on a tmux terminal.

For console code page 932 (the tool started alone in its console, as after a
double-click) and 65001 and 437 (started by cmd after chcp), the dialogue is
typed with a Japanese and a Korean data file name.  Each run checks the UT
prompt's text on the screen, the exit status, that lc.txt holds the bytes of
the Linux build, that the screen after the dialogue shows the piped console
output line by line, and the wait for Enter: shown when the tool is alone in
its console, never under cmd.  A Ctrl-C typed while the plot file is being
written must leave the earlier plot file and no temporary file.  The
Windows zip's README.txt, shown by `type` at code page 932, must read on the
screen line for line as its text.  Every step
waits for the text it needs to appear on the screen before it types.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import tool_tests
from screen import TIMEOUT, Screen, type_slips

TOOL = ""        # the .exe
EMULATOR = ""    # wine64
EXAMPLES = ""    # the examples folder: night.txt and its expected outputs
README_TXT = ""  # the Windows zip's README.txt
HOLDER = ""      # tests/windows/hold_file.exe, which types into the console

PROMPTS = ["data file name = ", "UTに変換しますか (y/n) ", "y axis =", "x axis ="]
HOLD = "Press Enter to close this window."
ANSWERS = ["n", "16", "40"]


def windows_path(path):
    """The name Wine gives `path`: S: for the tests' scratch folder, which
    the build's wine-run makes that drive (see tests/wine-run.in), Z: for the
    rest of the file system."""
    scratch = os.path.realpath(tempfile.gettempdir())
    path = os.path.realpath(path)
    if path == scratch or path.startswith(scratch + os.sep):
        return "S:" + (path[len(scratch):] or os.sep).replace("/", "\\")
    return "Z:" + path.replace("/", "\\")


def example(name):
    with open(os.path.join(EXAMPLES, name), "rb") as f:
        return f.read()


def piped_lines():
    """The console lines of the example after its prompts, as a pipe gets them."""
    console = example("night.expected-console")
    prompts = ("\n" + PROMPTS[0] + "\n" + PROMPTS[1] + "\n" + PROMPTS[2] + PROMPTS[3])
    shift_jis = prompts.encode("shift_jis")
    assert console.startswith(shift_jis)
    return [line.rstrip() for line in console[len(shift_jis):].decode("ascii").split("\n")]


def locales():
    return subprocess.run(["locale", "-a"], stdout=subprocess.PIPE).stdout.decode().split()


def as_wine_splits(line, shown):
    """True when `shown` is `line` with one Shift_JIS double-byte character
    broken in two, as Wine's type breaks one now and then where its reading
    of a file ends a piece: the lead byte shown alone (as a middle dot) and
    the trail byte read as a character of its own."""
    for i, character in enumerate(line):
        data = character.encode("cp932", "replace")
        if len(data) != 2:
            continue
        broken = "\u30fb" + bytes([data[1]]).decode("cp932", "replace")
        if line[:i] + broken + line[i + 1:] == shown:
            return True
    return False


class Console(tool_tests.Case):
    def setUp(self):
        # Wine takes code page 932 from a Japanese locale; tests/setup makes it.
        self.assertIn("ja_JP.utf8", locales(), "no ja_JP.UTF-8 locale: run tests/setup")
        self.assertIsNotNone(shutil.which("tmux"), "no tmux: run tests/setup")
        self.top = tempfile.mkdtemp(prefix="nightplot-console-")
        self.addCleanup(shutil.rmtree, self.top)
        self.environment = dict(os.environ, LANG="ja_JP.UTF-8", LC_ALL="ja_JP.UTF-8",
                                TERM="xterm", WINEDEBUG="-all")
        self.environment.pop("TMUX", None)

    def start(self, name, code_page):
        """The tool started at a console in a folder of its own that holds the
        example as `name`: alone in its console (code page 932) when
        `code_page` is None, else under cmd after chcp."""
        self.folder = tempfile.mkdtemp(prefix="run-", dir=self.top)
        path = os.path.join(self.folder, *name.split("\\"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(example("night.txt"))
        program = windows_path(TOOL)
        if code_page is None:
            # Started on its own: the console is the tool's alone, code page 932.
            command = ["sh", "-c", '"$0" "$1"; echo "STATUS=$?"', EMULATOR, TOOL]
        else:
            with open(os.path.join(self.folder, "run.bat"), "w", newline="\r\n") as f:
                # The run ends its last line with the night key and a blank.
                f.write("@echo off\nchcp %d > nul\n%s\necho.\necho STATUS=%%ERRORLEVEL%%\n"
                        % (code_page, program))
            command = [EMULATOR, "cmd", "/c", "run.bat"]
        return Screen(self.folder, command, self.environment)

    def run_dialogue(self, name, code_page):
        """Types the dialogue in a folder of its own; returns the screen at the
        end and the status."""
        screen = self.start(name, code_page)
        try:
            return self.type_answers(screen, name, code_page)
        finally:
            screen.close()

    def type_answers(self, screen, name, code_page):
        screen.wait_for(PROMPTS[0].rstrip())
        screen.type(name)
        lines = screen.wait_for("(y/n)")
        prompt = [line for line in lines if "(y/n)" in line][0]
        self.assertEqual(prompt, PROMPTS[1].rstrip())
        screen.type(ANSWERS[0])
        screen.wait_for(PROMPTS[2])
        screen.type(ANSWERS[1])
        screen.wait_for(PROMPTS[3])
        screen.type(ANSWERS[2])
        if code_page is None:
            screen.wait_for(HOLD)
            screen.type("")
        lines = screen.wait_for("STATUS=")
        end = [i for i, line in enumerate(lines) if line.startswith("STATUS=")][0]
        return lines[:end + 1], int(lines[end][len("STATUS="):])

    def check_run(self, name, code_page):
        lines, status = self.run_dialogue(name, code_page)
        self.assertEqual(status, 0)
        with open(os.path.join(self.folder, "lc.txt"), "rb") as f:
            self.assertEqual(f.read(), example("night.expected-lc.txt"))
        # The screen after the last answer's line (its Enter ends it there,
        # where a pipe goes on): the echo, the range lines, the plots.
        start = [i for i, line in enumerate(lines) if line == PROMPTS[3] + ANSWERS[2]][0]
        shown = lines[start + 1:]
        expected = piped_lines()
        self.assertEqual(shown[:len(expected)], expected)
        after = [line for line in shown[len(expected):] if line]
        if code_page is None:
            self.assertEqual(after[0], HOLD)
        else:
            self.assertNotIn(HOLD, "\n".join(lines))
        self.assertEqual(after[-1], "STATUS=0")

    def test_ctrl_c_while_the_plot_file_is_written(self):
        # The console's output is slow enough that the run is still writing
        # its plot file when Ctrl-C is typed.  The shell ignores the
        # terminal's SIGINT: the tool gets Ctrl-C as Windows gives it, a
        # console event.  Wine ends the process with status 0 where Windows
        # gives STATUS_CONTROL_C_EXIT, so the status is not checked.
        folder = tempfile.mkdtemp(prefix="run-", dir=self.top)
        with open(os.path.join(folder, "data.txt"), "w") as f:
            f.write("".join("S 2017%02d%02d2100 12.%d A\n" % (1 + i // 28 % 12, 1 + i % 28, i % 10)
                            for i in range(3000)))
        earlier = b"an earlier plot (JST)\r\n"
        with open(os.path.join(folder, "lc.txt"), "wb") as f:
            f.write(earlier)
        command = ["sh", "-c", 'trap "" INT; "$0" "$1" -y 79 -x 79 data.txt; echo "STATUS=$?"',
                   EMULATOR, TOOL]
        screen = Screen(folder, command, self.environment)
        try:
            temporary = lambda: [n for n in os.listdir(folder) if n.startswith("nightplot-")]
            deadline = time.monotonic() + TIMEOUT
            while not temporary() and time.monotonic() < deadline:
                time.sleep(0.01)
            self.assertTrue(temporary(), "the run never opened its temporary file")
            screen.tmux("send-keys", "-t", "0", "C-c")
            screen.wait_for("STATUS=")
        finally:
            screen.close()
        self.assertEqual(temporary(), [])
        with open(os.path.join(folder, "lc.txt"), "rb") as f:
            self.assertEqual(f.read(), earlier)

    def piped_plot_file(self, answers):
        """lc.txt of the example's piped run of the .exe: the bytes of the Linux
        build, as the compare stage checks."""
        folder = tempfile.mkdtemp(prefix="piped-", dir=self.top)
        with open(os.path.join(folder, "night.txt"), "wb") as f:
            f.write(example("night.txt"))
        done = subprocess.run([EMULATOR, TOOL], input=answers, cwd=folder,
                              stdout=subprocess.DEVNULL, env=self.environment, timeout=TIMEOUT)
        self.assertEqual(done.returncode, 0)
        with open(os.path.join(folder, "lc.txt"), "rb") as f:
            return f.read()

    def status(self, lines):
        return int([line for line in lines if line.startswith("STATUS=")][0][len("STATUS="):])

    def test_slips_are_asked_again(self):
        # A name as Explorer's "Copy as path" gives it: whole, in quotes.
        expected = self.piped_plot_file(b"night.txt y 16 40")
        for code_page in (None, 65001, 437):
            with self.subTest(code_page=code_page):
                screen = self.start("my night.txt", code_page)
                try:
                    path = windows_path(os.path.join(self.folder, "my night.txt"))
                    type_slips(screen, "nigth.txt", path, "ｙ", None)
                    if code_page is None:
                        screen.wait_for(HOLD)
                        screen.type("")
                    lines = screen.wait_for("STATUS=")
                finally:
                    screen.close()
                self.assertEqual(self.status(lines), 0)
                self.assertIn("Please answer y or n.", lines)
                # The misspelt name is relative: the message says where it looked.
                folder = windows_path(self.folder)
                self.assertIn("(looked in %s)" % folder, lines)
                with open(os.path.join(self.folder, "lc.txt"), "rb") as f:
                    self.assertEqual(f.read(), expected)

    def start_batch(self, line, code_page=932, files=None):
        """`line` run by cmd at `code_page` in a folder that holds the example
        and `files`."""
        self.folder = tempfile.mkdtemp(prefix="run-", dir=self.top)
        files = dict({"night.txt": example("night.txt")}, **(files or {}))
        for name, data in files.items():
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(data)
        program = windows_path(TOOL)
        with open(os.path.join(self.folder, "run.bat"), "w", newline="\r\n") as f:
            f.write("@echo off\nchcp %d > nul\n%s\necho.\necho STATUS=%%ERRORLEVEL%%\n"
                    % (code_page, line.replace("PROGRAM", program)))
        return Screen(self.folder, [EMULATOR, "cmd", "/c", "run.bat"], self.environment)

    def test_missing_answer_on_a_line_of_its_own(self):
        # Ctrl-Z and Enter typed into the console's input by a program of the
        # tests: Wine's console on a terminal does not pass a typed Ctrl-Z on.
        holder = windows_path(HOLDER)
        screen = self.start_batch("start /b %s type night.txt n 16 ^^Z\nPROGRAM" % holder)
        try:
            lines = screen.wait_for("STATUS=")
        finally:
            screen.close()
        self.assertEqual(self.status(lines), 1)
        self.assertIn("Missing answer.", lines)
        self.assertFalse(any(line.startswith(PROMPTS[3]) and "Missing" in line for line in lines))
        # Standard error is the console too: it does not say it again.
        self.assertEqual(sum("Missing answer." in line for line in lines), 1, lines)

    def test_a_folder_named_and_a_japanese_ut_answer(self):
        # Windows denies a folder's opening; the reason says what it is, in
        # the user's language, as the system's reasons are.  「はい」 is yes.
        expected = self.piped_plot_file(b"night.txt y 16 40")
        screen = self.start("night.txt", 932)
        try:
            os.mkdir(os.path.join(self.folder, "obs"))
            screen.wait_for(PROMPTS[0].rstrip())
            screen.type("obs")
            screen.wait_for("Cannot open input file obs: フォルダーです.")
            screen.wait_for_count(PROMPTS[0].rstrip(), 2)
            screen.type("night.txt")
            for wanted, typed in (("(y/n)", "はい"), (PROMPTS[2], "16"), (PROMPTS[3], "40")):
                screen.wait_for(wanted.rstrip())
                screen.type(typed)
            lines = screen.wait_for("STATUS=")
        finally:
            screen.close()
        self.assertEqual(self.status(lines), 0)
        with open(os.path.join(self.folder, "lc.txt"), "rb") as f:
            self.assertEqual(f.read(), expected)

    def test_log_words_in_the_logs_encoding(self):
        # The words a note quotes from a UTF-8 or a Shift_JIS log read right
        # on the console at either code page, and a file of the notes gets
        # them in the ANSI code page (932 for the Japanese locale); a byte
        # that is neither is escaped on the console, kept in the file.
        words = ("RCRB 201708252030 63 Tny 観測\n"
                 "RCRB 2026年1月 6.0 Tny\n"
                 "RCRB 2026表 6.0 Tny\n")
        neither = b"RCRB 2026\xff 6.0 Tny\n"
        logs = {"UTF-8": words.encode("utf-8") + neither,
                "Shift_JIS": words.encode("cp932") + neither}
        start = "nightplot: log.txt:%d: not an observation: the time stamp '"
        notes = [start % 2 + "2026年1月", start % 3 + "2026表", start % 4 + "2026\\xff"]
        notes = [note + "' is not 12 digits" for note in notes]
        in_file = "".join(note + "\r\n" for note in notes).encode("cp932")
        in_file = in_file.replace(b"\\xff", b"\xff")
        for name, log in logs.items():
            for code_page in (932, 65001):
                with self.subTest(log=name, code_page=code_page):
                    screen = self.start_batch("PROGRAM --log -y 6 -x 10 log.txt\n"
                                              "PROGRAM --log -y 6 -x 10 log.txt 2> notes.txt",
                                              code_page, {"log.txt": log})
                    try:
                        lines = screen.wait_for("STATUS=")
                    finally:
                        screen.close()
                    self.assertEqual(self.status(lines), 0)
                    self.assertEqual([line for line in lines if line.startswith("nightplot:")], notes)
                    with open(os.path.join(self.folder, "notes.txt"), "rb") as f:
                        self.assertEqual(f.read(), in_file)

    def answer_all(self, screen, ut_answer):
        """Types the example's four answers, each after its prompt; the screen
        once the run is over.  Closes the screen."""
        try:
            for wanted, typed in ((PROMPTS[0], "night.txt"), ("(y/n)", ut_answer),
                                  (PROMPTS[2], "16"), (PROMPTS[3], "40")):
                screen.wait_for(wanted.rstrip())
                screen.type(typed)
            return screen.wait_for("STATUS=")
        finally:
            screen.close()

    def test_prompts_on_the_console_while_output_goes_to_a_file(self):
        lines = self.answer_all(self.start_batch("PROGRAM > out.txt"), "n")
        self.assertEqual(self.status(lines), 0)
        self.assertIn(PROMPTS[1] + "n", lines)  # the prompt read right on the console
        with open(os.path.join(self.folder, "out.txt"), "rb") as f:
            self.assertEqual(f.read().replace(b"\r\n", b"\n"), example("night.expected-console"))

    def test_ut_answers_by_their_first_letter(self):
        for answer, piped in (("Y", b"y"), ("n ええと", b"n"), ("Ｎｏ", b"n")):
            with self.subTest(answer=answer):
                expected = self.piped_plot_file(b"night.txt %s 16 40" % piped)
                lines = self.answer_all(self.start("night.txt", 932), answer)
                self.assertEqual(self.status(lines), 0)
                with open(os.path.join(self.folder, "lc.txt"), "rb") as f:
                    self.assertEqual(f.read(), expected)

    def test_the_wait_takes_no_enter_typed_ahead(self):
        # A paste of all four answers that ends in a blank line: the blank
        # line is typed ahead of the wait and must not end it.
        screen = self.start("night.txt", None)
        try:
            screen.wait_for(PROMPTS[0].rstrip())
            keys = []
            for answer in ["night.txt"] + ANSWERS:
                keys += ["-l", answer, ";", "send-keys", "-t", "0", "Enter", ";",
                         "send-keys", "-t", "0"]
            screen.tmux("send-keys", "-t", "0", *keys, "Enter")
            screen.wait_for(HOLD)
            # The run is done and waits: it must still be waiting once the
            # console has had its typed-ahead line.
            time.sleep(1)
            self.assertEqual(screen.count("STATUS="), 0)
            screen.type("")
            lines = screen.wait_for("STATUS=")
        finally:
            screen.close()
        self.assertEqual(self.status(lines), 0)

    def test_readme_txt_under_type_at_code_page_932(self):
        folder = tempfile.mkdtemp(prefix="run-", dir=self.top)
        with open(README_TXT, "rb") as f:
            readme = f.read()
        with open(os.path.join(folder, "README.txt"), "wb") as f:
            f.write(readme)
        with open(os.path.join(folder, "run.bat"), "w", newline="\r\n") as f:
            f.write("@echo off\nchcp 932 > nul\ntype README.txt\necho.\necho STATUS=%ERRORLEVEL%\n")
        screen = Screen(folder, [EMULATOR, "cmd", "/c", "run.bat"], self.environment)
        try:
            lines = screen.wait_for("STATUS=")
        finally:
            screen.close()
        expected = [line.rstrip() for line in readme.decode("cp932").split("\r\n")]
        while expected and expected[-1] == "":
            expected.pop()
        start = lines.index(expected[0])
        shown = lines[start:start + len(expected)]
        self.assertEqual(len(shown), len(expected))
        broken = 0
        for line, seen in zip(expected, shown):
            if seen != line and as_wine_splits(line, seen):
                broken += 1  # Wine's own fault, not the guide's
                continue
            self.assertEqual(seen, line)
        self.assertLessEqual(broken, 3)
        after = [line for line in lines[start + len(expected):] if line]
        self.assertEqual(after[0], "STATUS=0")

    def test_the_zip_guides_answers_after_a_double_click(self):
        # README.txt's dialogue: each prompt's line, then the answer to type.
        with open(README_TXT, "rb") as f:
            guide = f.read().decode("cp932").split("\r\n")
        answers = []
        for prompt in PROMPTS:
            line = [l.strip() for l in guide if l.strip().startswith(prompt.rstrip())][0]
            answers.append(line[len(prompt.rstrip()):].split()[0])
        self.assertEqual(answers, ["examples\\night.txt"] + ANSWERS)
        self.check_run(answers[0], None)

    def test_code_page_932_alone_in_its_console(self):
        for name in ("観測.txt", "관측.txt"):
            with self.subTest(name=name):
                self.check_run(name, None)

    def test_code_page_65001_under_cmd(self):
        for name in ("観測.txt", "관측.txt"):
            with self.subTest(name=name):
                self.check_run(name, 65001)

    def test_code_page_437_under_cmd(self):
        for name in ("観測.txt", "관측.txt"):
            with self.subTest(name=name):
                self.check_run(name, 437)


def main():
    global TOOL, EMULATOR, EXAMPLES, README_TXT, HOLDER
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--emulator", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--readme-txt", required=True)
    parser.add_argument("--holder", required=True)
    args, rest = parser.parse_known_args()
    HOLDER = os.path.abspath(args.holder)
    TOOL, EMULATOR, EXAMPLES, README_TXT = (os.path.abspath(args.tool), args.emulator,
                                            os.path.abspath(args.examples),
                                            os.path.abspath(args.readme_txt))
    result = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() and result.testsRun > 0 else 1)


if __name__ == "__main__":
    main()
