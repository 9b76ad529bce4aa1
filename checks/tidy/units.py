#!/usr/bin/env python3
"""Prints the paths of the units of ours that a compile database holds, one a
line.

Given the databases of builds whose units clang-tidy has already read, it
prints only the units that none of them compiles, and those whose own text has
code of its own for a platform or processor: reading the rest again, as the
same code for another target, would multiply the analysis's time and find
nothing new.

usage: units.py FOLDER_REGEX DATABASE [ALREADY_READ_DATABASE...]
"""
import json
import os
import re
import sys

PLATFORM_CODE = re.compile(
    rb"\b(_WIN32|_WIN64|_MSC_VER|__MINGW32__|__MINGW64__|_M_IX86|_M_X64|__i386__|__x86_64__|__aarch64__)\b"
)


def units(database, folders):
    with open(database, encoding="utf-8") as f:
        entries = json.load(f)
    paths = {os.path.realpath(os.path.join(e["directory"], e["file"])) for e in entries}
    return {p for p in paths if folders.search(p)}


def has_platform_code(path):
    with open(path, "rb") as f:
        return PLATFORM_CODE.search(f.read()) is not None


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__.strip().splitlines()[-1])
    folders = re.compile(sys.argv[1])
    read = set().union(*(units(database, folders) for database in sys.argv[3:]))
    for path in sorted(units(sys.argv[2], folders)):
        if path not in read or has_platform_code(path):
            print(path)


if __name__ == "__main__":
    main()
