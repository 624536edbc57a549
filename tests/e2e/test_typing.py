#!/usr/bin/env python3
"""Answers typed at a real terminal, as a person types them: tmux's, and a
pty of the test's own for a Shift_JIS terminal.

Editing with the arrow keys and recalling earlier answers (with the line
editor), names shown as escapes, dropped and shell-quoted names, the folder
looked in, the prompts on the terminal while standard output goes to a file,
and the system's reasons in the user's language.  HOME and the history file
are the test's own; every run's plot file is checked against a piped run's.
"""

import argparse
import os
import pty
import select
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

import tool_tests
from screen import DATA_PROMPT, UT_PROMPT, Screen

TOOL = ""             # the executable
EXAMPLES = ""         # the examples folder
LINE_EDITOR = False   # the executable edits typed answers with its line editor


def example(name):
    with open(os.path.join(EXAMPLES, name), "rb") as f:
        return f.read()


def needs_line_editor(test):
    def run(self):
        if not LINE_EDITOR:
            self.skipTest("built without the line editor")
        test(self)
    run.__name__ = test.__name__
    return run


class Typing(tool_tests.Case):
    def setUp(self):
        self.assertIsNotNone(shutil.which("tmux"), "no tmux: run tests/setup")
        self.folder = tempfile.mkdtemp(prefix="nightplot-typing-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.home = os.path.join(self.folder, "home")
        os.mkdir(self.home)
        self.work = os.path.join(self.folder, "obs")
        os.mkdir(self.work)
        for name in ("night.txt", "my night.txt", "it's.txt"):
            self.put(name, example("night.txt"))
        self.history = os.path.join(self.home, ".local", "state", "nightplot", "history")

    def put(self, name, data, folder=None):
        folder = folder or self.work
        if isinstance(name, bytes):  # a name in another encoding than the test's
            folder = os.fsencode(folder)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)

    def environment(self, locale="C.UTF-8", **more):
        environment = dict(os.environ, LANG=locale, LC_ALL=locale, TERM="xterm",
                           HOME=self.home)
        for name in ("TMUX", "XDG_STATE_HOME", "NIGHTPLOT_HISTORY"):
            environment.pop(name, None)
        environment.update(more)
        return environment

    def screen(self, shell_line='"$0"', locale="C.UTF-8", **more):
        command = ["sh", "-c", shell_line + '; echo "STATUS=$?"', TOOL]
        screen = Screen(self.work, command, self.environment(locale, **more))
        self.addCleanup(screen.close)
        return screen

    def piped_run(self, answers):
        """Standard output and lc.txt of a piped run, which a typed one must give."""
        done = subprocess.run([TOOL], input=answers, cwd=self.work, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=60)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        return done.stdout, self.take_plot_file()

    def take_plot_file(self):
        path = os.path.join(self.work, "lc.txt")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            plot = f.read()
        os.remove(path)
        return plot

    def status(self, lines):
        return [line[line.index("STATUS="):] for line in lines if "STATUS=" in line][0]

    def keys(self, screen, *keys):
        screen.tmux("send-keys", "-t", "0", *keys)

    def answer_the_rest(self, screen, ut="n"):
        for wanted, typed in (("(y/n)", ut), ("y axis =", "16"), ("x axis =", "40")):
            screen.wait_for(wanted)
            screen.type(typed)

    def finish(self, screen, ut="n"):
        """Answers the three last questions; the screen at the end, status 0,
        and the plot file the piped run gives."""
        _, expected = self.piped_run(b"night.txt %s 16 40" % ut.encode())
        self.answer_the_rest(screen, ut)
        lines = screen.wait_for("STATUS=")
        self.assertEqual(self.status(lines), "STATUS=0")
        self.assertEqual(self.take_plot_file(), expected)
        return lines

    @needs_line_editor
    def test_a_slip_mended_with_the_arrow_keys(self):
        screen = self.screen()
        screen.wait_for(DATA_PROMPT.rstrip())
        self.keys(screen, "-l", "nigh.txt")
        self.keys(screen, "Left", "Left", "Left", "Left")
        self.keys(screen, "-l", "t")
        self.keys(screen, "Enter")
        self.finish(screen)
        # Home and End, Backspace over a Japanese character, Delete and Ctrl-U.
        self.put("夜.txt", example("night.txt"))
        screen = self.screen()
        screen.wait_for(DATA_PROMPT.rstrip())
        self.keys(screen, "-l", "junk")
        self.keys(screen, "C-u")
        self.keys(screen, "-l", "夜夜.txtx")
        self.keys(screen, "BSpace", "Home", "Delete")
        self.keys(screen, "End", "Enter")
        screen.wait_for("(y/n)")
        self.answer_the_rest(screen)
        self.assertEqual(self.status(screen.wait_for("STATUS=")), "STATUS=0")

    @needs_line_editor
    def test_earlier_answers_recalled_by_question(self):
        screen = self.screen()
        screen.wait_for(DATA_PROMPT.rstrip())
        screen.type("nigth.txt")  # a slip: not kept, as it was not taken
        screen.wait_for_count(DATA_PROMPT.rstrip(), 2)
        screen.type("night.txt")
        screen.wait_for("(y/n)")
        screen.type("x")  # slips at the other questions are not kept either
        screen.wait_for("Please answer y or n.")
        screen.wait_for_count("(y/n)", 2)
        screen.type("\u3000y ")  # the blanks around a taken answer are not kept
        screen.wait_for("y axis =")
        screen.type("99")
        screen.wait_for("y axis must be an integer")
        self.finish(screen, ut="y")
        with open(self.history, encoding="utf-8") as f:
            self.assertEqual(f.read(), "0 night.txt\n1 y\n2 16\n3 40\n")
        self.assertEqual(os.stat(self.history).st_mode & 0o777, 0o600)
        # A later run: Up gives each question's own latest answer.
        screen = self.screen()
        for wanted in (DATA_PROMPT.rstrip(), "(y/n)", "y axis =", "x axis ="):
            screen.wait_for(wanted)
            self.keys(screen, "Up", "Enter")
        lines = screen.wait_for("STATUS=")
        self.assertEqual(self.status(lines), "STATUS=0")
        self.assertIn(DATA_PROMPT + "night.txt", lines)
        self.assertIn("y axis =16", lines)
        _, expected = self.piped_run(b"night.txt y 16 40")
        # Up twice at the name: no slip before it, the name stays, and
        # Down comes back to the line being typed.
        screen = self.screen()
        screen.wait_for(DATA_PROMPT.rstrip())
        self.keys(screen, "-l", "typed")
        self.keys(screen, "Up", "Up")
        screen.wait_for(DATA_PROMPT + "night.txt")
        self.keys(screen, "Down", "Enter")
        screen.wait_for("Cannot open input file typed")
        self.assertEqual(screen.count("nigth.txt"), 0)
        self.keys(screen, "C-d")
        self.assertEqual(self.status(screen.wait_for("STATUS=")), "STATUS=1")

    def test_tab_puts_a_tab_in_the_answer(self):
        # Tab completes no name: "nig" and a tab names no file (the tab is a
        # blank around the name); the history keeps only the taken name.
        screen = self.screen()
        screen.wait_for(DATA_PROMPT.rstrip())
        self.keys(screen, "-l", "nig")
        self.keys(screen, "Tab", "Enter")
        screen.wait_for("Cannot open input file nig: No such file or directory.")
        screen.wait_for_count(DATA_PROMPT.rstrip(), 2)
        screen.type("night.txt")
        self.finish(screen)
        if LINE_EDITOR:
            with open(self.history, encoding="utf-8") as f:
                self.assertEqual(f.read().split("\n")[:2], ["0 night.txt", "1 n"])

    @needs_line_editor
    def test_the_history_file_turned_off_or_unwritable(self):
        for more in ({"NIGHTPLOT_HISTORY": ""},
                     {"XDG_STATE_HOME": os.path.join(self.folder, "locked")}):
            with self.subTest(more=more):
                os.makedirs(os.path.join(self.folder, "locked"), mode=0o500, exist_ok=True)
                screen = self.screen(**more)
                screen.wait_for(DATA_PROMPT.rstrip())
                screen.type("night.txt")
                lines = self.finish(screen)
                self.assertFalse(os.path.exists(self.history))
                self.assertFalse(any("history" in line for line in lines))
                screen.close()
        if os.geteuid() == 0:
            return  # root writes into a folder without write permission
        self.assertEqual(os.listdir(os.path.join(self.folder, "locked")), [])

    def typed_run(self, typed="night.txt", **more):
        """A run whose data file name is `typed`, then Up and Enter at the
        name's prompt where `typed` is None; the screen at its end."""
        screen = self.screen(**more)
        screen.wait_for(DATA_PROMPT.rstrip())
        if typed is None:
            self.keys(screen, "Up", "Enter")
        else:
            screen.type(typed)
        lines = self.finish(screen)
        screen.close()
        return lines

    @needs_line_editor
    def test_a_history_in_a_folder_others_can_write_is_not_used(self):
        shared = os.path.join(self.folder, "shared")
        os.mkdir(shared)
        os.chmod(shared, 0o777)
        planted = os.path.join(shared, "history")
        with open(planted, "w") as f:
            f.write("0 night.txt\n")
        screen = self.screen(NIGHTPLOT_HISTORY=planted)
        screen.wait_for(DATA_PROMPT.rstrip())
        self.keys(screen, "Up", "Enter")  # nothing recalled: the question again
        screen.wait_for_count(DATA_PROMPT.rstrip(), 2)
        screen.type("night.txt")
        self.finish(screen)
        with open(planted) as f:
            self.assertEqual(f.read(), "0 night.txt\n")
        self.assertEqual(os.listdir(shared), ["history"])

    @needs_line_editor
    def test_history_files_of_every_kind(self):
        folder = os.path.dirname(self.history)
        os.makedirs(folder, mode=0o700)
        # A FIFO is passed over, without waiting for a writer, and stays.
        os.mkfifo(self.history)
        self.typed_run()
        self.assertTrue(stat.S_ISFIFO(os.lstat(self.history).st_mode))
        os.remove(self.history)
        # A file of 1 GiB (most of it a hole), whose last 64 KiB are read,
        # past a line too long for an answer.  They start inside a line, at
        # or just before bytes that look like an answer: that line is none.
        ending = "0 " + "x" * 600 + "\n0 night.txt\n"
        body = "0 old.txt\n" * 6000
        for cut in ("1 cut\n", "z1 cut\n"):
            pad = "#" * (64 * 1024 - len(cut) - len(body) - len(ending) - 1) + "\n"
            with open(self.history, "w") as f:
                f.write("0 old.txt\n" * 1000)
                f.seek(1 << 30)
                f.write("0 zz" + cut + body + pad + ending)
            self.typed_run(None)
            with open(self.history) as f:
                kept = f.read().split("\n")
            self.assertEqual(kept[-2:], ["3 40", ""])
            self.assertIn("0 night.txt", kept)
            self.assertIn("0 old.txt", kept)
            self.assertNotIn("1 cut", kept)
            self.assertNotIn("0 " + "x" * 600, kept)
        self.assertLessEqual(len(kept), 4 * 100 + 1)
        # A file made read-only stays as it was.
        os.chmod(self.history, 0o400)
        with open(self.history, "rb") as f:
            before = f.read()
        self.typed_run("night.txt")
        with open(self.history, "rb") as f:
            self.assertEqual(f.read(), before)
        # A link that NIGHTPLOT_HISTORY names is written through.
        link = os.path.join(folder, "link")
        os.symlink("kept", link)
        with open(os.path.join(folder, "kept"), "w") as f:
            f.write("0 night.txt\n")
        self.typed_run(None, NIGHTPLOT_HISTORY=link)
        self.assertTrue(os.path.islink(link))
        with open(os.path.join(folder, "kept")) as f:
            self.assertEqual(f.read(), "0 night.txt\n1 n\n2 16\n3 40\n")
        self.assertEqual(sorted(os.listdir(folder)), ["history", "kept", "link"])

    def history_lines(self, path=None):
        with open(path or self.history, encoding="utf-8") as f:
            return f.read().split("\n")[:-1]

    @needs_line_editor
    def test_a_question_keeps_its_latest_100_answers(self):
        os.makedirs(os.path.dirname(self.history), mode=0o700)
        older = ["0 old%03d.txt" % i for i in range(120)]
        with open(self.history, "w") as f:
            f.write("".join(line + "\n" for line in older + ["2 16"]))
        self.typed_run()
        self.assertEqual(self.history_lines(),
                         older[21:] + ["0 night.txt", "1 n", "2 16", "3 40"])

    @needs_line_editor
    def test_answers_of_511_bytes_are_kept_and_longer_ones_are_not(self):
        # An answer's slot holds 511 bytes and its end: one of 512 is not
        # kept, neither from the file nor typed, and the answers beside it
        # stay whole.  The y axis is taken with 511 bytes (16 with leading
        # zeros), the x axis with 512, which no later answer would write
        # over; the names typed before night.txt were not taken.
        _, expected = self.piped_run(b"night.txt n 16 40")
        os.makedirs(os.path.dirname(self.history), mode=0o700)
        read = ["0 " + "a" * 511, "0 " + "b" * 512, "0 before.txt"]
        with open(self.history, "w") as f:
            f.write("".join(line + "\n" for line in read))
        screen = self.screen()
        for count, typed in enumerate(("c" * 511, "d" * 512, "night.txt"), start=1):
            screen.wait_for_count(DATA_PROMPT.rstrip(), count)
            screen.type(typed)
        for wanted, count, typed in (("(y/n)", 1, "n"), ("y axis =", 1, "0" * 509 + "16"),
                                     ("x axis =", 1, "0" * 509 + "99"),  # out of range
                                     ("x axis =", 2, "0" * 510 + "40")):
            screen.wait_for_count(wanted, count)
            screen.type(typed)
        self.assertEqual(self.status(screen.wait_for("STATUS=")), "STATUS=0")
        self.assertEqual(self.take_plot_file(), expected)
        self.assertEqual(self.history_lines(),
                         [read[0], read[2], "0 night.txt", "1 n", "2 " + "0" * 509 + "16"])

    @needs_line_editor
    def test_up_recalls_only_the_same_questions_answers(self):
        # In the run's first answer to the UT question, Up finds no answer
        # to it: the data file's name, typed just before, is not recalled,
        # and the empty line asks again.
        screen = self.screen()
        screen.wait_for(DATA_PROMPT.rstrip())
        screen.type("night.txt")
        screen.wait_for("(y/n)")
        self.keys(screen, "Up", "Enter")
        screen.wait_for_count("(y/n)", 2)
        self.assertEqual(screen.count("Please answer y or n."), 0)
        self.finish(screen)
        self.assertEqual(self.history_lines(), ["0 night.txt", "1 n", "2 16", "3 40"])

    @needs_line_editor
    def test_the_history_folders_are_made_for_the_user_alone(self):
        # Mode 0700 whatever the umask leaves, under HOME and under an
        # absolute XDG_STATE_HOME alike.
        state = os.path.join(self.folder, "xdg", "state")
        for more, made in (({}, [os.path.join(self.home, ".local"),
                                 os.path.join(self.home, ".local", "state"),
                                 os.path.dirname(self.history)]),
                           ({"XDG_STATE_HOME": state}, [os.path.dirname(state), state,
                                                        os.path.join(state, "nightplot")])):
            with self.subTest(more=more):
                screen = self.screen('umask 022; "$0"', **more)
                screen.wait_for(DATA_PROMPT.rstrip())
                screen.type("night.txt")
                self.finish(screen)
                screen.close()
                self.assertEqual([stat.S_IMODE(os.stat(folder).st_mode) for folder in made],
                                 [0o700] * 3)
                self.assertTrue(os.path.isfile(os.path.join(made[-1], "history")))

    @needs_line_editor
    def test_a_relative_xdg_state_home_is_ignored(self):
        # A relative path is no XDG base folder: the history goes where it
        # goes without one, and nothing is made under the current folder.
        self.typed_run(XDG_STATE_HOME="state")
        self.assertEqual(self.history_lines(), ["0 night.txt", "1 n", "2 16", "3 40"])
        self.assertFalse(os.path.exists(os.path.join(self.work, "state")))

    @needs_line_editor
    def test_two_runs_at_once_keep_both_their_answers(self):
        self.put("other.txt", example("night.txt"))
        first, second = self.screen(), self.screen()
        for screen, name in ((first, "night.txt"), (second, "other.txt")):
            screen.wait_for(DATA_PROMPT.rstrip())
            screen.type(name)
            screen.wait_for("(y/n)")
        for screen in (first, second):
            self.answer_the_rest(screen)
            self.assertEqual(self.status(screen.wait_for("STATUS=")), "STATUS=0")
        with open(self.history) as f:
            kept = f.read().split("\n")
        self.assertIn("0 night.txt", kept)
        self.assertIn("0 other.txt", kept)

    def row_of(self, screen, text):
        """The last row of the window that holds `text` (no row is joined),
        or "" while none does."""
        rows = [row.rstrip() for row in screen.tmux("capture-pane", "-p").split("\n")]
        return ([row for row in rows if text in row] or [""])[-1]

    def cursor_column(self, screen):
        return int(screen.tmux("display-message", "-p", "-t", "0", "#{cursor_x}"))

    def resize(self, screen, columns):
        screen.tmux("resize-window", "-t", "0", "-x", str(columns))

    @needs_line_editor
    def test_a_japanese_line_edited_while_the_window_is_resized(self):
        # The answer stays on one row, scrolled sideways in a narrow window
        # and redrawn whole in a wide one (on a row of its own below when
        # the window is narrowed under it: the last row holding it is the
        # editor's); the run goes on, the typed line as typed.  The UT
        # prompt alone is wider than 18 columns.
        name = "観測/ミラ 2026.txt"
        screen = self.screen(locale="ja_JP.UTF-8")
        screen.wait_for(DATA_PROMPT.rstrip())
        self.keys(screen, "-l", name)
        screen.wait_for(DATA_PROMPT + name)
        self.resize(screen, 32)
        # 17 + 18 columns and the cursor's: the start of the prompt goes.
        screen.wait_until(lambda lines: self.row_of(screen, "2026.txt") ==
                          " file name = " + name, "the name at 32 columns")
        self.keys(screen, "-l", "x")
        screen.wait_until(lambda lines: self.row_of(screen, "2026.txt") ==
                          "file name = " + name + "x", "x at 32 columns")
        # Widened, the row keeps its start until all of it fits.
        for columns, shown in ((18, "測/ミラ 2026.txtx"), (20, "測/ミラ 2026.txtx"),
                               (36, "測/ミラ 2026.txtx"), (80, DATA_PROMPT + name + "x")):
            self.resize(screen, columns)
            screen.wait_until(lambda lines: self.row_of(screen, "2026.txt").endswith(shown),
                              "%r at %d columns" % (shown, columns))
        self.keys(screen, "Enter")
        screen.wait_for("Cannot open input file %s: " % (name + "x"))
        screen.wait_for_count(DATA_PROMPT.rstrip(), 2)
        screen.type("night.txt")
        screen.wait_for("(y/n)")
        self.resize(screen, 18)
        self.keys(screen, "-l", "ｎ")
        screen.wait_until(lambda lines: self.row_of(screen, "ｎ").endswith("(y/n) ｎ"),
                          "ｎ at 18 columns")
        for columns in (20, 80):
            self.resize(screen, columns)
        screen.wait_for(UT_PROMPT + "ｎ")
        self.keys(screen, "Enter")
        lines = self.finish(screen)
        self.assertIn(UT_PROMPT + "ｎ", lines)

    @needs_line_editor
    def test_japanese_characters_edited_in_the_middle_of_a_name(self):
        # Home, 観, Right and Delete: the cursor after 観, two columns on,
        # then the / deleted; Backspace over a full-width character.
        screen = self.screen(locale="ja_JP.UTF-8")
        screen.wait_for(DATA_PROMPT.rstrip())
        self.keys(screen, "-l", "測/ミラ 2026.txtX")
        screen.wait_for(DATA_PROMPT + "測/ミラ 2026.txtX")
        self.keys(screen, "Home")
        self.keys(screen, "-l", "観")
        screen.wait_for(DATA_PROMPT + "観測/ミラ 2026.txtX")
        self.assertEqual(self.cursor_column(screen), len(DATA_PROMPT) + 2)
        self.keys(screen, "Right", "Delete")
        screen.wait_for(DATA_PROMPT + "観測ミラ 2026.txtX")
        self.assertEqual(self.cursor_column(screen), len(DATA_PROMPT) + 4)
        self.keys(screen, "End", "BSpace", "Home", "Right", "BSpace")
        screen.wait_for(DATA_PROMPT + "測ミラ 2026.txt")
        self.assertEqual(self.cursor_column(screen), len(DATA_PROMPT))
        self.keys(screen, "Enter")
        screen.wait_for("Cannot open input file 測ミラ 2026.txt: ")
        self.keys(screen, "C-d")
        self.assertEqual(self.status(screen.wait_for("STATUS=")), "STATUS=1")

    def terminal_settings(self, name):
        with open(os.path.join(self.work, name)) as f:
            return f.read()

    @needs_line_editor
    def test_the_terminal_is_put_back_when_a_signal_ends_the_run(self):
        # Ctrl-C while a line is edited, and a SIGTERM: the terminal's
        # settings after the run are those before it.
        line = 'trap : INT; stty -g > before.txt; "$0"; s=$?; stty -g > after.txt; (exit $s)'
        for ending, status in (("C-c", "STATUS=130"), (signal.SIGTERM, "STATUS=143")):
            with self.subTest(ending=ending):
                screen = self.screen(line)
                screen.wait_for(DATA_PROMPT.rstrip())
                self.keys(screen, "-l", "nig")
                screen.wait_for(DATA_PROMPT + "nig")
                if ending == "C-c":
                    self.keys(screen, "C-c")
                else:
                    shell = int(screen.tmux("display-message", "-p", "-t", "0", "#{pane_pid}"))
                    with open("/proc/%d/task/%d/children" % (shell, shell)) as f:
                        os.kill(int(f.read().split()[0]), ending)
                self.assertEqual(self.status(screen.wait_for("STATUS=")), status)
                self.assertEqual(self.terminal_settings("after.txt"),
                                 self.terminal_settings("before.txt"))
                screen.close()

    def test_names_are_shown_as_escapes(self):
        # Typed: ESC [ 2 J, which would clear the screen, put in the name
        # with Ctrl-V as the terminal and the line editor allow.
        screen = self.screen()
        screen.wait_for(DATA_PROMPT.rstrip())
        self.keys(screen, "-l", "bad")
        self.keys(screen, "C-v", "Escape")
        self.keys(screen, "-l", "[2Jname.txt")
        self.keys(screen, "Enter")
        lines = screen.wait_for("Cannot open input file")
        self.assertIn("Cannot open input file bad\\033[2Jname.txt: No such file or directory.",
                      lines)
        self.keys(screen, "C-d")
        self.assertEqual(self.status(screen.wait_for("STATUS=")), "STATUS=1")
        # On the command line, also a byte that is no UTF-8 (0x82).
        screen = self.screen('"$0" "$(printf \'bad\\033[2J\\202name.txt\')"')
        lines = screen.wait_for("STATUS=")
        self.assertIn("nightplot: bad\\033[2J\\x82name.txt: No such file or directory", lines)
        self.assertEqual(self.status(lines), "STATUS=1")

    def test_dropped_and_shell_quoted_names(self):
        self.put("night.txt", example("night.txt"), folder=self.home)
        for typed in ("'%s/my night.txt' " % self.work, "my\\ night.txt", "'it'\\''s.txt'",
                      '"my night.txt"', "~/night.txt", "　night.txt　", "'my night.txt'　"):
            with self.subTest(typed=typed):
                screen = self.screen()
                screen.wait_for(DATA_PROMPT.rstrip())
                screen.type(typed)
                self.finish(screen)
                screen.close()

    def test_where_it_looked(self):
        screen = self.screen()
        screen.wait_for(DATA_PROMPT.rstrip())
        screen.type("nigth.txt")
        lines = screen.wait_for("(looked in")
        self.assertIn("(looked in %s)" % self.work, lines)
        screen.type("/nowhere/nigth.txt")  # an absolute name says where it is
        screen.wait_for("Cannot open input file /nowhere/nigth.txt")
        screen.wait_for_count(DATA_PROMPT.rstrip(), 3)
        self.assertEqual(screen.count("(looked in"), 1)
        screen.type("night.txt")
        self.finish(screen)

    def test_the_reason_in_the_users_language(self):
        if not os.path.exists("/usr/share/locale/ja/LC_MESSAGES/libc.mo"):
            self.skipTest("no Japanese system messages here (Debian's libc-l10n)")
        screen = self.screen(locale="ja_JP.UTF-8")
        screen.wait_for(DATA_PROMPT.rstrip())
        screen.type("nigth.txt")
        screen.wait_for("Cannot open input file nigth.txt: そのようなファイルや"
                        "ディレクトリはありません.")
        screen.type("night.txt")
        self.finish(screen)

    def test_prompts_on_the_terminal_while_output_goes_to_a_file(self):
        piped, expected = self.piped_run(b"night.txt n 16 40")
        for line, stream in (('"$0" > out.txt', "standard error"),
                             ('"$0" 2>/dev/null | cat > out.txt', "/dev/tty")):
            with self.subTest(through=stream):
                screen = self.screen(line)
                screen.wait_for(DATA_PROMPT.rstrip())
                screen.type("nigth.txt")
                screen.wait_for("Cannot open input file nigth.txt")
                screen.wait_for_count(DATA_PROMPT.rstrip(), 2)
                screen.type("night.txt")
                screen.wait_for("(y/n)")
                screen.type("x")
                screen.wait_for("Please answer y or n.")
                self.answer_the_rest(screen)
                lines = screen.wait_for("STATUS=")
                self.assertEqual(self.status(lines), "STATUS=0")
                self.assertIn(UT_PROMPT + "n", lines)
                # The file holds what piped answers give, without the slips.
                with open(os.path.join(self.work, "out.txt"), "rb") as f:
                    self.assertEqual(f.read(), piped)
                self.assertEqual(self.take_plot_file(), expected)
                screen.close()

    def test_shift_jis_full_width_answers(self):
        # A terminal in Shift_JIS: the IME's ｙ, １６ and ４０ in its bytes.
        installed = subprocess.run(["locale", "-a"], stdout=subprocess.PIPE).stdout.split()
        self.assertIn(b"ja_JP.sjis", installed, "no ja_JP.SJIS locale: run tests/setup")
        _, expected = self.piped_run(b"night.txt y 16 40")
        status, shown = self.shift_jis_run(("night.txt", "ｙ", "１６", "４０"))
        self.assertEqual(status, 0)
        self.assertIn(UT_PROMPT.encode("shift_jis"), shown)
        self.assertEqual(self.take_plot_file(), expected)

    def shift_jis_steps(self, steps, term="xterm"):
        """A run at a Shift_JIS terminal (a pty of the test's own, TERM as
        `term`) that writes each step's bytes once its wanted bytes are
        shown; its status and everything it showed."""
        leader, follower = pty.openpty()
        child = subprocess.Popen([TOOL], stdin=follower, stdout=follower, stderr=follower,
                                 cwd=self.work, env=self.environment("ja_JP.SJIS", TERM=term),
                                 start_new_session=True)
        os.close(follower)
        shown = b""
        try:
            for wanted, typed in steps:
                shown = self.read_until(leader, shown, wanted)
                os.write(leader, typed)
            status = child.wait(timeout=60)
            while select.select([leader], [], [], 0.2)[0]:
                try:
                    shown += os.read(leader, 4096)
                except OSError:  # the pty is gone with the run
                    break
        finally:
            if child.poll() is None:
                child.kill()
                child.wait()
            os.close(leader)
        return status, shown

    @needs_line_editor
    def test_shift_jis_keys_and_backslashes(self):
        # Home, Delete and End at a Shift_JIS terminal (their sequences hold
        # 0x7E), a typed backslash kept, 能's trail byte 0x5C taken with it,
        # and Backspace over a full-width digit.  The history keeps the
        # taken answers in UTF-8.
        name = "能登\\ 観測.txt"
        self.put(name.encode("cp932"), example("night.txt"))
        _, expected = self.piped_run(b"night.txt y 16 40")
        home, delete, end = b"\033[1~", b"\033[3~", b"\033[4~"
        status, shown = self.shift_jis_steps((
            (b"data file name", ("x'%s'" % name).encode("cp932") + home + delete + end + b"\r"),
            (b"(y/n)", "ｙ".encode("cp932") + b"\r"),
            (b"y axis =", "１６６".encode("cp932") + b"\x7f\r"),
            (b"x axis =", b"40\r")))
        self.assertEqual(status, 0, shown.decode("cp932", "replace"))
        self.assertNotIn(b"Cannot open", shown)
        self.assertEqual(self.take_plot_file(), expected)
        self.assertEqual(self.history_lines(), ["0 '%s'" % name, "1 ｙ", "2 １６", "3 40"])

    @needs_line_editor
    def test_a_shift_jis_terminal_recalls_the_utf8_history(self):
        # ソース.txt: ソ ends in 0x5C.  Recalled from the UTF-8 history, it is
        # shown and opened in Shift_JIS; kept again in UTF-8, once.
        self.put("ソース.txt".encode("cp932"), example("night.txt"))
        os.makedirs(os.path.dirname(self.history), mode=0o700)
        with open(self.history, "w", encoding="utf-8") as f:
            f.write('0 "ソース.txt"\n')
        status, shown = self.shift_jis_steps((
            (b"data file name", b"\033[A\r"), (b"(y/n)", b"y\r"), (b"y axis =", b"16\r"),
            (b"x axis =", b"40\r")))
        self.assertEqual(status, 0, shown.decode("cp932", "replace"))
        self.assertIn('"ソース.txt"'.encode("cp932"), shown)
        self.assertEqual(self.history_lines(), ['0 "ソース.txt"', "1 y", "2 16", "3 40"])

    def read_until(self, leader, shown, wanted):
        deadline = time.monotonic() + 60
        while shown.count(wanted) == 0:
            self.assertLess(time.monotonic(), deadline, "%r never appeared in %r" % (wanted, shown))
            ready, _, _ = select.select([leader], [], [], 1)
            if ready:
                shown += os.read(leader, 4096)
        return shown

    def test_shift_jis_names_as_typed(self):
        # A 0x5C second byte (表 95 5C, ソ 83 5C, 能 94 5C) is no backslash,
        # and an IME's full-width blank after a name goes as a blank does.
        installed = subprocess.run(["locale", "-a"], stdout=subprocess.PIPE).stdout.split()
        self.assertIn(b"ja_JP.sjis", installed, "no ja_JP.SJIS locale: run tests/setup")
        for name in ("表.txt", "ソース.txt", "能登 観測.txt"):
            with open(os.path.join(os.fsencode(self.work), name.encode("shift_jis")), "wb") as f:
                f.write(example("night.txt"))
        _, expected = self.piped_run(b"night.txt y 16 40")
        typed_names = ["表.txt", "ソース.txt", "'能登 観測.txt'", '"能登 観測.txt"',
                       "表.txt　", "　ソース.txt ", "能登\\ 観測.txt"]
        for typed in typed_names:
            with self.subTest(typed=typed):
                status, shown = self.shift_jis_run((typed, "はい", "16", "40"))
                self.assertNotIn(b"Cannot open", shown)
                self.assertEqual(status, 0)
                self.assertEqual(self.take_plot_file(), expected)

    def shift_jis_run(self, answers):
        """The tool at a Shift_JIS terminal (a pty at ja_JP.SJIS, TERM=dumb),
        each answer typed in Shift_JIS after its prompt; its status and
        screen."""
        prompts = (b"data file name", b"(y/n)", b"y axis =", b"x axis =")
        return self.shift_jis_steps([(wanted, typed.encode("shift_jis") + b"\r")
                                     for wanted, typed in zip(prompts, answers)], term="dumb")


def main():
    global TOOL, EXAMPLES, LINE_EDITOR
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--line-editor", choices=("ON", "OFF"), default="OFF",
                        help="whether the executable was built with the line editor")
    args, rest = parser.parse_known_args()
    TOOL, EXAMPLES = os.path.abspath(args.tool), os.path.abspath(args.examples)
    LINE_EDITOR = args.line_editor == "ON"
    result = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() and result.testsRun > 0 else 1)


if __name__ == "__main__":
    main()
