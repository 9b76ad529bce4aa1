"""Runs trelix-check and holds what it says to what a test expects of it.

usage: expect.py [--status N] [--fails PROPERTY]... [--others-may-fail]
                 [--says TEXT]... -- COMMAND...

With --json in COMMAND the document is read: each --fails PROPERTY must be a
FAIL, and every other property must be PASS or NOTE unless --others-may-fail
(a race may show in more than one property).
--says TEXT must appear in the output, standard error included.
"""

import argparse
import json
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--status", type=int, default=0)
    parser.add_argument("--fails", action="append", default=[])
    parser.add_argument("--others-may-fail", action="store_true")
    parser.add_argument("--says", action="append", default=[])
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command

    run = subprocess.run(command, capture_output=True, text=True, check=False)
    output = run.stdout + run.stderr
    print(output, end="")
    problems = []
    if run.returncode != args.status:
        problems.append(f"exit status {run.returncode}, expected {args.status}")
    for text in args.says:
        if text not in output:
            problems.append(f"the output does not say {text!r}")
    if "--json" in command and run.returncode in (0, 1):
        try:
            document = json.loads(run.stdout)
        except json.JSONDecodeError as error:
            problems.append(f"not one JSON document: {error}")
        else:
            status = {p["name"]: p["status"] for p in document["properties"]}
            for name in args.fails:
                if status.get(name) != "FAIL":
                    problems.append(f"{name!r} is {status.get(name)}, expected FAIL")
            if not args.others_may_fail:
                for name, word in status.items():
                    if name not in args.fails and word == "FAIL":
                        problems.append(f"{name!r} is FAIL as well")
            if document["passed"] != (run.returncode == 0):
                problems.append("'passed' disagrees with the exit status")
    for problem in problems:
        print(f"expect.py: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
