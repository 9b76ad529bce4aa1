"""Kanvo on Wayland: the installed program under weston, a Wayland compositor that runs as a window of
the suite's X server (its X11 backend), driven from outside as a person would drive it.

The window starts, its client area has the designed size, a press of the test run's button gives the
lines of a press, read through the Wayland clipboard (wl-clipboard's wl-paste), and closing it with the close
button of its title bar ends the program with 0. Exits non-zero with a message when a check fails.

Qt draws the title bar and frame itself on Wayland, in the window's own colour, so the client area is
found from the memo: it spans the client area's width, reaches its bottom and keeps its designed
distance from its top, and each button must sit where the design puts it in the client area so found.

What is not tested: where the window is placed. On Wayland no client may place its window; weston
places it, and the centring the program asks for does not apply there.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

import desktop
import kanvo
import x11

TOOLS = {"weston": "weston", "wl-paste": "wl-clipboard"}
OUTPUT = (640, 480)
# weston's desktop behind the window: a colour that nothing in Kanvo's window has.
DESKTOP = 0x204060
WESTON_INI = f"""[core]
shell=desktop-shell.so
idle-time=0
[shell]
background-color=0xff{DESKTOP:06x}
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
"""
# The memo's inside, in the base colour of Qt's palette.
BASE = (255, 255, 255)
# More pixels than the pointer's cursor has in any row or column.
CURSOR = 40
TIMEOUT = 30


def fail(message):
    sys.exit(f"FAIL: {message}")


def check(condition, message):
    if not condition:
        fail(message)


def is_desktop(rgb):
    return rgb == ((DESKTOP >> 16) & 0xFF, (DESKTOP >> 8) & 0xFF, DESKTOP & 0xFF)


class Weston:
    """weston on the X display, with its Wayland socket and the X window that shows its output."""

    def __init__(self, display, scratch):
        self.display = display
        self.socket = os.path.join(scratch, "wayland-kanvo")
        config = os.path.join(scratch, "weston.ini")
        with open(config, "w", encoding="utf-8") as f:
            f.write(WESTON_INI)
        runtime = os.path.join(scratch, "runtime")
        os.mkdir(runtime, 0o700)
        self.program = desktop.Program(
            display,
            ["weston", "--backend=x11-backend.so", f"--width={OUTPUT[0]}", f"--height={OUTPUT[1]}",
             f"--socket={self.socket}", f"--config={config}"],
        )
        try:
            window = desktop.wait_until(self._output_window, "weston's window", TIMEOUT)
            desktop.wait_until(lambda: os.path.exists(self.socket), "weston's Wayland socket", TIMEOUT)
        except BaseException:
            self.close()
            raise
        self.window = desktop.Window(display, window)
        self.client_env = {
            "WAYLAND_DISPLAY": self.socket,
            "XDG_RUNTIME_DIR": runtime,
            "QT_QPA_PLATFORM": "wayland",
        }

    def _output_window(self):
        """The X window that shows weston's output, once it is mapped; weston sets neither its pid nor
        a name that xdotool finds on it, only its class."""
        check(self.program.process.poll() is None, f"weston ended:\n{self.program.stderr()}")
        found = subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--class", "^Weston Compositor$"],
            env=self.display.env, capture_output=True, text=True, timeout=TIMEOUT,
        )
        return int(found.stdout.split()[0]) if found.returncode == 0 and found.stdout.split() else None

    def start(self, argv, output=subprocess.PIPE):
        """Starts a Wayland client of this weston, without the X display; its output goes to output."""
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "LD_PRELOAD", "LD_LIBRARY_PATH")}
        env.update(self.client_env)
        return subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=output, stderr=output)

    def paste(self):
        """The Wayland clipboard's text, or None while it holds none."""
        client = self.start(["wl-paste", "--no-newline"])
        out, _ = client.communicate(timeout=TIMEOUT)
        return out.decode("utf-8") if client.returncode == 0 else None

    def pointer_to(self, x, y):
        """Moves the pointer to a point of weston's output."""
        self.display.run("xdotool", "mousemove", "--window", str(self.window.id), str(x), str(y))

    def shot(self):
        with x11.Connection(self.display.name) as connection:
            return connection.image(self.window.id, 0, 0, *OUTPUT)

    def close(self):
        """Ends weston as its own signal handling expects, so that it ends its helper clients too."""
        if self.program.process.poll() is None:
            self.program.process.terminate()
            try:
                self.program.process.wait(TIMEOUT)
            except subprocess.TimeoutExpired:
                pass
        self.program.__exit__(None, None, None)


def window_frame(shot):
    """The bounds (left, top, right, bottom) of the window on weston's desktop, or None: the rows and
    columns that cross more of something than the pointer's cursor, which weston draws too, could."""
    off_desktop = [[not is_desktop(shot.rgb(x, y)) for x in range(shot.width)] for y in range(shot.height)]
    rows = [y for y in range(shot.height) if sum(off_desktop[y]) > CURSOR]
    columns = [x for x in range(shot.width) if sum(row[x] for row in off_desktop) > CURSOR]
    return (columns[0], rows[0], columns[-1] + 1, rows[-1] + 1) if rows and columns else None


def settled_frame(weston):
    """The window's frame and a shot of it, once two shots in a row show the same and the memo's inside
    shows in the frame's middle."""
    last = None

    def frame():
        nonlocal last
        shot = weston.shot()
        found = window_frame(shot)
        same = found is not None and last is not None and shot.data == last.data
        last = shot
        middle = found and shot.rgb((found[0] + found[2]) // 2, (found[1] + found[3]) // 2)
        return same and middle == BASE and (found, shot)

    return desktop.wait_until(frame, "Kanvo's window to appear on weston's desktop and settle", TIMEOUT,
                              interval=0.1)


def away_from(frame):
    """A point of weston's desktop clear of the frame, for the pointer, whose cursor would show in it."""
    left, top, right, bottom = frame
    x = 0 if left > OUTPUT[0] - right else OUTPUT[0] - 1
    y = 0 if top > OUTPUT[1] - bottom else OUTPUT[1] - 1
    return x, y


def walk(shot, x, y, step, background, alike):
    """From (x, y), going by step, the first pixel whose likeness to background is not alike."""
    while 0 <= x < shot.width and 0 <= y < shot.height and (shot.rgb(x, y) == background) == alike:
        x, y = x + step[0], y + step[1]
    return x, y


def inward(shot, x, y, step, background):
    """From an edge of the frame at (x, y), going by step past any border line and then the window's
    own colour, the first pixel of what lies inside: the memo."""
    return walk(shot, *walk(shot, x, y, step, background, False), step, background, True)


def measure(frame, shot):
    """The client area's top-left corner and size, found from the memo, and each button's bounds (left,
    top, right, bottom) in it as drawn, looked for in its designed place and a little around it."""
    left, top, right, bottom = frame
    # The frame's middle lies on the memo, which fills most of the client area's lower part.
    y = (top + bottom) // 2
    # The window's own colour: the frame's, just inside its edge.
    background = shot.rgb(left + 1, y)
    memo_left, _ = inward(shot, left, y, (1, 0), background)
    memo_right, _ = inward(shot, right - 1, y, (-1, 0), background)
    x = (memo_left + memo_right) // 2
    _, memo_bottom = inward(shot, x, bottom - 1, (0, -1), background)
    # Up from the memo's inside through its own edge, to the window's colour above it.
    _, above = walk(shot, x, y, (0, -1), background, False)
    client_top = above + 1 - kanvo.bounds(kanvo.MEMO)[1]
    size = (memo_right - memo_left + 1, memo_bottom - client_top + 1)
    buttons = {}
    for name in kanvo.TAB_ORDER:
        if kanvo.DESIGN[name, "kind"] == "button":
            x, y, width, height = kanvo.bounds(name)
            area = (memo_left + max(0, x - 2), client_top + max(0, y - 2), memo_left + x + width + 2,
                    min(above + 1, client_top + y + height + 2))
            drawn = shot.bounds(lambda rgb: rgb != background, area)
            buttons[name] = drawn and tuple(v - (memo_left, client_top)[i % 2] for i, v in enumerate(drawn))
    return (memo_left, client_top), size, buttons


def close_button(frame, shot, origin, size):
    """The middle of the title bar's close button: the rightmost mark in the title bar above the client
    area, which is drawn darker than the bar whether the window is active or not."""
    top = frame[1]
    left, client_top = origin
    right = left + size[0]
    # The bar has the window's own colour, which the client area's corner shows.
    bar = max(shot.rgb(left, client_top))

    def dark(rgb):
        # Active, the marks are near black; inactive (as wl-paste leaves the window), light grey.
        return max(rgb) < bar - 32

    columns = [x for x in range(left, right) if any(dark(shot.rgb(x, y)) for y in range(top, client_top))]
    check(columns, "the title bar shows no buttons")
    first = columns[-1]
    while first - 1 in columns:
        first -= 1
    rows = shot.bounds(dark, (first, top, columns[-1] + 1, client_top))
    return (first + columns[-1]) // 2, (rows[1] + rows[3]) // 2


def run(display, args):
    missing = [f"{tool} (Debian package {pkg})" for tool, pkg in TOOLS.items() if not shutil.which(tool)]
    check(not missing, "missing tools: " + ", ".join(missing) + "; scripts/bootstrap test installs them")
    with tempfile.TemporaryDirectory(prefix="kanvo-wayland-") as scratch:
        # The pointer starts off where weston's window opens (the top left corner of the screen, with no
        # window manager); weston's pointer focus is sound only from the pointer entering its window, and
        # a click on the window then can be lost.
        with x11.Connection(display.name) as connection:
            screen = connection.screen_size()
        display.run("xdotool", "mousemove", str(screen[0] - 1), str(screen[1] - 1))
        weston = Weston(display, scratch)
        program = None
        output = open(os.path.join(scratch, "kanvo.log"), "w+b")
        try:
            program = weston.start([args.kanvo], output)
            frame, _ = settled_frame(weston)
            weston.pointer_to(*away_from(frame))
            frame, shot = settled_frame(weston)
            origin, size, buttons = measure(frame, shot)
            check(size == kanvo.CLIENT_SIZE, f"the client area is {size}, expected {kanvo.CLIENT_SIZE}")
            for name, button in buttons.items():
                left, top, width, height = kanvo.bounds(name)
                want = (left, top, left + width, top + height)
                check(
                    button is not None and all(abs(a - b) <= 1 for a, b in zip(button, want)),
                    f"{name} is drawn over {button} (left, top, right, bottom) in the client area, expected "
                    f"{want} within a pixel, its bounds in design.table",
                )

            for control in (kanvo.BUTTON, kanvo.MEMO):
                x, y = kanvo.middle(control)
                weston.pointer_to(origin[0] + x, origin[1] + y)
                display.run("xdotool", "click", "1")
            display.run("xdotool", "key", "--delay", "5", "ctrl+a", "ctrl+c")
            expected = kanvo.expected_lines()
            text = desktop.wait_until(weston.paste, "the memo's text on the Wayland clipboard", TIMEOUT)
            problem = kanvo.difference(text.split("\n"), expected)
            check(problem is None, f"after a press, the clipboard from the memo: {problem}")

            shot = weston.shot()
            x, y = close_button(frame, shot, origin, size)
            weston.pointer_to(x, y)
            display.run("xdotool", "click", "1")
            try:
                status = program.wait(TIMEOUT)
            except subprocess.TimeoutExpired:
                if window_frame(weston.shot()) is None:
                    fail(f"the window closed, but kanvo did not end within {TIMEOUT} s")
                fail("a click on the close button of the title bar did not close the window")
            output.seek(0)
            errors = output.read().decode("utf-8", "replace")
            check(status == 0, f"kanvo exited with {status} after its window was closed:\n{errors}")
            print(f"client area {size[0]} x {size[1]} at {origin} on weston's output; the press gave "
                  f"{len(expected)} lines; closed, exit status 0")
        finally:
            if program is not None and program.poll() is None:
                program.kill()
                program.wait()
            output.close()
            weston.close()


def main():
    parser = argparse.ArgumentParser(
        description=__doc__,
        formatter_class=argparse.RawDescriptionHelpFormatter,
        parents=[kanvo.display_options()],
    )
    args = parser.parse_args()
    kanvo.run_on_display(run, args)


if __name__ == "__main__":
    main()
