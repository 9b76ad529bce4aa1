"""Presses the test run's button of a kanvo on an X display as a person would and keeps what the window then shows:
a screenshot (PNG) and the memo's text, read through select all and copy. For scripts/run on a
machine without a display of its own; exits non-zero when the memo is not what a press must give."""

import argparse
import os
import signal
import sys

import desktop
import kanvo


def capture(display, executable, out):
    """Starts kanvo, presses the test run's button, saves out/kanvo.png and out/memo.txt, closes kanvo; returns the
    two paths, the memo's lines and kanvo's exit status."""
    os.makedirs(out, exist_ok=True)
    screenshot = os.path.join(out, "kanvo.png")
    memo = os.path.join(out, "memo.txt")
    with kanvo.Kanvo(display, executable) as app:
        before = app.window.grab()
        app.press()
        # The screenshot comes first: selecting the memo's text to copy it would show as highlight.
        with open(screenshot, "wb") as f:
            f.write(app.window.grab_after_change(before))
        lines = app.memo_lines()
        with open(memo, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        status = app.close()
    return screenshot, memo, lines, status


def main():
    parser = argparse.ArgumentParser(description=__doc__, parents=[kanvo.display_options()])
    parser.add_argument("--out", required=True, help="folder for kanvo.png and memo.txt")
    args = parser.parse_args()
    # Ending through an exception closes kanvo on the way out, also when scripts/run is stopped.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))

    desktop.require_tools()
    kanvo.read(args.design, args.press)
    display = desktop.Display(desktop.display_in(args.display_file))
    screenshot, memo, lines, status = capture(display, args.kanvo, args.out)
    print(f"screenshot of the window after pressing the test run's button: {screenshot}")
    print(f"the memo's text ({len(lines)} lines): {memo}")
    problem = kanvo.difference(lines, kanvo.expected_lines())
    if problem:
        sys.exit(f"the memo is not what a press must give: {problem}")
    if status != 0:
        sys.exit(f"kanvo exited with {status} after its window was closed")

if __name__ == "__main__":
    main()
