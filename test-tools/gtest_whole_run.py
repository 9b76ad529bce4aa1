"""Runs a GoogleTest program and lets it pass only when it ran to its end: its closing summary counts as
many cases as its opening line said it was given. A program that stops early, as one under Wine may
with status 0 when it loses its X display, fails with one line that says after how many.

    gtest_whole_run.py COMMAND...

COMMAND runs the program (through wine or qemu, say); its output passes through as it comes, and a listing
of the cases (--gtest_list_tests) is left to the program alone.
"""

import os
import re
import signal
import subprocess
import sys

GIVEN = re.compile(rb"^\[==========\] Running (\d+) tests? from ")
RAN = re.compile(rb"^\[==========\] (\d+) tests? from \d+ test (?:suites?|cases?) ran\.")
FINISHED = re.compile(rb"^\[ +(?:OK|FAILED|SKIPPED) +\] \S+\.\S+ \(")


def main(command):
    # gtest_discover_tests lists the cases through the same command.
    if "--gtest_list_tests" in command:
        os.execvp(command[0], command)
    given = ran = None
    finished = 0
    child = subprocess.Popen(command, stdout=subprocess.PIPE)
    # ctest ends a test that outlasts its time with SIGTERM, which the program must get.
    signal.signal(signal.SIGTERM, lambda number, frame: child.send_signal(number))
    for line in child.stdout:
        sys.stdout.buffer.write(line)
        sys.stdout.flush()
        line = line.rstrip(b"\r\n")
        if match := GIVEN.match(line):
            given = int(match[1])
        elif match := RAN.match(line):
            ran = int(match[1])
        elif FINISHED.match(line):
            finished += 1
    status = child.wait()
    program = " ".join(os.path.basename(word) for word in command)
    if given is None:
        sys.exit(f"gtest: {program} ended with status {status} before it said how many cases it runs")
    if ran != given:
        sys.exit(f"gtest: {program} stopped after {finished} of its {given} cases, with status {status}")
    sys.exit(status if status >= 0 else 128 - status)


if __name__ == "__main__":
    main(sys.argv[1:])
