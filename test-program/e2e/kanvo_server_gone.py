"""The drivers' word when their X server goes away: a scenario that returns as if it had passed after its
server went fails in the one line that says the server went away, and says no PASS; one whose server
stayed passes. Each scenario runs as a driver's does, through kanvo.run_on_display, on a server of its
own.

    kanvo_server_gone.py XVFB_PY WORK_DIR DESIGN_TABLE PRESS_TXT
"""

import json
import os
import subprocess
import sys

# A driver whose scenario kills its server, or leaves it, and returns; argv: e2e folder, the state file,
# the oracle's tables, whether to kill.
DRIVER = """
import argparse, os, sys, time
sys.path.insert(0, sys.argv[1])
import kanvo

def scenario(display, args):
    if sys.argv[5] == "kill":
        os.kill(args.pid, 9)
        # Gone once it is a zombie, whose command line reads empty, or reaped.
        try:
            while open(f"/proc/{args.pid}/cmdline", "rb").read():
                time.sleep(0.01)
        except (FileNotFoundError, ProcessLookupError):
            pass

state = __import__("json").load(open(sys.argv[2]))
kanvo.run_on_display(scenario, argparse.Namespace(display_file=sys.argv[2], design=sys.argv[3],
                     press=sys.argv[4], wine=None, pid=state["pid"]))
"""


def main(helper, work, design, press):
    os.makedirs(work, exist_ok=True)
    state = os.path.join(work, "xvfb.json")
    here = os.path.dirname(os.path.abspath(__file__))
    failed = False
    for what, kill in (("a scenario whose server stayed passes", "leave"),
                       ("a scenario that loses its server and returns fails", "kill")):
        subprocess.run([sys.executable, helper, "start", state], check=True, stdout=subprocess.DEVNULL)
        with open(state, encoding="utf-8") as f:
            server = json.load(f)
        done = subprocess.run([sys.executable, "-c", DRIVER, here, state, design, press, kill],
                              capture_output=True, text=True, check=False)
        # The server's stop fails once it has gone, as it should.
        subprocess.run([sys.executable, helper, "stop", state], capture_output=True, check=False)
        if kill == "kill":
            said = f"FAIL: xvfb: the X server on {server['display']} (pid {server['pid']}) went away during the test"
            expected = (1, "", said)
        else:
            expected = (0, "PASS", "")
        got = (done.returncode, done.stdout.strip(), done.stderr.strip())
        if got != expected:
            print(f"FAILED: {what}: status, output and error {got}, expected {expected}")
            failed = True
        else:
            print(f"ok: {what}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main(*sys.argv[1:5])
