"""End-to-end checks of the installed Kanvo on a real X server, driven from outside as a person would.

Each sub-command is one ctest test; it exits non-zero with a message when the check fails:
  install      installs the build into a fresh prefix and checks what landed there
  window       the window's title, client size and place on the screen
  press        two presses of the test run's button and the memo's text after each
  soak         many presses in one process: resident memory stays put, the program exits cleanly
  no-start     a copy of kanvo that cannot be bound to test_conv does not start
  capture      what scripts/run keeps without a display: a screenshot and the memo's text
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile

import desktop
import kanvo
import kanvo_capture
import x11

LOADER_TIMEOUT = 30


def check(condition, message):
    if not condition:
        sys.exit(f"FAIL: {message}")


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    check(header[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG file")
    return struct.unpack(">II", header[16:24])


def desktop_entry(path):
    entry = {}
    with open(path, encoding="utf-8") as f:
        lines = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    check(lines and lines[0] == "[Desktop Entry]", f"{path} does not start with [Desktop Entry]")
    for line in lines[1:]:
        key, _, value = line.partition("=")
        entry[key] = value
    return entry


def run_install(args):
    shutil.rmtree(args.prefix, ignore_errors=True)
    done = subprocess.run([args.cmake, "--install", args.build_dir, "--prefix", args.prefix])
    check(done.returncode == 0, f"cmake --install failed ({done.returncode})")

    program = os.path.join(args.prefix, args.bindir, "kanvo")
    check(os.access(program, os.X_OK), f"{program} is missing or not executable")
    library = os.path.join(args.prefix, args.libdir, "libtrelix.so.1")
    check(os.path.exists(library), f"{library} is missing")

    share = os.path.join(args.prefix, args.datadir)
    entry = desktop_entry(os.path.join(share, "applications", "kanvo.desktop"))
    for key, want in {"Type": "Application", "Name": "Kanvo", "Exec": "kanvo", "Icon": "kanvo"}.items():
        check(entry.get(key) == want, f"kanvo.desktop has {key}={entry.get(key)!r}, expected {want!r}")
    icons = os.path.join(share, "icons", "hicolor")
    svg = os.path.join(icons, "scalable", "apps", "kanvo.svg")
    with open(svg, encoding="utf-8") as f:
        check("<svg" in f.read(), f"{svg} holds no SVG image")
    size = png_size(os.path.join(icons, "48x48", "apps", "kanvo.png"))
    check(size == (48, 48), f"the 48x48 icon is {size[0]}x{size[1]}")


def run_window(display, args):
    with kanvo.Kanvo(display, args.kanvo) as app:
        size = app.window.client_size()
        check(size == kanvo.CLIENT_SIZE, f"client area is {size}, expected {kanvo.CLIENT_SIZE}")
        # Xvfb runs no window manager, so the outer size is the client size and the window must sit
        # where the centring rule puts it on the virtual screen.
        with x11.Connection(display.name) as connection:
            screen = connection.screen_size()
        want = tuple((s - c) // 2 for s, c in zip(screen, size))
        place = app.window.position()
        check(place == want, f"window is at {place}, expected the centre {want}")
        status = app.close()
        check(status == 0, f"kanvo exited with {status} after its window was closed:\n{app.program.stderr()}")


def run_press(display, args):
    expected = kanvo.expected_lines()
    with kanvo.Kanvo(display, args.kanvo) as app:
        at_start = kanvo.DESIGN[kanvo.MEMO, "text"]
        check(app.memo_lines() == [at_start], f"the memo does not hold just the line {at_start!r} at start")
        app.press()
        problem = kanvo.difference(app.memo_lines(), expected)
        check(problem is None, f"after the first press: {problem}")
        app.type_into_memo("typed by hand")
        check("typed by hand" in "\n".join(app.memo_lines()), "text typed into the memo did not arrive")
        app.press()
        problem = kanvo.difference(app.memo_lines(), expected)
        check(problem is None, f"after the second press: {problem}")
        status = app.close()
        check(status == 0, f"kanvo exited with {status} after its window was closed:\n{app.program.stderr()}")


def run_soak(display, args):
    expected = kanvo.expected_lines()
    batch = 50

    def presses(count):
        for done in range(0, count, batch):
            app.press(min(batch, count - done))
            # Reading the memo waits until every press sent so far has been handled.
            problem = kanvo.difference(app.memo_lines(), expected)
            check(problem is None, f"after a batch of presses: {problem}")

    with kanvo.Kanvo(display, args.kanvo) as app:
        presses(args.warmup)
        settled = app.program.resident_kib()
        presses(args.presses - args.warmup)
        final = app.program.resident_kib()
        growth = final - settled
        print(f"resident after {args.warmup} presses: {settled} KiB, after {args.presses}: {final} KiB")
        if args.max_growth_kib is not None:
            check(
                growth <= args.max_growth_kib,
                f"resident memory grew by {growth} KiB over {args.presses - args.warmup} presses "
                f"(allowed {args.max_growth_kib} KiB)",
            )
        status = app.close()
        errors = app.program.stderr()
        check(status == 0, f"kanvo exited with {status} after its window was closed:\n{errors}")
        check("Sanitizer" not in errors, f"a sanitizer reported:\n{errors}")


def run_no_start(display, args):
    with tempfile.TemporaryDirectory(prefix="kanvo-alone-") as tree:
        os.mkdir(os.path.join(tree, "bin"))
        program = os.path.join(tree, "bin", "kanvo")
        shutil.copy2(args.kanvo, program)
        if args.library:
            os.mkdir(os.path.join(tree, "lib"))
            shutil.copy2(args.library, os.path.join(tree, "lib", "libtrelix.so.1"))
        with x11.Connection(display.name) as connection:
            connection.watch_maps()
            mapped = []
            with desktop.Program(display, [program]) as run:

                def exited_or_shown():
                    mapped.extend(connection.mapped_names())
                    return run.process.poll() is not None or mapped

                desktop.wait_until(exited_or_shown, "kanvo to exit", timeout=LOADER_TIMEOUT)
                status = run.process.poll()
                errors = run.stderr()
            mapped += connection.mapped_names()
    check(not mapped, f"windows were shown: {mapped}")
    check(status != 0, "kanvo exited with 0")
    check(args.loader_says in errors, f"the loader's error output lacks {args.loader_says!r}:\n{errors}")
    print(f"kanvo exited with {status}: {errors.strip()}")


def run_capture(display, args):
    with tempfile.TemporaryDirectory(prefix="kanvo-capture-") as out:
        screenshot, memo, lines, status = kanvo_capture.capture(display, args.kanvo, out)
        size = png_size(screenshot)
        check(size == kanvo.CLIENT_SIZE, f"the screenshot is {size}, expected {kanvo.CLIENT_SIZE}")
        with open(memo, encoding="utf-8") as f:
            saved = f.read()
    check(saved == "\n".join(kanvo.expected_lines()) + "\n", "memo.txt does not hold the lines of a press")
    check(status == 0, f"kanvo exited with {status}")


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter
    )
    commands = parser.add_subparsers(dest="command", required=True)

    install = commands.add_parser("install")
    install.add_argument("--cmake", required=True)
    install.add_argument("--build-dir", required=True)
    install.add_argument("--prefix", required=True)
    install.add_argument("--bindir", default="bin")
    install.add_argument("--libdir", default="lib")
    install.add_argument("--datadir", default="share")

    on_display = kanvo.display_options()
    commands.add_parser("window", parents=[on_display])
    commands.add_parser("press", parents=[on_display])
    commands.add_parser("capture", parents=[on_display])
    soak = commands.add_parser("soak", parents=[on_display])
    soak.add_argument("--presses", type=int, default=1000)
    soak.add_argument("--warmup", type=int, default=50)
    soak.add_argument("--max-growth-kib", type=int, help="fail when resident memory grows by more")
    no_start = commands.add_parser("no-start", parents=[on_display])
    no_start.add_argument("--library", help="a libtrelix.so.1 to put beside the copy")
    no_start.add_argument("--loader-says", required=True, help="text the loader's message must contain")

    args = parser.parse_args()
    if args.command == "install":
        run_install(args)
        return
    commands = {
        "window": run_window,
        "press": run_press,
        "capture": run_capture,
        "soak": run_soak,
        "no-start": run_no_start,
    }
    kanvo.run_on_display(commands[args.command], args)


if __name__ == "__main__":
    main()
