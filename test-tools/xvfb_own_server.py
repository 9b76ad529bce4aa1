"""The harness's X server is its own where /tmp is private but the network namespace is shared, as in a
chroot or a container on the host's network: there a display's socket file is out of sight while the
abstract socket of the same name, which clients try first, may be another server's. Beside another
program's server, with a /tmp of its own (a mount namespace and a tmpfs), `xvfb.py` must start a server
that the suite's clients reach and others' clients cannot, check a display's sockets for the server
started, and leave alone a server that a stale state file names.

    xvfb_own_server.py XVFB_PY WORK_DIR
"""

import ctypes
import json
import os
import subprocess
import sys

OTHER_SCREEN = "800x600"


def check(ok, what, details=""):
    if not ok:
        sys.exit(f"FAILED: {what}\n{details}")
    print(f"ok: {what}")


def xdpyinfo(display, authority):
    env = dict(os.environ, DISPLAY=display, XAUTHORITY=authority)
    return subprocess.run(["xdpyinfo"], env=env, capture_output=True, text=True, check=False)


def dimensions(info):
    return next((line.split()[1] for line in info.stdout.splitlines() if "dimensions:" in line), None)


def private_tmp(keep):
    """Mounts an empty /tmp, and binds each folder of keep that lay in the old one back at its path: the
    checkout and its build may live in /tmp. The folders are held open across the mount and bound by
    mount(2) itself, as mount(8) would resolve /proc/self/fd/N to the path that the new /tmp hides."""
    libc = ctypes.CDLL(None, use_errno=True)
    ms_bind = 4096
    held = [(path, os.open(path, os.O_PATH)) for path in sorted({os.path.realpath(p) for p in keep}, key=len)
            if path.startswith("/tmp/")]
    subprocess.run(["mount", "-t", "tmpfs", "tmpfs", "/tmp"], check=True)
    for path, folder in held:
        os.makedirs(path, exist_ok=True)
        if libc.mount(f"/proc/self/fd/{folder}".encode(), path.encode(), None, ms_bind, None) != 0:
            sys.exit(f"FAILED: binding {path} back into the private /tmp: {os.strerror(ctypes.get_errno())}")
        os.close(folder)


def inside(helper, work, other, other_pid):
    """In a /tmp of its own, beside the other server."""
    private_tmp([os.path.dirname(helper), work])
    os.mkdir("/tmp/.X11-unix", 0o1777)
    os.chmod("/tmp/.X11-unix", 0o1777)
    check(dimensions(xdpyinfo(other, os.devnull)) == OTHER_SCREEN,
          f"with /tmp private, {other} still leads to the other server, through its abstract socket")

    sys.path.insert(0, os.path.dirname(helper))
    import xvfb

    state = os.path.join(work, "xvfb.json")
    started = subprocess.run([sys.executable, helper, "start", state], capture_output=True, text=True, check=False)
    check(started.returncode == 0, "xvfb.py starts a server beside it", started.stderr)
    with open(state, encoding="utf-8") as f:
        own = json.load(f)
    try:
        check(own["display"] != other, f"the server started takes a display other than {other}", own["display"])
        on_own = subprocess.run([sys.executable, helper, "run", state, "xdpyinfo"], capture_output=True, text=True,
                                check=False)
        screen = xvfb.SCREEN.rpartition("x")[0]
        check(on_own.returncode == 0 and dimensions(on_own) == screen,
              f"a command under xvfb.py run reaches the server started ({screen})", on_own.stdout + on_own.stderr)
        refused = xdpyinfo(own["display"], os.devnull)
        check(refused.returncode != 0 and "Authorization required" in refused.stderr,
              "a client without the server's cookie is refused", refused.stdout + refused.stderr)

        # The check after start, given a display that is another server's.
        try:
            xvfb._check_own(other, own["pid"], os.urandom(16))
            caught = ""
        except RuntimeError as error:
            caught = str(error)
        check(f"leads to the X server with pid {other_pid}, not to the one started" in caught,
              f"the check after start tells that {other} leads to another server", caught)
    finally:
        subprocess.run([sys.executable, helper, "stop", state], check=True)


def main(helper, work):
    os.makedirs(work, exist_ok=True)
    # Another program's server, as a desktop or another test run has it: no cookie, the display free when
    # it started; it does not reset when its last client leaves, which would refuse the next for a moment.
    read_end, write_end = os.pipe()
    other_server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", OTHER_SCREEN + "x24", "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as number:
        other = f":{int(number.readline())}"
    try:
        namespace = ["unshare", "--mount"] + ([] if os.geteuid() == 0 else ["--map-root-user"])
        inner = subprocess.run(namespace + [sys.executable, __file__, "inside", helper, work, other,
                                            str(other_server.pid)], check=False)
        if inner.returncode != 0:
            sys.exit(inner.returncode)

        # A state file left by a run that never stopped its server, whose process id the kernel has
        # since given to another server, must not stop that one: not on start, not on stop.
        stale = os.path.join(work, "stale.json")
        with open(stale, "w", encoding="utf-8") as f:
            json.dump({"display": other, "pid": other_server.pid, "started": 1,
                       "authority": os.path.join(work, "xauthority")}, f)
        for action in ("start", "stop"):
            subprocess.run([sys.executable, helper, action, stale], capture_output=True, check=False)
            check(other_server.poll() is None, f"xvfb.py {action} leaves alone a server that its stale state names")
    finally:
        other_server.terminate()
        other_server.wait()


if __name__ == "__main__":
    if sys.argv[1] == "inside":
        inside(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]))
    else:
        main(sys.argv[1], sys.argv[2])
