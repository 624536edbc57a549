#!/usr/bin/env python3
"""Installs and packs a build, and checks what lands where.

Linux: `cmake --install` into a fresh prefix gives bin/nightplot, the man
page and the documents, whose links all lead to installed files, and the
installed tool plots the installed example; the .tar.gz holds the same tree.
The README's two ways of installing run as it shows them: for one user with
a home folder of the test's own, in one login that began before
~/.local/bin existed, and for everyone with a /usr/local of the test's own
in a private mount namespace.
Windows: the .zip holds nightplot.exe, README.txt (doc/README.txt.in in
Shift_JIS with CR LF), LICENSE.txt and the examples.
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest
import zipfile

import documents
import tool_tests

BUILD = ""
SOURCE = ""
VERSION = ""
WINDOWS = False

LINUX_FILES = {
    "bin/nightplot",
    "share/man/man1/nightplot.1",
    "share/doc/nightplot/README.md",
    "share/doc/nightplot/README.ja.md",
    "share/doc/nightplot/LICENSE",
    "share/doc/nightplot/CHANGELOG.md",
    "share/doc/nightplot/tests/README.md",
    "share/doc/nightplot/bench/README.md",
    "share/doc/nightplot/night.txt",
    "share/doc/nightplot/stars.txt",
    "share/doc/nightplot/log.txt",
    "share/doc/nightplot/season.txt",
}
EXAMPLES = ("night.txt", "stars.txt", "log.txt", "season.txt")

# A fresh account's ~/.profile as Debian's /etc/skel gives it, as far as PATH
# goes: ~/.local/bin on PATH when the folder exists as the profile runs.
PROFILE = """# set PATH so it includes user's private bin if it exists
if [ -d "$HOME/.local/bin" ] ; then
    PATH="$HOME/.local/bin:$PATH"
fi
"""

WINDOWS_FILES = {"nightplot.exe", "README.txt", "LICENSE.txt"} | {
    "examples/" + name for name in EXAMPLES}


def source(name):
    with open(os.path.join(SOURCE, name), "rb") as f:
        return f.read()


def expected_plots():
    """The example's console output on the command line: without the prompts."""
    console = source("examples/night.expected-console")
    return console[console.index(b"x axis =") + len(b"x axis ="):]


def install_blocks():
    """The README's install and uninstall commands, block by block."""
    section = documents.markdown_section(documents.read("README.md"), "## Installing")
    return documents.markdown_blocks(section)


UNINSTALL = re.compile(r"^(sudo )?xargs -d '\\n' rm -f -- < build/release/install_manifest.txt$")


def installed_files(root):
    found = set()
    for folder, _, files in os.walk(root):
        for name in files:
            found.add(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    return found


def pack(work):
    """Runs cpack into `work` and returns the path of the one archive made."""
    subprocess.run(["cpack", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", work],
                   check=True, stdout=subprocess.DEVNULL)
    archives = [p for p in glob.glob(os.path.join(work, "nightplot-*")) if os.path.isfile(p)]
    if len(archives) != 1:
        raise AssertionError("expected one archive, found %s" % archives)
    return archives[0]


class Package(tool_tests.Case):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="nightplot-install-")
        self.addCleanup(shutil.rmtree, self.work)

    def test_install_puts_each_file_in_place(self):
        if WINDOWS:
            self.skipTest("the Windows build is shipped as a .zip")
        prefix = os.path.join(self.work, "prefix")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        self.assertEqual(installed_files(prefix), LINUX_FILES)
        self.assertTrue(os.access(os.path.join(prefix, "bin/nightplot"), os.X_OK))
        with open(os.path.join(SOURCE, "examples/night.txt"), "rb") as f, \
             open(os.path.join(prefix, "share/doc/nightplot/night.txt"), "rb") as g:
            self.assertEqual(f.read(), g.read())
        done = subprocess.run([os.path.join(prefix, "bin/nightplot")],
                              input=b"../share/doc/nightplot/night.txt n 16 40",
                              cwd=os.path.join(prefix, "bin"), stdout=subprocess.PIPE)
        self.assertEqual(done.returncode, 0)
        with open(os.path.join(prefix, "bin/lc.txt"), "rb") as f:
            self.assertIn(b"date=", f.read())
        if shutil.which("groff"):
            lint = subprocess.run(["groff", "-man", "-ww", "-z",
                                   os.path.join(prefix, "share/man/man1/nightplot.1")],
                                  stderr=subprocess.PIPE)
            self.assertEqual(lint.stderr, b"")
        with open(os.path.join(prefix, "share/man/man1/nightplot.1")) as f:
            self.assertIn('"nightplot %s"' % VERSION, f.readline())
        self.check_links(os.path.join(prefix, "share/doc/nightplot"))

    def test_the_documents_name_what_is_installed(self):
        # Every example a document uses is installed and packed, and the
        # lists of what is installed name each example.
        texts = {name: documents.read(name) for name in
                 ("README.md", "README.ja.md", "doc/nightplot.1.in", "doc/README.txt.in")}
        for name, text in texts.items():
            for used in set(re.findall(r"examples[/\\]([\w-]+\.txt)", text)):
                with self.subTest(document=name, example=used):
                    self.assertIn(used, EXAMPLES)
        section = documents.markdown_section(texts["README.md"], "## Installing")
        listed = re.search(r"the examples ((?:`[^`]+`,?\s+)+and\s+`[^`]+`)", section)
        self.assertIsNotNone(listed, "README.md lists no installed examples")
        self.assertEqual(set(re.findall(r"`([^`]+)`", listed.group(1))), set(EXAMPLES))
        files = texts["doc/nightplot.1.in"].split("\n.SH FILES\n")[1].split("\n.SH ")[0]
        named = set(re.findall(r"^\.IR? (?:\S*/)?([\w-]+\.txt)", files, re.M)) - {"lc.txt"}
        self.assertEqual(named, set(EXAMPLES))

    def check_links(self, folder):
        """Every link of the installed Markdown documents to a file of their
        own leads to an installed file."""
        checked = 0
        for document in glob.glob(os.path.join(folder, "**/*.md"), recursive=True):
            with open(document, encoding="utf-8") as f:
                targets = re.findall(r"\]\(([^)#]+)(?:#[^)]*)?\)", f.read())
            for target in targets:
                if re.match(r"^[a-z]+:", target):
                    continue
                with self.subTest(document=os.path.relpath(document, folder), link=target):
                    path = os.path.normpath(os.path.join(os.path.dirname(document), target))
                    self.assertTrue(path.startswith(folder + os.sep), path)
                    self.assertTrue(os.path.isfile(path), path)
                checked += 1
        self.assertGreater(checked, 5)

    def run_readme_block(self, marker, wrap):
        """Runs the README's install block with a line that `marker` (a
        regular expression) finds, line by line as
        `wrap` gives each to sh, in a folder whose build/release is this
        build; checks each line's run by what it is.  The block is one
        login: a line that sources ~/.profile is run again before each line
        after it."""
        blocks = [b for b in install_blocks() if any(re.search(marker, line) for line in b)]
        self.assertEqual(len(blocks), 1, marker)
        folder = os.path.join(self.work, "source")
        if not os.path.exists(folder):
            os.makedirs(os.path.join(folder, "build"))
            os.symlink(BUILD, os.path.join(folder, "build/release"))
        checked = 0
        sourced = []
        for line in blocks[0]:
            command = wrap(" && ".join(sourced + [line]))
            done = subprocess.run(["sh", "-c", command], cwd=folder, env=self.environment,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
            self.assertEqual(done.returncode, 0, (line, done.stderr))
            if re.match(r"^(sudo )?cmake --install build/release( |$)", line):
                pass
            elif line == ". ~/.profile":
                sourced.append(line)
            elif re.match(r"^nightplot -y 16 -x 40 \S+/share/doc/nightplot/night.txt$", line):
                self.assertEqual(done.stdout, expected_plots())
                self.assertEqual(done.stderr, b"")
                with open(os.path.join(folder, "lc.txt"), "rb") as f:
                    self.assertEqual(f.read(), source("examples/night.expected-lc.txt"))
                checked += 1
            elif line == "man nightplot":
                self.assertIn(b"DIAGNOSTICS", done.stdout)
                self.assertIn(b"nightplot - plot time-stamped measurements", done.stdout)
                checked += 1
            elif UNINSTALL.match(line):
                checked += 1
            else:
                self.fail("an install command that this test does not know: %r" % line)
        self.assertGreater(checked, 0)

    def test_the_readme_installs_for_one_user(self):
        if WINDOWS:
            self.skipTest("the Windows build is shipped as a .zip")
        self.assertIsNotNone(shutil.which("man"), "no man: run tests/setup")
        home = os.path.join(self.work, "home")
        os.makedirs(home)
        with open(os.path.join(home, ".profile"), "w") as f:
            f.write(PROFILE)
        # The login began before ~/.local/bin existed: it is not on PATH
        # until the profile runs again.  man finds the page beside it, with
        # no MANPATH of the user's.
        self.environment = dict(os.environ, HOME=home, MANPAGER="cat", MANWIDTH="80")
        self.environment.pop("MANPATH", None)
        local_bin = os.path.join(home, ".local/bin")
        self.assertNotIn(local_bin, self.environment["PATH"].split(os.pathsep))
        self.run_readme_block(r"--prefix ~/\.local", lambda line: line)
        self.assertTrue(os.access(os.path.join(home, ".local/bin/nightplot"), os.X_OK))
        # Its uninstall removes every file the install put there.
        self.run_readme_block(r"^xargs ", lambda line: line)
        self.assertEqual(installed_files(os.path.join(home, ".local")), set())

    def test_the_readme_installs_for_everyone(self):
        if WINDOWS:
            self.skipTest("the Windows build is shipped as a .zip")
        # A /usr/local of the test's own, a folder mounted there in a private
        # mount namespace, as root there (sudo is root already).
        namespace = ["unshare", "--mount"] + ([] if os.geteuid() == 0 else ["--map-root-user"])
        if subprocess.run(namespace + ["true"], stderr=subprocess.DEVNULL).returncode != 0:
            self.fail("no private mount namespace here (unshare refused)")
        self.environment = dict(os.environ)

        def in_namespace(line):
            command = line[len("sudo "):] if line.startswith("sudo ") else line
            # Each line runs in a namespace of its own: the installed files
            # are carried from one to the next in a folder of the test.
            keep = os.path.join(self.work, "usr-local")
            os.makedirs(keep, exist_ok=True)
            script = ("mount --bind %s /usr/local && %s" % (keep, command))
            return " ".join(namespace) + " sh -c '%s'" % script.replace("'", "'\\''")
        self.run_readme_block(r"^sudo cmake --install", in_namespace)
        self.assertTrue(os.path.exists(os.path.join(self.work, "usr-local/bin/nightplot")))
        self.run_readme_block(r"^sudo xargs ", in_namespace)
        self.assertEqual(installed_files(os.path.join(self.work, "usr-local")), set())

    def test_the_linux_package_is_the_installed_tree(self):
        if WINDOWS:
            self.skipTest("the Linux package")
        archive = pack(self.work)
        self.assertTrue(archive.endswith("nightplot-%s-Linux.tar.gz" % VERSION), archive)
        with tarfile.open(archive) as tar:
            names = {m.name for m in tar.getmembers() if m.isfile()}
        top = "nightplot-%s-Linux/" % VERSION
        self.assertEqual(names, {top + name for name in LINUX_FILES})

    def test_the_windows_package_holds_the_program_readme_and_example(self):
        if not WINDOWS:
            self.skipTest("the Windows package")
        archive = pack(self.work)
        top = "nightplot-%s-win64/" % VERSION
        self.assertEqual(os.path.basename(archive), "nightplot-%s-win64.zip" % VERSION)
        with zipfile.ZipFile(archive) as z:
            self.assertEqual(set(z.namelist()) - {n for n in z.namelist() if n.endswith("/")},
                             {top + name for name in WINDOWS_FILES})
            readme = z.read(top + "README.txt")
            guide = source("doc/README.txt.in").decode("utf-8").replace(
                "@PROJECT_VERSION@", VERSION)
            self.assertEqual(readme, guide.replace("\n", "\r\n").encode("cp932"))
            self.assertNotIn(b"\n", readme.replace(b"\r\n", b""))
            text = readme.decode("cp932")
            # Japanese first, then English; every line within an 80-column
            # console (a Japanese character takes two columns).
            self.assertLess(text.index("の使い方"), text.index("in English"))
            for line in text.split("\r\n"):
                width = sum(1 if ord(c) < 0x80 or 0xFF61 <= ord(c) <= 0xFF9F else 2 for c in line)
                self.assertLessEqual(width, 79, line)
            self.assertEqual(z.read(top + "LICENSE.txt"),
                             source("LICENSE").replace(b"\n", b"\r\n"))
            for name in EXAMPLES:
                with self.subTest(example=name):
                    lines = source("examples/" + name).replace(b"\r\n", b"\n")
                    self.assertEqual(z.read(top + "examples/" + name),
                                     lines.replace(b"\n", b"\r\n"))
            self.assertEqual(z.read(top + "nightplot.exe")[:2], b"MZ")


def main():
    global BUILD, SOURCE, VERSION, WINDOWS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--windows", action="store_true")
    args, rest = parser.parse_known_args()
    BUILD, SOURCE, VERSION, WINDOWS = (os.path.abspath(args.build), os.path.abspath(args.source),
                                       args.version, args.windows)
    result = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=1).result
    sys.exit(0 if result.wasSuccessful() and result.testsRun > len(result.skipped) else 1)


if __name__ == "__main__":
    main()
