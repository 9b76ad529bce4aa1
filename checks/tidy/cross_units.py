#!/usr/bin/env python3
"""Prints, as the anchored patterns that run-clang-tidy takes for its files,
the units of a cross build that clang-tidy has not already read in the native
build: those the native build does not compile, and those whose own
text has code of its own for Windows or 32-bit x86. Reading the rest again, as
the same code for another target, would double the analysis's time and find
nothing new.

usage: cross_units.py NATIVE_DB CROSS_DB FOLDER_REGEX
"""
import json
import os
import re
import sys

PLATFORM_CODE = re.compile(rb"\b(_WIN32|_WIN64|_MSC_VER|__MINGW32__|__MINGW64__|_M_IX86|__i386__)\b")


def units(database, folders):
    with open(database, encoding="utf-8") as f:
        entries = json.load(f)
    pattern = re.compile(folders)
    paths = {os.path.realpath(os.path.join(e["directory"], e["file"])) for e in entries}
    return {p for p in paths if pattern.search(p)}


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[-1])
    native_db, cross_db, folders = sys.argv[1:]
    native = units(native_db, folders)
    for path in sorted(units(cross_db, folders)):
        with open(path, "rb") as f:
            if path not in native or PLATFORM_CODE.search(f.read()):
                print(re.escape(path) + "$")


if __name__ == "__main__":
    main()
