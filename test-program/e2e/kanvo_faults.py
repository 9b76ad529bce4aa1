"""Kanvo under faults, and under Valgrind's memcheck, driven from outside on a real X server.

Each sub-command is one ctest test; it exits non-zero with a message when the check fails:
  memcheck     one start, one press and a close under valgrind: no error and no definite leak
  resize       the window shrunk as far as the server lets it and back: the program keeps answering,
               the memo keeps its place in every size, and a press still gives its lines
  burst        50 presses sent without waiting: the memo holds exactly the lines of one press
  close-busy   the window closed right after, or in the middle of, a burst of presses: kanvo exits 0
               with nothing on its error output from a sanitizer
"""

import argparse
import shutil
import signal
import subprocess
import sys

import desktop
import kanvo
import x11

# Kanvo takes a few seconds to show its window under valgrind on a fast machine; allow for a slow one.
VALGRIND_TIMEOUT = 240
# Valgrind's exit status when it found an error or a definite leak; kanvo itself never exits with it.
MEMCHECK_FOUND = 97
BURST = 50
PROBE = "probe"
# How long a copy from the memo may take before the memo counts as not being there.
READ_TIMEOUT = 20


def read_at():
    """A point of the memo in every size probed below, from which its text is read."""
    return (3, kanvo.bounds(kanvo.MEMO)[1] + 3)


def control_at(point):
    """The control other than the memo whose designed bounds hold the point, or None."""
    x, y = point
    for control in kanvo.TAB_ORDER:
        left, top, width, height = kanvo.bounds(control)
        if control != kanvo.MEMO and left <= x < left + width and top <= y < top + height:
            return control
    return None


def above_memo(x):
    """A point of the strip above the memo's top edge at x, or the nearest to its left that no other
    control's designed bounds hold: a click there must not reach the memo, nor press a button."""
    y = kanvo.bounds(kanvo.MEMO)[1] - 3
    while control_at((x, y)):
        x -= 1
    return x, y


def probed_sizes():
    """Sizes the window goes through, each with points that must lie on the memo (left 0, at its
    designed top, as wide as the client area, down to its bottom) and points that must not: the strip
    above its top edge, clear of the other controls. The right-hand points keep clear of the scroll
    bar, and the bottom ones of the memo's sunken edge, which on Windows lies outside the text and takes
    no click."""
    width, height = kanvo.CLIENT_SIZE
    top = kanvo.bounds(kanvo.MEMO)[1]
    return [
        ((width, height), [(3, top + 2), (250, height - 3)], [above_memo(250)]),
        ((500, 400), [(470, 397)], [above_memo(470)]),
        ((150, 60), [(120, 57)], [above_memo(120)]),
        ((150, 40), [(120, 37)], [above_memo(120)]),
    ]


def tiny_sizes():
    """Sizes at which the memo and part or all of the buttons have no room left; the smallest the server
    allows is 1 x 1."""
    width, height = kanvo.CLIENT_SIZE
    return [(1, 1), (width, 1), (1, height), (40, 20), (1, 1)]


def check(condition, message):
    if not condition:
        sys.exit(f"FAIL: {message}")


def sanitizer_report(errors):
    return "Sanitizer" in errors or "runtime error:" in errors


def ending(status):
    return f"was killed by {signal.Signals(-status).name}" if status < 0 else f"exited with {status}"


def check_clean_exit(status, errors, what):
    check(status == 0, f"kanvo {ending(status)} {what}:\n{errors}")
    check(not sanitizer_report(errors), f"a sanitizer reported {what}:\n{errors}")


def check_memo(app, when):
    problem = kanvo.difference(app.memo_lines(), kanvo.expected_lines())
    check(problem is None, f"{when}: {problem}")


def run_memcheck(display, args):
    check(shutil.which(args.valgrind) is not None, f"{args.valgrind} is missing (Debian package valgrind)")
    wrapper = [
        args.valgrind,
        "--tool=memcheck",
        f"--error-exitcode={MEMCHECK_FOUND}",
        "--leak-check=full",
        "--show-leak-kinds=definite",
        "--errors-for-leak-kinds=definite",
        # Origins would make the run several times slower; a report without them still names the
        # place of the use, which is enough to find it again with them.
        "--track-origins=no",
        # libdbus forks to look for a session bus; the child runs none of kanvo's code, and what it
        # inherited from its parent would show as lost when it exits.
        "--child-silent-after-fork=yes",
        "--num-callers=40",
        f"--suppressions={args.suppressions}",
    ]
    with kanvo.Kanvo(display, args.kanvo, wrapper, start_timeout=VALGRIND_TIMEOUT) as app:
        app.press()
        check_memo(app, "after a press under valgrind")
        status = app.close(VALGRIND_TIMEOUT)
        report = app.program.stderr()
    check(status != MEMCHECK_FOUND, f"memcheck found errors or definite leaks:\n{report}")
    check(status == 0, f"kanvo {ending(status)} under valgrind:\n{report}")
    summary = [line for line in report.splitlines() if "ERROR SUMMARY" in line or "definitely lost:" in line]
    check(any("ERROR SUMMARY: 0 errors" in line for line in summary), f"no clean error summary:\n{report}")
    print("\n".join(summary))


def memo_under(app, size, point):
    """Whether the memo lies under the point: a press first puts the keyboard focus on the test run's
    button and the lines of a press into the memo, then a click at the point and a typed word; the word
    lands in the memo only when the click gave it the focus."""
    app.press()
    app.window.type_text(*point, PROBE)
    at = f"at {size[0]} x {size[1]}, after a click at {point} and {PROBE!r} typed,"
    try:
        text = app.window.copy_all(*read_at(), timeout=READ_TIMEOUT)
    except TimeoutError:
        sys.exit(f"FAIL: {at} nothing could be copied from {read_at()}, where the memo {kanvo.MEMO} was "
                 f"expected (its designed top is {kanvo.bounds(kanvo.MEMO)[1]})")
    problem = kanvo.difference(text.replace(PROBE, "", 1).split("\n"), kanvo.expected_lines())
    check(problem is None, f"{at} {kanvo.MEMO} should hold the lines of a press, and {PROBE!r} only if the "
          f"click reached it: {problem}")
    return PROBE in text


def probes_at(size):
    return next(((inside, outside) for probed, inside, outside in probed_sizes() if probed == size), None)


def check_layout(app, size, inside, outside):
    for point in inside:
        check(memo_under(app, size, point), f"at {size[0]} x {size[1]} {kanvo.MEMO} is not under {point}, "
              "where it was expected")
    for point in outside:
        check(not memo_under(app, size, point), f"at {size[0]} x {size[1]} {kanvo.MEMO} reaches up to {point}, "
              "above its designed top")


def resize_and_ping(connection, app, size):
    """Resizes the window and waits until kanvo answers a ping, which it does once it has handled the
    resize and still runs its loop; fails with kanvo's end when it did not live through it."""
    try:
        app.window.resize(*size)
        connection.ping(app.window.id, desktop.TIMEOUT)
    except (RuntimeError, TimeoutError) as error:
        status = app.program.process.poll()
        ended = ending(status) if status is not None else "stopped answering"
        sys.exit(f"FAIL: kanvo {ended} at {size[0]} x {size[1]} ({error}):\n{app.program.stderr()}")


def run_resize(display, args):
    designed = kanvo.CLIENT_SIZE
    sizes = [designed, *tiny_sizes(), designed] + [size for size, _, _ in probed_sizes()[1:]] + [designed]
    with x11.Connection(display.name) as connection:
        connection.watch_maps()
        with kanvo.Kanvo(display, args.kanvo) as app:
            for size in sizes:
                resize_and_ping(connection, app, size)
                probes = probes_at(size)
                if probes:
                    check_layout(app, size, *probes)
                print(f"{size[0]} x {size[1]}: kanvo answers" + (", its memo is in place" if probes else ""))
            app.press()
            check_memo(app, "after a press back at the designed size")
            status = app.close()
            check_clean_exit(status, app.program.stderr(), "after the resizing")


def run_burst(display, args):
    with kanvo.Kanvo(display, args.kanvo) as app:
        app.type_into_memo("typed by hand")
        app.press(BURST, delay_ms=0)
        check_memo(app, f"after {BURST} presses sent at once")
        status = app.close()
        check_clean_exit(status, app.program.stderr(), "after the burst")


def close_right_after_burst(app):
    app.press(BURST, delay_ms=0)
    return app.close()


def close_amid_presses(app):
    # The close goes out while kanvo still works through a burst, and a second burst follows it at
    # once, so that presses wait in the queue on both sides of the close. The second burst may find
    # the window gone, so its sender's outcome does not matter.
    app.press(BURST, delay_ms=0)
    app.window.close()
    x, y = kanvo.middle(kanvo.BUTTON)
    subprocess.run(
        ["xdotool", "mousemove", "--window", str(app.window.id), str(x), str(y),
         "click", "--repeat", str(BURST), "--delay", "0", "1"],
        env=app.window.display.env,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
        timeout=desktop.TIMEOUT,
        check=False,
    )
    return app.program.wait()


def run_close_busy(display, args):
    # Whether presses still wait behind the close when kanvo reads it depends on timing, so that case
    # runs a few times.
    cases = [("right after", close_right_after_burst)] + [("in the middle of", close_amid_presses)] * 3
    for name, close in cases:
        with kanvo.Kanvo(display, args.kanvo) as app:
            status = close(app)
            check_clean_exit(status, app.program.stderr(), f"when closed {name} {BURST} presses")
        print(f"closed {name} {BURST} presses: exit status 0")


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter
    )
    on_display = kanvo.display_options()
    commands = parser.add_subparsers(dest="command", required=True)
    memcheck = commands.add_parser("memcheck", parents=[on_display])
    memcheck.add_argument("--valgrind", default="valgrind")
    memcheck.add_argument("--suppressions", required=True, help="valgrind suppressions file")
    for name in ("resize", "burst", "close-busy"):
        commands.add_parser(name, parents=[on_display])
    args = parser.parse_args()

    commands = {
        "memcheck": run_memcheck,
        "resize": run_resize,
        "burst": run_burst,
        "close-busy": run_close_busy,
    }
    kanvo.run_on_display(commands[args.command], args)


if __name__ == "__main__":
    main()
