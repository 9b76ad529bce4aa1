"""Starts and stops a virtual X server (Debian's xvfb) on a display number that is free at run time: the
one X display of every test that needs one, the black-box tests of kanvo and the Wine tests alike.

Each server is its own: it lets in only clients that show its cookie (MIT-MAGIC-COOKIE-1, made by mcookie
and kept with xauth, as xvfb-run does), which its clients find through XAUTHORITY, and once it is up the
display's sockets are checked to lead to it. A private /tmp beside a shared network namespace (a chroot, a
container on the host's network) shows a display's socket file but not the abstract socket of the same
name, which a server elsewhere may hold and which clients try first.

As a program:  xvfb.py start STATE_FILE [--window-manager] [--xft-dpi DPI]
                                          starts a server that outlives this process and records its
                                           display and process id in STATE_FILE (JSON); with
                                           --window-manager openbox manages its windows, with
                                           --xft-dpi its X resources give toolkits that density;
               xvfb.py stop STATE_FILE    stops the server recorded there and removes the file;
               xvfb.py run STATE_FILE COMMAND...
                                          runs the command with DISPLAY set to the recorded display,
                                           XAUTHORITY to the file with its cookie and XVFB_SCREEN to its
                                           screen's size (WIDTHxHEIGHT), by which a program under Wine
                                           tells the X screen from what Wine makes of it.
The state file records the display, the server's process id and its authority file ("authority"), which
the servers recorded in one folder share, one entry each, so that a client of several needs one file.
When the server has gone before the command, `run` says so in one line and exits with SERVER_GONE, which
the tests take as a skip; when it has gone by the command's end, whatever the command's status, `run`
says so and fails, since a command that lost its display cannot have run to its end; `stop` says so and
fails too. The tests' fixtures (cmake/Xvfb.cmake) and scripts/run use it that way; Python callers use
start() and stop(), and the drivers that read a state file themselves ask server_gone() at their end.
"""

import argparse
import json
import os
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

SCREEN = "1280x1024x24"
# The exit status of `run` when the server has gone before the command: the tests take it as a skip
# (cmake/Xvfb.cmake), since a test cannot pass or fail without its display, and the fixture's `stop`
# fails the run instead.
SERVER_GONE = 77
START_TIMEOUT = 30
WINDOW_MANAGER = "openbox"


def _xauth(authority, *args):
    # xauth makes a missing file itself, but says so on its standard error.
    os.close(os.open(authority, os.O_WRONLY | os.O_CREAT, 0o600))
    subprocess.run(["xauth", "-q", "-f", authority, *args], check=True, stdin=subprocess.DEVNULL)


def start(log_path, authority=None):
    """Starts Xvfb, waits until it accepts clients and returns (display, pid). Its cookie goes into the
    authority file (by default `xauthority` in the log's folder), which this process's XAUTHORITY then
    names, so that its clients, in process and started from it, are let in."""
    for tool, package in (("Xvfb", "xvfb"), ("xauth", "xauth"), ("mcookie", "util-linux")):
        if shutil.which(tool) is None:
            raise RuntimeError(f"{tool} is missing: install Debian's {package} (scripts/bootstrap does)")
    authority = os.path.abspath(authority or os.path.join(os.path.dirname(log_path), "xauthority"))
    cookie = subprocess.run(["mcookie"], capture_output=True, text=True, check=True).stdout.strip()
    # The server reads its cookies when its first client comes, and takes every entry in its file whatever
    # display the entry names: its file is its own, open only in the server (the clients' file holds the
    # other servers' entries too).
    with tempfile.TemporaryDirectory() as scratch:
        _xauth(os.path.join(scratch, "server"), "add", ":0", ".", cookie)
        server_auth = os.open(os.path.join(scratch, "server"), os.O_RDONLY)
    # -displayfd makes the server pick the first free display and write its number once it is ready,
    # which replaces both guessing a number and polling for the server to come up. -noreset keeps it
    # from resetting whenever its last client leaves, which would refuse connections for a moment.
    read_end, write_end = os.pipe()
    with open(log_path, "ab") as log:
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-auth", f"/dev/fd/{server_auth}", "-screen", "0", SCREEN,
             "-nolisten", "tcp", "-noreset"],
            stdin=subprocess.DEVNULL,
            stdout=log,
            stderr=log,
            pass_fds=(write_end, server_auth),
            start_new_session=True,
        )
    os.close(write_end)
    os.close(server_auth)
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
        display = f":{int(number)}"
        os.makedirs(os.path.dirname(authority), exist_ok=True)
        _xauth(authority, "add", display, ".", cookie)
        os.environ["XAUTHORITY"] = authority
        _check_own(display, server.pid, bytes.fromhex(cookie))
    except BaseException:
        stop(server.pid)
        raise
    finally:
        os.close(read_end)
    return display, server.pid


def _where(address):
    return "@" + address[1:] if address.startswith("\0") else address


def _handshake(address, cookie, pid):
    """Opens an X connection at the socket address with the cookie, or with none when it is None, and
    returns whether the server let the client in; fails when the server at the other end is not the one
    with this process id."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
        connection.settimeout(START_TIMEOUT)
        connection.connect(address)
        credentials = connection.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, struct.calcsize("3i"))
        server = struct.unpack("3i", credentials)[0]
        if server != pid:
            raise RuntimeError(
                f"{_where(address)} leads to the X server with pid {server}, not to the one started (pid {pid})")
        name = b"MIT-MAGIC-COOKIE-1" if cookie else b""
        data = cookie or b""

        def padded(field):
            return field + b"\0" * (-len(field) % 4)

        # The connection setup request of the X protocol, version 11.0, little-endian.
        connection.sendall(struct.pack("<cxHHHHxx", b"l", 11, 0, len(name), len(data)) + padded(name) + padded(data))
        # The reply's first byte: 0 refused, 1 accepted, 2 more authentication wanted.
        return connection.recv(1) == b"\1"


def _check_own(display, pid, cookie):
    """Fails unless every socket by which a client reaches the display (the abstract one, which clients
    try first, and the file) leads to the server with this process id, which lets in the cookie's holders
    and no one else."""
    path = f"/tmp/.X11-unix/X{display[1:]}"
    reached = 0
    for address in ("\0" + path, path):
        try:
            with_cookie = _handshake(address, cookie, pid)
            without = _handshake(address, None, pid)
        except (FileNotFoundError, ConnectionRefusedError):
            continue
        if not with_cookie or without:
            raise RuntimeError(
                f"the X server on {display} (pid {pid}) does not hold to its cookie at {_where(address)}")
        reached += 1
    if not reached:
        raise RuntimeError(f"no socket of {display} leads to the X server started (pid {pid})")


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


def _started(pid):
    """When the process started, in clock ticks since boot, or None once it has gone: with its id, what
    tells it from a later process that the kernel gave the same id, which happens within minutes on a
    busy machine."""
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
            return int(stat.read().rpartition(")")[2].split()[19])
    # As in _gone, the process may be reaped while its file is read.
    except (FileNotFoundError, ProcessLookupError):
        return None


def _runs(pid, program, started):
    """Whether the process is still this program, started then: a stale file's id may have been reused by
    another process, another test's X server among them, which must be left alone."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            runs = os.path.basename(f.read().split(b"\0")[0]) == program.encode()
    except (FileNotFoundError, ProcessLookupError):
        return False
    return runs and _started(pid) == started


def _recorded_processes(state_file):
    """The window manager's and the server's process ids in the state file, those that still run."""
    if not os.path.exists(state_file):
        return []
    with open(state_file, encoding="utf-8") as f:
        state = json.load(f)
    recorded = [
        (state.get("window_manager_pid"), WINDOW_MANAGER, state.get("window_manager_started")),
        (state["pid"], "Xvfb", state.get("started")),
    ]
    return [pid for pid, program, started in recorded if pid is not None and _runs(pid, program, started)]


def server_gone(state_file):
    """The line that says that the server recorded in the state file has gone, or None while it runs."""
    with open(state_file, encoding="utf-8") as f:
        state = json.load(f)
    if _runs(state["pid"], "Xvfb", state.get("started")):
        return None
    return f"xvfb: the X server on {state['display']} (pid {state['pid']}) went away during the test"


def run(state_file, command):
    """Runs the command on the display recorded in the state file and exits with its status, or fails
    when the server has gone by the command's end."""
    if not os.path.exists(state_file):
        sys.exit(f"xvfb: no display running ({state_file} is missing); the test lacks its Xvfb fixture")
    with open(state_file, encoding="utf-8") as f:
        state = json.load(f)
    os.environ["DISPLAY"] = state["display"]
    os.environ["XAUTHORITY"] = state["authority"]
    os.environ["XVFB_SCREEN"] = SCREEN.rpartition("x")[0]
    if gone := server_gone(state_file):
        print(gone, file=sys.stderr)
        sys.exit(SERVER_GONE)
    child = subprocess.Popen(command)
    # ctest ends a test that outlasts its time with SIGTERM, which the command must get.
    signal.signal(signal.SIGTERM, lambda number, frame: child.send_signal(number))
    status = child.wait()
    # A program that loses its display may still end with 0, as one under Wine does.
    if gone := server_gone(state_file):
        sys.exit(gone)
    sys.exit(status if status >= 0 else 128 - status)


def _start_recorded(state_file, window_manager, xft_dpi):
    log_path = state_file + ".log"
    display, pid = start(log_path)
    state = {"display": display, "pid": pid, "started": _started(pid), "authority": os.environ["XAUTHORITY"]}
    try:
        if xft_dpi is not None:
            set_xft_dpi(display, xft_dpi)
        if window_manager:
            state["window_manager_pid"] = start_window_manager(display, log_path)
            state["window_manager_started"] = _started(state["window_manager_pid"])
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
    gone = args.command == "stop" and os.path.exists(args.state_file) and server_gone(args.state_file)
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
