#!/usr/bin/env python3
"""Every command that the documents show running the tool, run and checked.

The documents are README.md, README.ja.md, the manual page and the Windows
zip's README.txt.  Each code line of theirs that names the tool is either a
command in COMMANDS, which says the folder it assumes and what its run must
give, or a line in NOT_COMMANDS (a synopsis); any other such line fails the
inventory, so a command added to a document needs its check here, and a
command here that no document shows any longer fails as stale.  A command is
run as the document writes it: by sh on Linux, with the built tool first on
PATH as `nightplot`; by Wine's cmd in a folder laid out as the unpacked zip.

Beside the commands: the README's first plot is the tool's own output, its
data lines are the example's, every message of the tool's sources is
explained in README.md, README.ja.md and the manual page, and the manual
page says what the README says about messages and the plot file's fate, in
the same words.

An observing log's command is checked against the log itself: the lines
of the star it picks are the records echoed, its fainter-than estimates
the echo lines with '<', and the plot file holds the console's plots.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import documents
import tool_tests

TOOL = ""          # the executable under test
EMULATOR = ""      # wine64 for the Windows executable
WINDOWS = False
README_TXT = ""    # the Windows zip's README.txt, as built

EXAMPLES = os.path.join(documents.ROOT, "examples")
PROMPTS = ["\ndata file name = ", "\nUTに変換しますか (y/n) ", "\ny axis =", "x axis ="]
PROMPT_BYTES = "".join(PROMPTS).encode("shift_jis")


def example(name):
    with open(os.path.join(EXAMPLES, name), "rb") as f:
        return f.read()


def crlf(data):
    return data.replace(b"\n", b"\r\n") if WINDOWS else data


EXPECTED_CONSOLE = example("night.expected-console")
EXPECTED_PLOTS = EXPECTED_CONSOLE[len(PROMPT_BYTES):]   # the console without the prompts
EXPECTED_LC = example("night.expected-lc.txt")
assert EXPECTED_CONSOLE.startswith(PROMPT_BYTES)


def picked_lines(data, star, observer=None):
    """The observations of a log that --star and --observer pick: lines
    whose first word is the star and fourth word the observer, letters
    compared without regard to case, comments and blank lines aside."""
    picked = []
    for line in data.decode().splitlines():
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        if words[0].lower() != star.lower():
            continue
        if observer is not None and (len(words) < 4 or words[3].lower() != observer.lower()):
            continue
        picked.append(words)
    return picked


class Folder:
    """A scratch folder laid out as a command assumes, and its run."""

    def __init__(self, top, files):
        self.path = tempfile.mkdtemp(prefix="doc-", dir=top)
        self.bin = tempfile.mkdtemp(prefix="bin-", dir=top)
        os.symlink(TOOL, os.path.join(self.bin, "nightplot"))
        for name, data in files.items():
            path = os.path.join(self.path, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if data == "link to the tool":
                os.symlink(TOOL, path)
            elif data == "link to the emulator":
                os.symlink(EMULATOR, path)
            elif data == "copy of the tool":
                shutil.copy(TOOL, path)
            else:
                with open(path, "wb") as f:
                    f.write(data)

    def run(self, command, shell):
        if shell == WINDOWS_CMD:
            argv = [EMULATOR, "cmd", "/c", command]
        elif shell == WINE:
            # The command starts Wine itself: in the environment the build's
            # Wine keeps everything under the build folder.
            argv = [EMULATOR, "--exec", "sh", "-c", command]
        else:
            argv = ["sh", "-c", command]
        environment = dict(os.environ, PATH=self.bin + os.pathsep + os.environ["PATH"])
        done = subprocess.run(argv, cwd=self.path, env=environment, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=300)
        return done

    def file(self, name):
        path = os.path.join(self.path, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()


def reference_run(top, answers, data):
    """The tool's own run on `data` with `answers` piped in: status, console, lc.txt."""
    folder = Folder(top, {"data.txt": data})
    done = subprocess.run(([EMULATOR] if EMULATOR else []) + [TOOL], cwd=folder.path,
                          input=answers, stdout=subprocess.PIPE, timeout=300)
    return done.returncode, done.stdout, folder.file("lc.txt")


# Each command: the shell that runs it ("sh", or "cmd" under Wine, or "wine"
# for sh starting Wine itself), the files of the folder it assumes, and the
# check of its run.
LINUX, WINDOWS_CMD, WINE = "sh", "cmd", "wine"
EARLIER = b"an earlier plot (JST)\r\n"

COMMANDS = {
    "build/release/nightplot -y 16 -x 40 examples/night.txt":
        (LINUX, {"build/release/nightplot": "link to the tool", "examples/night.txt": None}, "example"),
    "nightplot -y 16 -x 40 night.txt":
        (LINUX, {"night.txt": None}, "example"),
    # A pager reads the terminal: the answers are given on the command line.
    "nightplot -y 16 -x 40 night.txt | less":
        (LINUX, {"night.txt": None}, "example"),
    "printf 'night.txt\\nn\\n16\\n40\\n' | nightplot":
        (LINUX, {"night.txt": None}, "example with prompts"),
    "$ nightplot":
        (LINUX, {"night.txt": None}, "transcript"),
    "nightplot --ut -y 16 -x 40 -o night-ut.txt night.txt":
        (LINUX, {"night.txt": None, "lc.txt": EARLIER}, "ut"),
    "nightplot --ut -y 16 -x 40 -o night-ut.txt examples/night.txt":
        (LINUX, {"examples/night.txt": None, "lc.txt": EARLIER}, "ut"),
    "nightplot --star VSTAR -y 16 -x 40 examples/stars.txt":
        (LINUX, {"examples/stars.txt": None}, "example"),
    "nightplot --log --star RSTAR -y 16 -x 40 examples/stars.txt":
        (LINUX, {"examples/stars.txt": None}, "log"),
    "nightplot --log --star RSTAR -y 16 -x 40 stars.txt":
        (LINUX, {"stars.txt": None}, "log"),
    "nightplot --log --star SSCYG -y 12 -x 40 examples/log.txt":
        (LINUX, {"examples/log.txt": None}, "log"),
    "nightplot --log --star RCRB -y 16 -x 40 examples/log.txt":
        (LINUX, {"examples/log.txt": None}, "log"),
    "nightplot --log --star SSCYG --observer Kmr -y 16 -x 40 examples/log.txt":
        (LINUX, {"examples/log.txt": None}, "log"),
    "nightplot --log --star SSCYG -y 16 -x 40 log.txt":
        (LINUX, {"log.txt": None}, "log"),
    "nightplot --log --season --star VSTAR -y 12 -x 40 examples/stars.txt":
        (LINUX, {"examples/stars.txt": None}, "season"),
    "nightplot --log --season --star VSTAR -y 12 -x 40 stars.txt":
        (LINUX, {"stars.txt": None}, "season"),
    "nightplot --log --season -y 20 -x 78 examples/season.txt":
        (LINUX, {"examples/season.txt": None}, "season"),
    "nightplot --log --season --from 20170901 --to 20170930 -y 20 -x 40 examples/season.txt":
        (LINUX, {"examples/season.txt": None}, "season"),
    "nightplot --log --season --star VSTAR -y 12 -x 40 examples\\stars.txt":
        (WINDOWS_CMD, {"nightplot.exe": "copy of the tool", "examples/stars.txt": None},
         "season"),
    "nightplot -y 16 -x 40 examples\\night.txt":
        (WINDOWS_CMD, {"nightplot.exe": "copy of the tool", "examples/night.txt": None},
         "example"),
    "nightplot --star VSTAR -y 16 -x 40 examples\\stars.txt":
        (WINDOWS_CMD, {"nightplot.exe": "copy of the tool", "examples/stars.txt": None},
         "example"),
    "nightplot --log --star RSTAR -y 16 -x 40 examples\\stars.txt":
        (WINDOWS_CMD, {"nightplot.exe": "copy of the tool", "examples/stars.txt": None}, "log"),
    "nightplot --log --star SSCYG -y 16 -x 40 examples\\log.txt":
        (WINDOWS_CMD, {"nightplot.exe": "copy of the tool", "examples/log.txt": None}, "log"),
    "WINEDEBUG=-all /usr/lib/wine/wine64 build/windows/nightplot.exe -y 16 -x 40 "
    "examples/night.txt":
        (WINE, {"build/windows/nightplot.exe": "link to the tool", "examples/night.txt": None}, "example"),
    "build/windows/wine-run build/windows/nightplot.exe -y 16 -x 40 examples/night.txt":
        (WINE, {"build/windows/wine-run": "link to the emulator",
                "build/windows/nightplot.exe": "link to the tool", "examples/night.txt": None},
         "example"),
}

# The commands that installing runs, checked by check_install.py, which
# installs.
INSTALLED = {
    "nightplot -y 16 -x 40 /usr/local/share/doc/nightplot/night.txt",
    "nightplot -y 16 -x 40 ~/.local/share/doc/nightplot/night.txt",
    "man nightplot",
}

NOT_COMMANDS = {
    "nightplot [-u|--ut] [-l|--log] [-s NAME|--star NAME] [--observer CODE] [-y N|--y-axis N] "
    "[-x N|--x-axis N] [-o FILE|--output FILE] DATA_FILE",
    "nightplot -h|--help",
    "nightplot -V|--version",
    "nightplot [-S|--season] [--from YYYYMMDD] [--to YYYYMMDD] [OPTIONS] DATA_FILE",
}


def code_lines():
    """Each document's code lines that name the tool."""
    found = {}
    for name in ("README.md", "README.ja.md"):
        lines = [l for block in documents.markdown_blocks(documents.read(name)) for l in block]
        found[name] = lines
    found["doc/nightplot.1.in"] = [
        l for block in documents.roff_blocks(documents.read("doc/nightplot.1.in")) for l in block]
    if README_TXT:
        with open(README_TXT, "rb") as f:
            found["README.txt"] = documents.indented_lines(f.read().decode("cp932"))
    return {name: [l.strip() for l in lines if "nightplot" in l] for name, lines in found.items()}


class Documents(tool_tests.Case):
    def setUp(self):
        self.top = tempfile.mkdtemp(prefix="nightplot-documents-")
        self.addCleanup(shutil.rmtree, self.top)

    def test_every_code_line_naming_the_tool_is_checked(self):
        shown = code_lines()
        known = set(COMMANDS) | INSTALLED | NOT_COMMANDS
        for name, lines in shown.items():
            for line in lines:
                with self.subTest(document=name, line=line):
                    self.assertIn(line, known, "a command that no test runs")
        every = {line for lines in shown.values() for line in lines}
        for command in set(COMMANDS) | INSTALLED:
            if command in every:
                continue
            with self.subTest(command=command):
                self.fail("no document shows this command any longer")

    def run_command(self, command):
        shell, files, check = COMMANDS[command]
        layout = {}
        for name, content in files.items():
            if content is None:
                content = example(os.path.basename(name))
            layout[name] = content
        folder = Folder(self.top, layout)
        if check == "transcript":
            self.check_transcript(folder)
            return
        done = folder.run(command, shell)
        self.assertEqual(done.returncode, 0, done.stderr)
        if shell != WINE:
            self.assertEqual(done.stderr, b"")
        if check == "example":
            self.assertEqual(done.stdout, crlf(EXPECTED_PLOTS))
            self.assertEqual(folder.file("lc.txt"), EXPECTED_LC)
        elif check == "example with prompts":
            self.assertEqual(done.stdout, crlf(EXPECTED_CONSOLE))
            self.assertEqual(folder.file("lc.txt"), EXPECTED_LC)
        elif check == "ut":
            status, console, plots = reference_run(self.top, b"data.txt y 16 40",
                                                   example("night.txt"))
            self.assertEqual(status, 0)
            self.assertIn(b"(UT)\r\n", plots)
            self.assertEqual(done.stdout, console[len(crlf(PROMPT_BYTES)):])
            self.assertEqual(folder.file("night-ut.txt"), plots)
            self.assertEqual(folder.file("lc.txt"), EARLIER)
        elif check == "log":
            self.check_log_run(command, layout, done.stdout, folder.file("lc.txt"))
        elif check == "season":
            # One plot: the echo of each record, the range line, the block
            # and its key; in the plot file the block under its key line.
            console = done.stdout.replace(b"\r\n", b"\n")
            echo, _, plot = console.partition(b"\nY max=")
            self.assertRegex(plot, rb"^\d+ min=\d+ / JD max=(\d+) min=(\d+)\n\n")
            self.assertNotIn(b"Y max=", plot)
            top, bottom = re.match(rb"^\d+ min=\d+ / JD max=(\d+) min=(\d+)", plot).groups()
            self.assertTrue(plot.endswith(b"\njd=%s-%s\n" % (bottom, top)))
            records = echo.count(b"\n")
            self.assertGreater(records, 0)
            self.assertEqual(folder.file("lc.txt")[:40].split(b"\r\n")[2],
                             b"jd=%s-%s n=%d" % (bottom, top, records))
            self.assertTrue(folder.file("lc.txt").endswith(b" (JD)\r\n"))
        else:
            self.fail("no check named %r" % check)

    def check_log_run(self, command, layout, console, plots):
        """A log's run: one echo line for each line the command picks, '<'
        on those of its fainter-than estimates, and in the plot file the
        console's plots, night by night, with their keys and record counts."""
        words = command.split()
        star = words[words.index("--star") + 1]
        observer = words[words.index("--observer") + 1] if "--observer" in words else None
        picked = picked_lines(list(layout.values())[-1], star, observer)
        console = console.replace(b"\r\n", b"\n")
        echo, _, nights = console.partition(b"\nY max=")
        echo_lines = echo.split(b"\n")[:-1]
        self.assertEqual(len(echo_lines), len(picked))
        self.assertGreater(len(picked), 0)
        self.assertEqual([b"<" in line for line in echo_lines],
                         [w[2].startswith("<") for w in picked])
        # Each night on the console: its range line, the plot and the key.
        blocks = re.findall(rb"(?:^|\nY max=)[^\n]*\n\n((?:[^\n]*\n)*?)(-?\d+) (?=\nY max=|$)",
                            b"Y max=" + nights)
        self.assertGreater(len(blocks), 0)
        files = re.findall(rb"\r\n\r\ndate=(-?\d+) n=(\d+)\r\n((?:[^\r\n]*\r\n)*?)"
                           rb"(?=\r\n\r\ndate=|$)", plots)
        self.assertEqual(len(files), len(blocks))
        self.assertEqual(sum(int(n) for _, n, _ in files), len(picked))
        for (plot, key), (file_key, _, file_plot) in zip(blocks, files):
            self.assertEqual(file_key, key)
            self.assertEqual(file_plot, plot.replace(b"\n", b"\r\n")[:-2] + b" (JST)\r\n")

    def check_transcript(self, folder):
        """The README's typed dialogue: its lines after the command are the
        terminal's, each prompt as the tool writes it (after an empty line,
        but the last) and the answer typed after it, and those answers plot
        the example."""
        for name in ("README.md", "README.ja.md"):
            blocks = documents.markdown_blocks(documents.read(name))
            block = [b for b in blocks if b[0] == "$ nightplot"][0]
            typed = [line for line in block[1:] if line]
            self.assertEqual(len(typed), 4)
            answers = []
            for prompt, line in zip(PROMPTS, typed):
                shown = prompt.lstrip("\n")
                self.assertTrue(line.startswith(shown), (name, line))
                answers.append(line[len(shown):])
            # The terminal echoes each answer and the line break typed after it.
            screen = "".join(prompt + answer + "\n" for prompt, answer in zip(PROMPTS, answers))
            self.assertEqual("\n".join(block[1:]) + "\n", screen, name)
            done = subprocess.run(([EMULATOR] if EMULATOR else []) + [TOOL], cwd=folder.path,
                                  input=("\n".join(answers) + "\n").encode(),
                                  stdout=subprocess.PIPE, timeout=300)
            self.assertEqual(done.returncode, 0)
            self.assertEqual(done.stdout, crlf(EXPECTED_CONSOLE))

    def test_the_commands_of_this_platform(self):
        wanted = {WINDOWS_CMD, WINE} if WINDOWS else {LINUX}
        ran = 0
        for command, (shell, _, _) in COMMANDS.items():
            if shell in wanted:
                with self.subTest(command=command):
                    self.run_command(command)
                    ran += 1
        self.assertGreater(ran, 0)


class Prose(tool_tests.Case):
    """What the documents say, against the tool and against each other."""

    def setUp(self):
        if WINDOWS:
            self.skipTest("the same documents on every platform: checked in the Linux build")
        self.top = tempfile.mkdtemp(prefix="nightplot-documents-")
        self.addCleanup(shutil.rmtree, self.top)

    def test_the_first_plot_is_the_tools_output(self):
        # Trailing blanks are the one difference: the style of the project's
        # text files has none, and no reader sees them.
        folder = Folder(self.top, {"night.txt": example("night.txt")})
        done = folder.run("nightplot -y 16 -x 40 night.txt", "sh")
        output = [line.rstrip() for line in done.stdout.decode().split("\n")]
        for name in ("README.md", "README.ja.md"):
            with self.subTest(document=name):
                plot = documents.markdown_blocks(documents.read(name))[0]
                self.assertTrue(plot[0].startswith("Y max="))
                start = output.index(plot[0])
                self.assertEqual(output[start:start + len(plot)], plot)
                self.assertIn(plot[-1], ("825", "826"))

    def test_the_season_plot_is_the_tools_output(self):
        # The block after the season's command is its output from the range
        # line on, trailing blanks aside.
        for name in ("README.md", "README.ja.md"):
            with self.subTest(document=name):
                blocks = documents.markdown_blocks(documents.read(name))
                shown = [i for i, b in enumerate(blocks) if "/ JD max=" in b[0]]
                self.assertEqual(len(shown), 1)
                command = blocks[shown[0] - 1][-1]
                self.assertIn("--season", command)
                folder = Folder(self.top, {"examples/stars.txt": example("stars.txt")})
                done = folder.run(command, "sh")
                output = [line.rstrip() for line in done.stdout.decode().split("\n")]
                plot = blocks[shown[0]]
                start = output.index(plot[0])
                self.assertEqual(output[start:start + len(plot)], plot)
                self.assertTrue(plot[-1].startswith("jd="))

    def test_the_log_plot_is_the_tools_output(self):
        # The block after the log's command is its output from the range
        # line on, trailing blanks aside: a fainter-than drawn as v.
        for name in ("README.md", "README.ja.md"):
            with self.subTest(document=name):
                blocks = documents.markdown_blocks(documents.read(name))
                shown = [i for i, b in enumerate(blocks) if i > 0 and b[0].startswith("Y max=")
                         and "/ X max=" in b[0] and "--log" in blocks[i - 1][-1]]
                self.assertEqual(len(shown), 1)
                command = blocks[shown[0] - 1][-1]
                folder = Folder(self.top, {"examples/log.txt": example("log.txt")})
                done = folder.run(command, "sh")
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                output = [line.rstrip() for line in done.stdout.decode().split("\n")]
                plot = blocks[shown[0]]
                start = output.index(plot[0])
                self.assertEqual(output[start:start + len(plot)], plot)
                self.assertTrue(any("v" in line for line in plot[1:]))

    def test_the_data_lines_are_the_examples(self):
        lines = example("night.txt").decode().splitlines()
        for name in ("README.md", "README.ja.md"):
            with self.subTest(document=name):
                data = documents.markdown_blocks(documents.read(name))[1]
                self.assertEqual(data, lines[:len(data)])
                self.assertEqual(len(data), 2)

    def test_the_help_names_the_environment_of_the_manual_page(self):
        # Each variable of the manual page's ENVIRONMENT section, in the
        # README's table and in --help.
        page = documents.read("doc/nightplot.1.in")
        section = page.split("\n.SH ENVIRONMENT\n")[1].split("\n.SH ")[0]
        variables = set()
        for entry in re.findall(r"^\.TP\n\.BR? (.*)$", section, re.M):
            variables.update(re.findall(r"[A-Z][A-Z_]+", documents.roff_unescape(entry)))
        self.assertIn("NIGHTPLOT_HISTORY", variables)
        table = documents.markdown_section(documents.read("README.md"), "## Environment")
        done = Folder(self.top, {}).run("nightplot --help", "sh")
        self.assertEqual(done.returncode, 0)
        for variable in sorted(variables):
            with self.subTest(variable=variable):
                self.assertIn(variable.encode(), done.stdout)
                self.assertIn("`%s`" % variable, table)

    def test_every_message_of_the_tool_is_explained(self):
        messages = source_messages()
        self.assertIn("Missing answer.", messages)
        self.assertIn("nightplot: the console output failed", messages)
        texts = {
            "README.md": documents.words(documents.read("README.md")),
            "README.ja.md": documents.words(documents.read("README.ja.md")),
            "doc/nightplot.1.in": documents.roff_prose(documents.read("doc/nightplot.1.in")),
        }
        for message in messages:
            for name, text in texts.items():
                with self.subTest(message=message, document=name):
                    self.assertIn(message, text)

    def test_the_manual_page_says_what_the_readme_says(self):
        readme = documents.read("README.md")
        table = {}
        for line in readme.split("\n"):
            row = re.match(r'^\| "(.*)" \| (.*) \|$', line)
            if row:
                table[row.group(1)] = documents.words(row.group(2))
        self.assertGreater(len(table), 10)
        page = documents.read("doc/nightplot.1.in")
        entries = {}
        for entry in re.finditer(r'^\.TP\n\.B "(.*)"\n((?:[^.\n].*\n)+)', page, re.M):
            entries[documents.roff_unescape(entry.group(1))] = documents.words(
                documents.roff_unescape(entry.group(2)))
        self.assertEqual(entries, table)
        # The plot file's fate on a failure: each paragraph and item of the
        # README's section on its replacement, word for word in the manual page.
        section = documents.markdown_section(readme, "## How the plot file is replaced")
        prose = documents.roff_prose(page)
        paragraphs = re.split(r"\n\n|\n- ", section.split("\n\nThe flush to disk")[0])
        self.assertGreater(len(paragraphs), 5)
        for paragraph in paragraphs:
            with self.subTest(paragraph=paragraph[:40]):
                self.assertIn(documents.words(paragraph.lstrip("- ")), prose)


def source_messages():
    """The messages the tool's sources hold: the console's, and the first
    words of those on standard error."""
    messages = set()
    for name in ("driver/nightplot.cpp", "driver/dialogue.cpp", "driver/data_file.cpp",
                 "driver/command_line.cpp", "driver/records.cpp"):
        text = documents.read(name)
        # The constants that a note's words name, and the console's lines.
        noted = set()
        for words in re.findall(r'note_words\(errors, ([^;]*)\);', text):
            noted.update(re.findall(r"\b[a-z_]+\b", words))
        for constant, literal in re.findall(r'^(?:static )?const char (\w+)\[\] = "([^"]+)";',
                                            text, re.M):
            if literal.endswith("\\n") or literal.endswith(" ") or constant in noted:
                messages.add(literal.replace("\\n", "").strip())
        for literal in re.findall(r'usage_error\("([^"]+)"', text):
            messages.add("nightplot: " + literal)
        for literal in re.findall(r'parse_(?:number|date)\([^"]*"([^"]+)"', text):
            messages.add("nightplot: " + literal)
        for literal in re.findall(r'note_begin\(errors\);\s*note_words\(errors, "([^"]+)"\)', text):
            messages.add("nightplot: " + literal.strip(": "))
    return sorted(messages)


def main():
    global TOOL, EMULATOR, WINDOWS, README_TXT
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--windows", action="store_true")
    parser.add_argument("--readme-txt", default="", help="the Windows zip's README.txt")
    args, rest = parser.parse_known_args()
    TOOL, EMULATOR, WINDOWS, README_TXT = (os.path.abspath(args.tool), args.emulator,
                                           args.windows, args.readme_txt)
    result = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() and result.testsRun > len(result.skipped) else 1)


if __name__ == "__main__":
    main()
