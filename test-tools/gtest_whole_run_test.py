"""gtest_whole_run.py passes a GoogleTest program's status through only when the program ran every case
it was given, and fails one that stops early, with status 0 too, in one line that says after how many.
The programs here print what a GoogleTest program prints, Wine's line ends included.

    gtest_whole_run_test.py GTEST_WHOLE_RUN_PY
"""

import os
import subprocess
import sys
import tempfile

GIVEN = "[==========] Running 3 tests from 1 test suite.\r\n"
CASE = "[ RUN      ] Suite.Case{0}\r\n[       OK ] Suite.Case{0} (0 ms)\r\n"
CASES = "".join(CASE.format(i) for i in range(3))
RAN = "[==========] 3 tests from 1 test suite ran. (1 ms total)\r\n[  PASSED  ] 3 tests.\r\n"
ONE_CASE = "[==========] Running 1 test from 1 test suite.\n[       OK ] Suite.Case0 (0 ms)\n" \
           "[==========] 1 test from 1 test suite ran. (0 ms total)\n"

# Output, exit status; then the status and the last line of the standard error expected.
CASES_TABLE = [
    ("a whole run that passes", GIVEN + CASES + RAN, 0, 0, ""),
    ("a whole run of one case", ONE_CASE, 0, 0, ""),
    ("a whole run that fails keeps its status", GIVEN + CASES + RAN, 1, 1, ""),
    ("a run that stops after a case with status 0", GIVEN + CASE.format(0) + "[ RUN      ] Suite.Case1\r\n", 0, 1,
     "gtest: python3 program.py stopped after 1 of its 3 cases, with status 0"),
    ("a run that stops with status 0 before its first line", "", 0, 1,
     "gtest: python3 program.py ended with status 0 before it said how many cases it runs"),
]


def main(helper):
    failed = False
    scratch = tempfile.TemporaryDirectory()
    program = os.path.join(scratch.name, "program.py")
    for what, output, status, expected_status, expected_error in CASES_TABLE:
        with open(program, "w", encoding="utf-8") as f:
            f.write(f"import sys\nsys.stdout.write({output!r})\nsys.exit({status})\n")
        done = subprocess.run([sys.executable, helper, "python3", program], capture_output=True, text=True,
                              check=False)
        error = done.stderr.strip()
        passed_through = done.stdout == output.replace("\r\n", "\n")
        if done.returncode != expected_status or error != expected_error or not passed_through:
            print(f"FAILED: {what}: status {done.returncode}, said {error!r}; expected {expected_status}, "
                  f"{expected_error!r}, and the output passed through")
            failed = True
        else:
            print(f"ok: {what}")
    scratch.cleanup()
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main(sys.argv[1])
