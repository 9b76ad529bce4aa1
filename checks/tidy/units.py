#!/usr/bin/env python3
"""Prints the units of ours that a compile database holds, as the anchored
path patterns that run-clang-tidy takes for its files.

Given the database of a build whose units clang-tidy has already read, it
prints only the units that that build does not compile, and those whose own
text has code of its own for Windows or 32-bit x86: reading the rest again, as
the same code for another target, would double the analysis's time and find
nothing new.

usage: units.py FOLDER_REGEX DATABASE [ALREADY_READ_DATABASE]
"""
import json
import os
import re
import sys

PLATFORM_CODE = re.compile(rb"\b(_WIN32|_WIN64|_MSC_VER|__MINGW32__|__MINGW64__|_M_IX86|__i386__)\b")


def units(database, folders):
    with open(database, encoding="utf-8") as f:
        entries = json.load(f)
    paths = {os.path.realpath(os.path.join(e["directory"], e["file"])) for e in entries}
    return {p for p in paths if folders.search(p)}


def has_platform_code(path):
    with open(path, "rb") as f:
        return PLATFORM_CODE.search(f.read()) is not None


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__.strip().splitlines()[-1])
    folders = re.compile(sys.argv[1])
    read = units(sys.argv[3], folders) if len(sys.argv) == 4 else set()
    for path in sorted(units(sys.argv[2], folders)):
        if path not in read or has_platform_code(path):
            print(re.escape(path) + "$")


if __name__ == "__main__":
    main()
