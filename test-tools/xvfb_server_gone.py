"""The harness's word when its X server goes away: `xvfb.py run` says so in one line and fails when the
server went during the command, whatever the command's status, 0 included; it exits with the status that
the tests take as a skip when the server went before it, and `xvfb.py stop` says so and fails. A command
that passes is left alone.

    xvfb_server_gone.py XVFB_PY WORK_DIR SERVER_GONE
"""

import json
import os
import subprocess
import sys

# Kills the server and, once it is gone (a zombie's command line reads empty), ends with the status
# given, as a test does that loses its display: a program under Wine may then end with 0.
KILL_SERVER = """
import os, sys, time
pid = int(sys.argv[1])
os.kill(pid, 9)
try:
    while open(f"/proc/{pid}/cmdline", "rb").read():
        time.sleep(0.01)
except (FileNotFoundError, ProcessLookupError):
    pass
sys.exit(int(sys.argv[2]))
"""


def main(helper, work, server_gone):
    os.makedirs(work, exist_ok=True)
    state = os.path.join(work, "xvfb.json")

    def xvfb(*args):
        return subprocess.run([sys.executable, helper, *args], capture_output=True, text=True, check=False)

    def check(result, status, said, what):
        if result.returncode != status or result.stderr != said:
            sys.exit(f"FAILED: {what}: exit status {result.returncode} after\n{result.stderr}\n"
                     f"instead of {status} after\n{said}")
        print(f"ok: {what}")

    def start():
        started = xvfb("start", state)
        if started.returncode != 0:
            sys.exit(f"FAILED: xvfb.py start: {started.stderr}")
        with open(state, encoding="utf-8") as f:
            server = json.load(f)
        return server, f"xvfb: the X server on {server['display']} (pid {server['pid']}) went away during the test\n"

    server, line = start()
    check(xvfb("run", state, sys.executable, "-c", "pass"), 0, "", "a command that passes on the server")
    for status in (0, 1):
        check(xvfb("run", state, sys.executable, "-c", KILL_SERVER, str(server["pid"]), str(status)), 1, line,
              f"a command that loses the server and exits with {status} fails with the server's going")
        check(xvfb("run", state, sys.executable, "-c", "pass"), server_gone, line,
              "a command is not run once the server has gone")
        check(xvfb("stop", state), 1, line, "the server's stop fails with the same one line")
        server, line = start()
    check(xvfb("stop", state), 0, "", "a server that stayed stops")

if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
