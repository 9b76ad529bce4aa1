"""Drives a program on an X display as a person at it would: it starts the program, finds its window,
clicks with the pointer, types keys, copies through the clipboard and looks at the screen, with the
stock X tools (xdotool, xwininfo, xclip, ImageMagick's import). Every wait is for a condition, with a
deadline."""

import json
import os
import re
import shutil
import subprocess
import tempfile
import time

import x11

TOOLS = {
    "xdotool": "xdotool",
    "xwininfo": "x11-utils",
    "xclip": "xclip",
    "import": "imagemagick",
}
TIMEOUT = 60
# What copy_all types at the end of a text field, as a key and as the character it types.
END_MARK_KEY = "asciitilde"
END_MARK = "~"
# Seconds after which a copy that has not reached the clipboard is made again.
COPY_AGAIN_AFTER = 10


def require_tools():
    """Fails with the Debian package to install when one of the tools is missing."""
    missing = [f"{tool} (Debian package {pkg})" for tool, pkg in TOOLS.items() if not shutil.which(tool)]
    if missing:
        raise RuntimeError("missing tools: " + ", ".join(missing) + "; scripts/bootstrap installs them")


def wait_until(condition, what, timeout=TIMEOUT, interval=0.02):
    """Polls condition() until it returns a true value, which it returns; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise TimeoutError(f"gave up after {timeout} s waiting for {what}")
        time.sleep(interval)


def process_status_kib(pid, field):
    """A memory figure of the process from /proc/PID/status, such as VmRSS or VmHWM, in KiB."""
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"no {field} for process {pid}")


def display_in(state_file):
    """The display that `xvfb.py start` (test-tools/xvfb.py, the tests' Xvfb helper) recorded in its state file.
    The server lets in only the holders of its cookie: XAUTHORITY names the file with it from now on, for
    the connections of this process and of the programs it starts, the same file for the servers
    recorded in one folder."""
    with open(state_file, encoding="utf-8") as f:
        state = json.load(f)
    os.environ["XAUTHORITY"] = state["authority"]
    return state["display"]


def program_environment(display):
    """The environment for a program on this display: X through xcb, whatever the caller's session."""
    env = dict(os.environ, DISPLAY=display)
    for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LD_LIBRARY_PATH", "LD_PRELOAD"):
        env.pop(name, None)
    return env


class Display:
    """An X display the tools and the programs run on."""

    def __init__(self, name):
        self.name = name
        self.env = program_environment(name)

    def run(self, *args):
        done = subprocess.run(args, env=self.env, capture_output=True, timeout=TIMEOUT)
        if done.returncode != 0:
            errors = done.stderr.decode(errors="replace")
            raise RuntimeError(f"{' '.join(args)} failed ({done.returncode}): {errors}")
        return done.stdout

    def find_window(self, title, process, timeout=TIMEOUT):
        """Waits for the window of the process with exactly this title to be shown and returns it; fails
        as soon as the process ends without one."""
        pattern = "^" + re.escape(title) + "$"
        search = subprocess.Popen(
            ["xdotool", "search", "--sync", "--all", "--pid", str(process.pid), "--name", pattern],
            env=self.env,
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
        )
        try:
            wait_until(
                lambda: search.poll() is not None or process.poll() is not None,
                f"a window titled {title!r}",
                timeout,
            )
            if search.poll() is None:
                raise RuntimeError(f"the program ended ({process.returncode}) without a window {title!r}")
            out = search.stdout.read()
            if search.returncode != 0 or not out.split():
                raise RuntimeError(f"xdotool search failed ({search.returncode})")
            window = Window(self, int(out.split()[0]))
            # The search also finds a window that has its title but is not mapped yet; a click sent to it
            # then would land on the root window and be lost.
            wait_until(
                lambda: process.poll() is not None or window.viewable(), f"{title!r} to be shown", timeout
            )
            if process.poll() is not None:
                raise RuntimeError(f"the program ended ({process.returncode}) before its window was shown")
            return window
        finally:
            if search.poll() is None:
                search.kill()
                search.wait()
            search.stdout.close()

    def clipboard(self):
        done = subprocess.run(
            ["xclip", "-o", "-selection", "clipboard"], env=self.env, capture_output=True, timeout=TIMEOUT
        )
        return done.stdout.decode("utf-8") if done.returncode == 0 else None

    def set_clipboard(self, text):
        # xclip serves the selection from a background process of its own until another client takes
        # it over, so its output must not be a pipe that this call would wait on.
        subprocess.run(
            ["xclip", "-i", "-selection", "clipboard"],
            env=self.env,
            input=text.encode("utf-8"),
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            check=True,
            timeout=TIMEOUT,
        )


class Window:
    """A top-level window, addressed in client coordinates."""

    def __init__(self, display, wid):
        self.display = display
        self.id = wid

    def _info(self, *fields):
        info = self.display.run("xwininfo", "-id", str(self.id)).decode()
        return tuple(int(re.search(rf"^\s*{field}:\s+(-?\d+)$", info, re.M).group(1)) for field in fields)

    def viewable(self):
        info = self.display.run("xwininfo", "-id", str(self.id)).decode()
        return re.search(r"^\s*Map State:\s+IsViewable$", info, re.M) is not None

    def client_size(self):
        return self._info("Width", "Height")

    def position(self):
        """The top-left corner of the window on the screen."""
        return self._info("Absolute upper-left X", "Absolute upper-left Y")

    def key(self, *keys):
        """Types the keys (X keysym names, such as Return or shift+Tab) on the keyboard, to whichever
        window has the keyboard focus."""
        self.display.run("xdotool", "key", "--delay", "5", *keys)

    def resize(self, width, height):
        """Sets the window's size, as dragging its border would, and waits until the server has it."""
        self.display.run("xdotool", "windowsize", str(self.id), str(width), str(height))
        wait_until(lambda: self.client_size() == (width, height), f"the window to be {width} x {height}")

    def click(self, x, y, times=1, delay_ms=5):
        self.display.run(
            "xdotool", "mousemove", "--window", str(self.id), str(x), str(y),
            "click", "--repeat", str(times), "--delay", str(delay_ms), "1",
        )

    def type_text(self, x, y, text):
        self.click(x, y)
        self.display.run("xdotool", "type", "--delay", "5", text)

    def copy_all(self, x, y, timeout=TIMEOUT):
        """Clicks into the text field at (x, y), selects all, copies, and returns the clipboard's text.

        The clipboard first gets a marker, so that the copy is seen to have happened even when the text
        is the same as last time; the click and keys reach the program after any earlier input, so the
        text is what the program shows once it has handled everything sent before. An end mark typed at
        the end before the copy, and taken away after it, gives an empty field something to copy; it
        leaves the caret at the end. A copy that shows nothing for a while is made again, click and all:
        on a busy machine Wine may take the keys before its focus has followed the click, and keys that
        reach the button instead do nothing there."""
        what = f"the program to put the text of the field at ({x}, {y}) on the clipboard"
        deadline = time.monotonic() + timeout
        while True:
            marker = f"<before copy {time.monotonic_ns()}>"
            self.display.set_clipboard(marker)
            wait_until(lambda: self.display.clipboard() == marker, "the clipboard to hold the marker")
            self.click(x, y)
            self.display.run("xdotool", "key", "--delay", "5", "ctrl+End", END_MARK_KEY, "ctrl+a", "ctrl+c",
                             "ctrl+End", "BackSpace")
            try:
                text = wait_until(
                    lambda: (text := self.display.clipboard()) is not None and text != marker and text,
                    what,
                    max(min(COPY_AGAIN_AFTER, deadline - time.monotonic()), 0),
                )
                break
            except TimeoutError:
                if time.monotonic() >= deadline:
                    raise TimeoutError(f"gave up after {timeout} s waiting for {what}") from None
        if not text.endswith(END_MARK):
            raise RuntimeError(f"the field at ({x}, {y}) did not take the end mark {END_MARK!r} typed into it "
                               f"before the copy; it holds {text[:80]!r}")
        return text[: -len(END_MARK)]

    def grab(self):
        """What the window shows now, as PNG data."""
        return self.display.run("import", "-window", str(self.id), "png:-")

    def grab_after_change(self, before, timeout=TIMEOUT):
        """Waits until the window shows something other than the PNG data before and has stopped
        changing (two grabs in a row alike), and returns that."""
        deadline = time.monotonic() + timeout
        last = None
        while time.monotonic() < deadline:
            shot = self.grab()
            if shot != before and shot == last:
                return shot
            last = shot
            time.sleep(0.02)
        raise TimeoutError(f"gave up after {timeout} s waiting for the window to change and settle")

    def close(self):
        with x11.Connection(self.display.name) as connection:
            connection.request_close(self.id)


class Program:
    """A started program with its output kept in files."""

    def __init__(self, display, argv, env=None):
        """env holds variables that the program gets beyond the display's environment."""
        self.display = display
        self._dir = tempfile.TemporaryDirectory(prefix="desktop-run-")
        self._stdout = open(os.path.join(self._dir.name, "stdout"), "w+b")
        self._stderr = open(os.path.join(self._dir.name, "stderr"), "w+b")
        runtime = os.path.join(self._dir.name, "runtime")
        os.mkdir(runtime, 0o700)
        self.process = subprocess.Popen(
            argv,
            env=dict(display.env, XDG_RUNTIME_DIR=runtime, **(env or {})),
            stdin=subprocess.DEVNULL,
            stdout=self._stdout,
            stderr=self._stderr,
        )
        self.pid = self.process.pid

    def __enter__(self):
        return self

    def __exit__(self, *_):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self._stdout.close()
        self._stderr.close()
        self._dir.cleanup()

    def window(self, title, timeout=TIMEOUT):
        try:
            return self.display.find_window(title, self.process, timeout)
        except RuntimeError as error:
            raise RuntimeError(f"{error}; its error output:\n{self.stderr()}") from None

    def wait(self, timeout=TIMEOUT):
        return self.process.wait(timeout)

    def stderr(self):
        self._stderr.seek(0)
        return self._stderr.read().decode("utf-8", "replace")

    def resident_kib(self):
        return process_status_kib(self.pid, "VmRSS")
