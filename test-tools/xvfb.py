"""Starts and stops a virtual X server (Debian's xvfb) on a display number that is free at run time: the
one X display of every test that needs one, the black-box tests of kanvo and the Wine tests alike.

As a program:  xvfb.py start STATE_FILE [--window-manager] [--xft-dpi DPI]
                                          starts a server that outlives this process and records its
                                           display and process id in STATE_FILE (JSON); with
                                           --window-manager openbox manages its windows, with
                                           --xft-dpi its X resources give toolkits that density;
               xvfb.py stop STATE_FILE    stops the server recorded there and removes the file;
               xvfb.py run STATE_FILE COMMAND...
                                          runs the command with DISPLAY set to the recorded display and
                                           XVFB_SCREEN to its screen's size (WIDTHxHEIGHT), by which a
                                           program under Wine tells the X screen from what Wine makes
                                           of it.
When the server has gone, which is the environment's fault and no test's, `run` says so in one line and
exits with SERVER_GONE, before the command or after it failed, and `stop` says so and exits with 1.
The tests' fixtures (cmake/Xvfb.cmake) and scripts/run use it that way; Python callers use start() and
stop().
"""

import argparse
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import time

SCREEN = "1280x1024x24"
# The exit status of `run` when the server has gone: the tests take it as a skip (cmake/Xvfb.cmake),
# since a test cannot pass or fail without its display, and the fixture's `stop` fails the run instead.
SERVER_GONE = 77
START_TIMEOUT = 30
WINDOW_MANAGER = "openbox"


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


def set_xft_dpi(display, dpi):
    """Puts Xft.dpi into the server's X resources, where toolkits read the screen's density at start, as
    xrdb would; the server keeps it until it stops."""
    from Xlib import Xatom
    from Xlib.display import Display

    connection = Display(display)
    try:
        root = connection.screen().root
        resources = f"Xft.dpi:\t{dpi}\n".encode()
        root.change_property(connection.intern_atom("RESOURCE_MANAGER"), Xatom.STRING, 8, resources)
        connection.sync()
    finally:
        connection.close()


def start_window_manager(display, log_path):
    """Starts openbox on the display and returns its process id once it manages the screen."""
    if shutil.which(WINDOW_MANAGER) is None:
        raise RuntimeError(f"{WINDOW_MANAGER} is missing: install Debian's openbox (scripts/bootstrap does)")
    from Xlib.display import Display

    with open(log_path, "ab") as log:
        manager = subprocess.Popen(
            [WINDOW_MANAGER, "--sm-disable"],
            env=dict(os.environ, DISPLAY=display),
            stdin=subprocess.DEVNULL,
            stdout=log,
            stderr=log,
            start_new_session=True,
        )
    connection = Display(display)
    try:
        # A window manager that has taken the screen over names itself on the root window.
        check = connection.intern_atom("_NET_SUPPORTING_WM_CHECK")
        deadline = time.monotonic() + START_TIMEOUT
        while connection.screen().root.get_full_property(check, 0) is None:
            if manager.poll() is not None:
                raise RuntimeError(f"{WINDOW_MANAGER} exited with {manager.returncode}; see {log_path}")
            if time.monotonic() > deadline:
                stop(manager.pid)
                raise RuntimeError(f"{WINDOW_MANAGER} did not take the screen within {START_TIMEOUT} s")
            time.sleep(0.02)
    finally:
        connection.close()
    return manager.pid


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
    # A process reaped between the opening of its file and the reading fails the read with ESRCH.
    except (FileNotFoundError, ProcessLookupError):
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


def _runs(pid, program):
    """Whether the process is still this program: a stale file's id may have been reused by another
    process, which must be left alone."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return os.path.basename(f.read().split(b"\0")[0]) == program.encode()
    # As in _gone, the process may be reaped while its file is read.
    except (FileNotFoundError, ProcessLookupError):
        return False


def _recorded_processes(state_file):
    """The window manager's and the server's process ids in the state file, those that still run."""
    if not os.path.exists(state_file):
        return []
    with open(state_file, encoding="utf-8") as f:
        state = json.load(f)
    recorded = [(state.get("window_manager_pid"), WINDOW_MANAGER), (state["pid"], "Xvfb")]
    return [pid for pid, program in recorded if pid is not None and _runs(pid, program)]


def _server_gone(state_file):
    """The line that says that the server recorded in the state file has gone, or None while it runs."""
    with open(state_file, encoding="utf-8") as f:
        state = json.load(f)
    if _runs(state["pid"], "Xvfb"):
        return None
    return f"xvfb: the X server on {state['display']} (pid {state['pid']}) went away during the test"


def run(state_file, command):
    """Runs the command on the display recorded in the state file and exits with its status."""
    if not os.path.exists(state_file):
        sys.exit(f"xvfb: no display running ({state_file} is missing); the test lacks its Xvfb fixture")
    os.environ["DISPLAY"] = read_state(state_file)
    os.environ["XVFB_SCREEN"] = SCREEN.rpartition("x")[0]
    if not (gone := _server_gone(state_file)):
        child = subprocess.Popen(command)
        # ctest ends a test that outlasts its time with SIGTERM, which the command must get.
        signal.signal(signal.SIGTERM, lambda number, frame: child.send_signal(number))
        status = child.wait()
        if status == 0 or not (gone := _server_gone(state_file)):
            sys.exit(status if status >= 0 else 128 - status)
    print(gone, file=sys.stderr)
    sys.exit(SERVER_GONE)


def _start_recorded(state_file, window_manager, xft_dpi):
    log_path = state_file + ".log"
    display, pid = start(log_path)
    state = {"display": display, "pid": pid}
    try:
        if xft_dpi is not None:
            set_xft_dpi(display, xft_dpi)
        if window_manager:
            state["window_manager_pid"] = start_window_manager(display, log_path)
    except BaseException:
        stop(pid)
        raise
    with open(state_file, "w", encoding="utf-8") as f:
        json.dump(state, f)
    managed = f", {WINDOW_MANAGER} (pid {state['window_manager_pid']})" if window_manager else ""
    print(f"Xvfb {display} (pid {pid}){managed}" + (f", Xft.dpi {xft_dpi}" if xft_dpi else ""))


def main(argv):
    if len(argv) > 3 and argv[1] == "run":
        run(argv[2], argv[3:])
    parser = argparse.ArgumentParser(
        prog="xvfb.py", usage="xvfb.py start|stop STATE_FILE | xvfb.py run STATE_FILE COMMAND..."
    )
    parser.add_argument("command", choices=("start", "stop"))
    parser.add_argument("state_file")
    parser.add_argument(
        "--window-manager", action="store_true", help=f"start {WINDOW_MANAGER} on the display"
    )
    parser.add_argument("--xft-dpi", type=int, help="the density that the X resources give as Xft.dpi")
    args = parser.parse_args(argv[1:])
    gone = args.command == "stop" and os.path.exists(args.state_file) and _server_gone(args.state_file)
    # Also on start: a server left over by a run that never got to stop it goes first, its window
    # manager before it.
    for pid in _recorded_processes(args.state_file):
        stop(pid)
    if args.command == "start":
        os.makedirs(os.path.dirname(os.path.abspath(args.state_file)), exist_ok=True)
        _start_recorded(args.state_file, args.window_manager, args.xft_dpi)
    elif os.path.exists(args.state_file):
        os.remove(args.state_file)
    if gone:
        sys.exit(gone)


if __name__ == "__main__":
    main(sys.argv)
