"""Kanvo under faults, and under Valgrind's memcheck, driven from outside on a real X server.

Each sub-command is one ctest test; it exits non-zero with a message when the check fails:
  memcheck     one start, one press and a close under valgrind: no error and no definite leak
  resize       the window shrunk as far as the server lets it and back: the program keeps answering,
               the memo keeps its place in every size, and a press still gives the 502 lines
  burst        50 presses sent without waiting: the memo holds exactly the 502 lines
  close-busy   the window closed right after, or in the middle of, a burst of presses: kanvo exits 0
               with nothing on its error output from a sanitizer
"""

import argparse
import shutil
import subprocess
import sys
import time

import desktop
import kanvo
import x11
import xvfb

# Kanvo takes a few seconds to show its window under valgrind on a fast machine; allow for a slow one.
VALGRIND_TIMEOUT = 240
# Valgrind's exit status when it found an error or a definite leak; kanvo itself never exits with it.
MEMCHECK_FOUND = 97
BURST = 50
PROBE = "probe"
# A point of the memo in every size probed below, from which its text is read.
READ_AT = (3, 34)

# Sizes the window goes through, each with points that must lie on the memo (left 0, top 31, as wide
# as the client area, down to its bottom) and points that must not: the strip above its top edge, right
# of Button1. The right-hand points keep clear of the scroll bar.
PROBED_SIZES = [
    ((284, 282), [(3, 33), (250, 279)], [(250, 28)]),
    ((500, 400), [(470, 397)], [(470, 28)]),
    ((150, 60), [(120, 57)], [(120, 28)]),
    ((150, 40), [(120, 38)], [(120, 28)]),
]
# Sizes at which the memo and part or all of Button1 have no room left; the smallest the server allows
# is 1 x 1.
TINY_SIZES = [(1, 1), (284, 1), (1, 282), (40, 20), (1, 1)]


def check(condition, message):
    if not condition:
        sys.exit(f"FAIL: {message}")


def sanitizer_report(errors):
    return "Sanitizer" in errors or "runtime error:" in errors


def check_clean_exit(status, errors, what):
    check(status == 0, f"kanvo exited with {status} {what}:\n{errors}")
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
        app.press_button1()
        check_memo(app, "after a press under valgrind")
        status = app.close(VALGRIND_TIMEOUT)
        report = app.program.stderr()
    check(status != MEMCHECK_FOUND, f"memcheck found errors or definite leaks:\n{report}")
    check(status == 0, f"kanvo exited with {status} under valgrind:\n{report}")
    summary = [line for line in report.splitlines() if "ERROR SUMMARY" in line or "definitely lost:" in line]
    check(any("ERROR SUMMARY: 0 errors" in line for line in summary), f"no clean error summary:\n{report}")
    print("\n".join(summary))


def memo_under(app, point):
    """Whether the memo lies under the point: a press first puts the keyboard focus on Button1 and the
    502 lines into the memo, then a click at the point and a typed word; the word lands in the memo
    only when the click gave it the focus."""
    app.press_button1()
    app.window.type_text(*point, PROBE)
    text = app.window.copy_all(*READ_AT)
    problem = kanvo.difference(text.replace(PROBE, "", 1).split("\n"), kanvo.expected_lines())
    check(problem is None, f"the memo around a click at {point}: {problem}")
    return PROBE in text


def check_layout(app, size):
    for wanted_size, inside, outside in PROBED_SIZES:
        if wanted_size != size:
            continue
        for point in inside:
            check(memo_under(app, point), f"at {size[0]} x {size[1]} the memo is not under {point}")
        for point in outside:
            check(not memo_under(app, point), f"at {size[0]} x {size[1]} the memo reaches up to {point}")


def run_resize(display, args):
    with x11.Connection(display.name) as connection:
        connection.watch_maps()
        with kanvo.Kanvo(display, args.kanvo) as app:
            designed = kanvo.CLIENT_SIZE
            sizes = [designed, *TINY_SIZES, designed] + [size for size, _, _ in PROBED_SIZES[1:]] + [designed]
            for size in sizes:
                app.window.resize(*size)
                # Answering a ping means the program has handled the resize and still runs its loop.
                connection.ping(app.window.id, desktop.TIMEOUT)
                check(app.program.process.poll() is None, f"kanvo ended at {size[0]} x {size[1]}")
                check_layout(app, size)
            app.press_button1()
            check_memo(app, "after a press back at the designed size")
            status = app.close()
            check_clean_exit(status, app.program.stderr(), "after the resizing")


def run_burst(display, args):
    with kanvo.Kanvo(display, args.kanvo) as app:
        app.type_into_memo("typed by hand")
        app.window.click(*kanvo.BUTTON1, times=BURST, delay_ms=0)
        check_memo(app, f"after {BURST} presses sent at once")
        status = app.close()
        check_clean_exit(status, app.program.stderr(), "after the burst")


def close_right_after_burst(app):
    app.window.click(*kanvo.BUTTON1, times=BURST, delay_ms=0)
    return app.close()


def close_during_burst(app):
    # The close goes out while the presses are still being sent, a few of them in: where exactly does
    # not matter, so a fixed pause serves. The presses after it find no window, so the sender's own
    # outcome does not matter either.
    x, y = kanvo.BUTTON1
    sender = subprocess.Popen(
        ["xdotool", "mousemove", "--window", str(app.window.id), str(x), str(y),
         "click", "--repeat", str(BURST), "--delay", "2", "1"],
        env=app.window.display.env,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    try:
        time.sleep(0.05)
        return app.close()
    finally:
        sender.wait(desktop.TIMEOUT)


def run_close_busy(display, args):
    for name, close in [("right after", close_right_after_burst), ("in the middle of", close_during_burst)]:
        with kanvo.Kanvo(display, args.kanvo) as app:
            status = close(app)
            check_clean_exit(status, app.program.stderr(), f"when closed {name} {BURST} presses")
        print(f"closed {name} {BURST} presses: exit status 0")


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter
    )
    on_display = argparse.ArgumentParser(add_help=False)
    on_display.add_argument("--display-file", required=True, help="state file written by xvfb.py start")
    on_display.add_argument("--kanvo", required=True, help="the kanvo program to start")
    commands = parser.add_subparsers(dest="command", required=True)
    memcheck = commands.add_parser("memcheck", parents=[on_display])
    memcheck.add_argument("--valgrind", default="valgrind")
    memcheck.add_argument("--suppressions", required=True, help="valgrind suppressions file")
    for name in ("resize", "burst", "close-busy"):
        commands.add_parser(name, parents=[on_display])
    args = parser.parse_args()

    desktop.require_tools()
    display = desktop.Display(xvfb.read_state(args.display_file))
    commands = {
        "memcheck": run_memcheck,
        "resize": run_resize,
        "burst": run_burst,
        "close-busy": run_close_busy,
    }
    commands[args.command](display, args)
    print("PASS")


if __name__ == "__main__":
    main()
