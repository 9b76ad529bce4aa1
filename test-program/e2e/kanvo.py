"""What a person sees of Kanvo's window: its title, its client size, where each control is, and the
text that a press of the test run's button must leave in the memo, as design.table and press.txt state
them (read() loads them before a driver runs), and what each key does, as keyboard.table states it.
The drivers know the controls only through these tables: the test run's button is the one whose click
is test-run, the memo the one of kind memo. The window is designed at 96 pixels per inch; on a denser
screen every place and size grows by the density over 96."""

import argparse
import contextlib
import os
import re
import shutil
import subprocess
import sys

import desktop

# The tests' Xvfb helper, which tells whether a display's server still runs.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "test-tools"))
import xvfb  # noqa: E402 (found through the path above)


def read_design(path):
    """design.table as {(object, setting): value}, the value being the rest of its row."""
    design = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                obj, setting, value = line.split(None, 2)
                design[obj, setting] = value.strip()
    return design


def read(design_path, press_path):
    """Loads the design and the lines of a press into this module's names below."""
    global DESIGN, TITLE, CLIENT_SIZE, TAB_ORDER, BUTTON, MEMO, PRESS_LINES
    DESIGN = read_design(design_path)
    TITLE = DESIGN["Form1", "caption"]
    CLIENT_SIZE = numbers("Form1", "client")
    # The controls that Tab visits, in the order it visits them.
    TAB_ORDER = sorted((obj for obj, setting in DESIGN if setting == "tab-order"),
                       key=lambda obj: int(DESIGN[obj, "tab-order"]))
    BUTTON = only("click", "test-run")
    MEMO = only("kind", "memo")
    with open(press_path, encoding="utf-8") as f:
        PRESS_LINES = f.read().splitlines()


def only(setting, value):
    """The one control whose setting has this value."""
    found = [obj for (obj, key), given in DESIGN.items() if key == setting and given == value]
    if len(found) != 1:
        raise ValueError(f"design.table gives {setting} {value} to {found or 'no control'}; the drivers need one")
    return found[0]


# The words of keyboard.table's memo column, which its comment explains.
MEMO_WORDS = ("initial", "press", "empty", "newline", "same")


def read_keyboard(path):
    """keyboard.table as rows of (key, focus, memo), checked: it begins with the start row, each focus is
    a control of the design and each memo word one of MEMO_WORDS."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                fields = line.split()
                if len(fields) != 3:
                    raise ValueError(f"{path}: a row that is not key, focus and memo: {line.strip()!r}")
                key, focus, memo = fields
                if memo not in MEMO_WORDS:
                    raise ValueError(f"{path}: the row for {key} says the memo is {memo!r}, none of {MEMO_WORDS}")
                if focus not in TAB_ORDER:
                    raise ValueError(f"{path}: the row for {key} gives the focus to {focus}, which design.table "
                                     f"gives no tab-order")
                rows.append((key, focus, memo))
    if not rows or rows[0][0] != "start":
        raise ValueError(f"{path} does not begin with its start row")
    return rows


def numbers(obj, setting):
    return tuple(int(n) for n in DESIGN[obj, setting].split())


def bounds(control):
    """A control's left, top, width and height in the client area, as designed."""
    return numbers(control, "bounds")


def middle(control):
    """The middle of a control in client coordinates, where a person clicks it."""
    left, top, width, height = bounds(control)
    return (left + width // 2, top + height // 2)


def scaled(value, scale):
    """A length of the design at this scale, rounded half away from zero as the window's sizes are."""
    return int(value * scale + 0.5)


def client_size(scale=1.0):
    return tuple(scaled(length, scale) for length in CLIENT_SIZE)


def expected_lines():
    """The memo after a press."""
    return list(PRESS_LINES)


def difference(lines, expected):
    """A short account of how the memo's lines differ from the expected ones, or None."""
    if lines == expected:
        return None
    for number, (got, want) in enumerate(zip(lines, expected), start=1):
        if got != want:
            return f"line {number} is {got!r}, expected {want!r} ({len(lines)} lines of {len(expected)})"
    return f"{len(lines)} lines, expected {len(expected)}; the last is {lines[-1] if lines else None!r}"


# The command that runs the program, before its path: Wine for kanvo.exe, none for kanvo.
RUNNER = []


# Where Wine keeps the system's density, which a program takes when it starts.
WINE_DENSITY_KEY = r"HKCU\Control Panel\Desktop"


@contextlib.contextmanager
def density(display, dots_per_inch):
    """The environment in which a program started within the block has this density: Qt's scale factor for
    kanvo; for kanvo.exe, which takes no scale from its environment, the system's density, set in the Wine
    prefix's registry for the block and put back after it."""
    if not RUNNER:
        yield {"QT_SCALE_FACTOR": f"{dots_per_inch / 96:g}"}
        return

    def reg(*args):
        return subprocess.run([*RUNNER, "reg", *args], env=display.env, capture_output=True, text=True,
                              timeout=desktop.TIMEOUT)

    value = ("/v", "LogPixels")
    saved = re.search(r"LogPixels\s+REG_DWORD\s+0x([0-9a-fA-F]+)", reg("query", WINE_DENSITY_KEY, *value).stdout)
    done = reg("add", WINE_DENSITY_KEY, *value, "/t", "REG_DWORD", "/d", str(dots_per_inch), "/f")
    if done.returncode != 0:
        raise RuntimeError(f"cannot set the Wine prefix's density to {dots_per_inch}: {done.stderr}")
    try:
        yield {}
    finally:
        if saved:
            reg("add", WINE_DENSITY_KEY, *value, "/t", "REG_DWORD", "/d", str(int(saved[1], 16)), "/f")
        else:
            reg("delete", WINE_DENSITY_KEY, *value, "/f")


class Kanvo:
    """The running program and its main window."""

    def __init__(self, display, executable, wrapper=(), start_timeout=desktop.TIMEOUT, scale=1.0, env=None):
        """wrapper is a command that runs the program, such as a checker, followed by its options; scale
        is the one that the program's environment (env) or the display gives it."""
        self.program = desktop.Program(display, [*wrapper, *RUNNER, executable], env)
        self.window = None
        self.scale = scale
        self._start_timeout = start_timeout

    def __enter__(self):
        try:
            self.window = self.program.window(TITLE, self._start_timeout)
        except BaseException:
            self.program.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        self.program.__exit__(*exc)

    def at(self, point):
        """A point of the design in the window as shown."""
        return tuple(scaled(c, self.scale) for c in point)

    def press(self, times=1, delay_ms=5):
        """Clicks the test run's button."""
        self.window.click(*self.at(middle(BUTTON)), times=times, delay_ms=delay_ms)

    def memo_text(self, timeout=desktop.TIMEOUT):
        """The memo's text, copied through the clipboard; an empty memo reads as ""."""
        return self.window.copy_all(*self.at(middle(MEMO)), timeout)

    def memo_lines(self):
        return self.memo_text().split("\n")

    def type_into_memo(self, text):
        self.window.type_text(*self.at(middle(MEMO)), text)

    def close(self, timeout=desktop.TIMEOUT):
        """Closes the window as a person would and returns the exit status."""
        self.window.close()
        return self.program.wait(timeout)


def display_options():
    """The options of every driver command that runs kanvo on a display, as a parent parser."""
    options = argparse.ArgumentParser(add_help=False)
    options.add_argument("--display-file", required=True, help="state file written by test-tools/xvfb.py start")
    options.add_argument("--kanvo", required=True, help="the kanvo program to start")
    options.add_argument("--wine", help="the wine that runs it, when it is the Windows build's kanvo.exe; its "
                         "windows are X windows of the same display, driven alike")
    oracle_options(options)
    return options


def oracle_options(parser):
    """The options that name design.table and press.txt."""
    parser.add_argument("--design", required=True, help="design.table, the window as designed")
    parser.add_argument("--press", required=True, help="press.txt, the memo's lines after a press")


def run_on_display(run, args):
    """Runs a driver command on the display that args name, and says PASS once it returns with the display's
    server still there."""
    desktop.require_tools()
    read(args.design, args.press)
    if args.wine and not shutil.which(args.wine):
        raise RuntimeError(f"{args.wine} is missing (Debian packages wine, wine32:i386 and wine64); "
                           "scripts/bootstrap test installs them")
    RUNNER[:] = [args.wine] if args.wine else []
    run(desktop.Display(desktop.display_in(args.display_file)), args)
    # A scenario that lost its display may have ended without a fault of its own, as one that waits for
    # a window that is gone, or as a Wine program that ends with 0.
    if gone := xvfb.server_gone(args.display_file):
        sys.exit(f"FAIL: {gone}")
    print("PASS")
