"""Fails when a test of the build runs a GoogleTest program other than through gtest_whole_run.py, where
a program that stops early, with status 0, would pass: a plain add_test, or a wrapper's command (wine,
qemu) that leaves it out. Reads the tests from ctest, whose commands name each program, or a copy of it
that a fixture makes, by its path.

    gtest_whole_run_everywhere.py CTEST BUILD_DIR
"""

import json
import os
import subprocess
import sys

WHOLE_RUN = "gtest_whole_run.py"
# What every GoogleTest program prints, found in the executable (ELF or PE) that holds the framework.
MARKER = b"[==========] "


def is_gtest_program(path):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except (IsADirectoryError, FileNotFoundError, PermissionError):
        return False
    return (data[:4] == b"\x7fELF" or data[:2] == b"MZ") and MARKER in data


def main(ctest, build_dir):
    listing = subprocess.run([ctest, "--test-dir", build_dir, "--show-only=json-v1"], capture_output=True,
                             check=True).stdout
    tests = [(test["name"], test.get("command", [])) for test in json.loads(listing)["tests"]]
    programs = {os.path.basename(word) for _, command in tests for word in command if is_gtest_program(word)}
    if not programs:
        sys.exit(f"gtest: no test of {build_dir} runs a GoogleTest program; is the build made?")
    bare = []
    for name, command in tests:
        words = [os.path.basename(word) for word in command]
        runs = [i for i, word in enumerate(words) if word in programs]
        if runs and WHOLE_RUN not in words[:runs[0]]:
            bare.append(f"{name}: {' '.join(command)}")
    if bare:
        sys.exit("gtest: these tests run a GoogleTest program without gtest_whole_run.py, so one that stops "
                 "early passes:\n  " + "\n  ".join(bare))
    print(f"every test that runs a GoogleTest program ({', '.join(sorted(programs))}) goes through {WHOLE_RUN}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
