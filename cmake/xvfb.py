"""Starts and stops a virtual X server (Debian's xvfb) on a display number that is free at run time: the
one X display of every test that needs one, the black-box tests of kanvo and the Wine tests alike.

As a program:  xvfb.py start STATE_FILE   starts a server that outlives this process and records its
                                           display and process id in STATE_FILE (JSON);
               xvfb.py stop STATE_FILE    stops the server recorded there and removes the file;
               xvfb.py run STATE_FILE COMMAND...
                                          runs the command with DISPLAY set to the recorded display.
The tests' fixtures (cmake/Xvfb.cmake) and scripts/run use it that way; Python callers use start() and
stop().
"""

import json
import os
import select
import shutil
import signal
import subprocess
import sys
import time

SCREEN = "1280x1024x24"
START_TIMEOUT = 30


def start(log_path):
    """Starts Xvfb, waits until it accepts clients and returns (display, pid)."""
    if shutil.which("Xvfb") is None:
        raise RuntimeError("Xvfb is missing: install Debian's xvfb (scripts/bootstrap does)")
    # -displayfd makes the server pick the first free display and write its number once it is ready,
    # which replaces both guessing a number and polling for the server to come up. -noreset keeps it
    # from resetting whenever its last client leaves, which would refuse connections for a moment.
    read_end, write_end = os.pipe()
    with open(log_path, "ab") as log:
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN, "-nolisten", "tcp", "-noreset"],
            stdin=subprocess.DEVNULL,
            stdout=log,
            stderr=log,
            pass_fds=(write_end,),
            start_new_session=True,
        )
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + START_TIMEOUT
    try:
        while not number.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            if remaining <= 0 or not select.select([read_end], [], [], remaining)[0]:
                raise RuntimeError(f"Xvfb did not report a display within {START_TIMEOUT} s; see {log_path}")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise RuntimeError(f"Xvfb exited with {server.wait()} before it was ready; see {log_path}")
            number += chunk
    except BaseException:
        stop(server.pid)
        raise
    finally:
        os.close(read_end)
    return f":{int(number)}", server.pid


def _gone(pid):
    try:
        # Our own child must be reaped; another's is gone once it is a zombie, however late its parent
        # reaps it.
        if os.waitpid(pid, os.WNOHANG)[0] == pid:
            return True
    except ChildProcessError:
        pass
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
            return stat.read().rpartition(")")[2].split()[0] == "Z"
    except FileNotFoundError:
        return True


def stop(pid):
    """Stops the server and waits until it is gone, so that its display number is free again."""
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    deadline = time.monotonic() + START_TIMEOUT
    while not _gone(pid):
        if time.monotonic() > deadline:
            os.kill(pid, signal.SIGKILL)
            return
        time.sleep(0.02)


def read_state(state_file):
    """Returns the display recorded by `xvfb.py start`."""
    with open(state_file, encoding="utf-8") as f:
        return json.load(f)["display"]


def _recorded_server(state_file):
    """The process id in the state file, if that process is still an Xvfb: a stale file's id may have
    been reused by another process, which must be left alone."""
    if not os.path.exists(state_file):
        return None
    with open(state_file, encoding="utf-8") as f:
        pid = json.load(f)["pid"]
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            program = f.read().split(b"\0")[0]
    except FileNotFoundError:
        return None
    return pid if os.path.basename(program) == b"Xvfb" else None


def run(state_file, command):
    """Replaces this process with the command, on the display recorded in the state file."""
    if not os.path.exists(state_file):
        sys.exit(f"xvfb: no display running ({state_file} is missing); the test lacks its Xvfb fixture")
    os.environ["DISPLAY"] = read_state(state_file)
    os.execvp(command[0], command)


def main(argv):
    if len(argv) > 3 and argv[1] == "run":
        run(argv[2], argv[3:])
    if len(argv) != 3 or argv[1] not in ("start", "stop"):
        sys.exit("usage: xvfb.py start|stop STATE_FILE | xvfb.py run STATE_FILE COMMAND...")
    state_file = argv[2]
    # Also on start: a server left over by a run that never got to stop it goes first.
    pid = _recorded_server(state_file)
    if pid is not None:
        stop(pid)
    if argv[1] == "start":
        os.makedirs(os.path.dirname(os.path.abspath(state_file)), exist_ok=True)
        display, pid = start(state_file + ".log")
        with open(state_file, "w", encoding="utf-8") as f:
            json.dump({"display": display, "pid": pid}, f)
        print(f"Xvfb {display} (pid {pid})")
    elif os.path.exists(state_file):
        os.remove(state_file)


if __name__ == "__main__":
    main(sys.argv)
