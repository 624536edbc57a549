#!/usr/bin/env python3
"""Installs and packs a build, and checks what lands where.

Linux: `cmake --install` into a fresh prefix gives bin/nightplot, the man
page and the documents, and the installed tool plots the installed example;
the .tar.gz holds the same tree.  Windows: the .zip holds nightplot.exe,
README.txt in CR LF and examples/night.txt.
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest
import zipfile

BUILD = ""
SOURCE = ""
VERSION = ""
WINDOWS = False

LINUX_FILES = {
    "bin/nightplot",
    "share/man/man1/nightplot.1",
    "share/doc/nightplot/README.md",
    "share/doc/nightplot/night.txt",
}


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


class Package(unittest.TestCase):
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
                             {top + "nightplot.exe", top + "README.txt",
                              top + "examples/night.txt"})
            readme = z.read(top + "README.txt")
            with open(os.path.join(SOURCE, "README.md"), "rb") as f:
                source = f.read()
            self.assertEqual(readme, b"\xef\xbb\xbf" + source.replace(b"\n", b"\r\n"))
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
