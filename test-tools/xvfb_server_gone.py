"""The harness's word when its X server goes away: `xvfb.py run` says so in one line and exits with the
status that the tests take as a skip, whether the server went during the command, which then failed, or
before it, and `xvfb.py stop` says so and fails. A command that passes is left alone.

    xvfb_server_gone.py XVFB_PY WORK_DIR SERVER_GONE
"""

import json
import os
import subprocess
import sys

# Kills the server and fails once it is gone (a zombie's command line reads empty), as a test does
# that loses its display.
KILL_SERVER = """
import os, sys, time
pid = int(sys.argv[1])
os.kill(pid, 9)
try:
    while open(f"/proc/{pid}/cmdline", "rb").read():
        time.sleep(0.01)
except (FileNotFoundError, ProcessLookupError):
    pass
sys.exit(1)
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

    started = xvfb("start", state)
    if started.returncode != 0:
        sys.exit(f"FAILED: xvfb.py start: {started.stderr}")
    with open(state, encoding="utf-8") as f:
        server = json.load(f)
    line = f"xvfb: the X server on {server['display']} (pid {server['pid']}) went away during the test\n"
    check(xvfb("run", state, sys.executable, "-c", "pass"), 0, "", "a command that passes on the server")
    check(xvfb("run", state, sys.executable, "-c", KILL_SERVER, str(server["pid"])), server_gone, line,
          "a command that fails as the server goes is told as the server's going")
    check(xvfb("run", state, sys.executable, "-c", "pass"), server_gone, line,
          "a command is not run once the server has gone")
    check(xvfb("stop", state), 1, line, "the server's stop fails with the same one line")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
