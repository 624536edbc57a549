#!/usr/bin/env python3
"""Fails when a source file includes a header of a higher floor.

The floors, lowest first: common/, input/, plot/, driver/.  A file may
include its own floor's headers and those of the floors below it.
"""

import os
import re
import sys

FLOORS = ["common", "input", "plot", "driver"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/[^"]+"', re.M)


def main():
    root = sys.argv[1]
    wrong = []
    for level, floor in enumerate(FLOORS):
        for name in sorted(os.listdir(os.path.join(root, floor))):
            with open(os.path.join(root, floor, name), encoding="utf-8") as f:
                for target in INCLUDE.findall(f.read()):
                    if target not in FLOORS or FLOORS.index(target) > level:
                        wrong.append("%s/%s includes from %s/" % (floor, name, target))
    for line in wrong:
        print(line)
    print("%d includes point the wrong way" % len(wrong))
    sys.exit(1 if wrong else 0)


if __name__ == "__main__":
    main()
