"""Kanvo run against libraries of other people's (other_library.cpp), as their authors run it: on Linux
with the library's folder in LD_LIBRARY_PATH (the libraries have none of Trelix's symbol versions), under
Wine with the library's trelix.dll beside a copy of kanvo.exe. Each sub-command is one ctest test, named
after the library's behaviour; it exits non-zero with a message when the check fails:
  returns-false  a press lists "0" and then every element as not written ("NAN")
  fractional     a press lists the quarters and eighths in the locale's number format, with a comma
                 under a German locale
  throws-once    the first press shows the exception's message in the error box; the memo then shows,
                 repaints and takes typing, and the next press lists the lines of a press
  faults-once    the same after a write through a null pointer, whose error box names the fault, the
                 address and the library's file
Each first checks that the program has the library of the folder given loaded, by its memory map.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

import desktop
import kanvo
import kanvo_screen
import x11

UNWRITTEN = "NAN"
# The user locale's decimal separator in the fractional run.
COMMA = ","
GERMAN = "de_DE.UTF-8"
THROWN = "test_conv is not ready on its first call"
# More dark pixels than the caret alone has: the memo shows what was typed.
TYPED = "alive"
TYPED_INK = 40
# Where the error box's message is, in the box: just right of its icon, on its first line.
MESSAGE_AT = (70, 20)


def check(condition, message):
    if not condition:
        sys.exit(f"FAIL: {message}")


def number(value):
    """A whole or binary fraction as FloatToStr writes it: plain digits, the separator only for a
    fraction."""
    return f"{value:.15g}".replace(".", COMMA)


def fractional_lines():
    quarters = [number(x / 4) + "    " + number(x / 8) for x in range(1000, 1501)]
    return ["-1"] + quarters


def library_file(folder):
    return os.path.join(folder, "trelix.dll" if kanvo.RUNNER else "libtrelix.so.1")


def loaded_from(pid, library):
    """Whether the process has this file mapped (Wine maps a DLL's file as the loader of Linux does)."""
    with open(f"/proc/{pid}/maps", encoding="utf-8", errors="replace") as maps:
        return any(line.rstrip("\n").endswith(" " + library) for line in maps)


class WineLocale:
    """The Wine prefix's user decimal separator set for as long as it lives, as the Regional Settings
    would set it; kanvo.exe reads it at start."""

    KEY = r"HKCU\Control Panel\International"

    def __init__(self, separator):
        self.separator = separator
        self.saved = None

    def reg(self, *args):
        return subprocess.run([*kanvo.RUNNER, "reg", *args], capture_output=True, text=True, timeout=120)

    def __enter__(self):
        query = self.reg("query", self.KEY, "/v", "sDecimal")
        found = re.search(r"sDecimal\s+REG_SZ\s+(\S+)", query.stdout)
        self.saved = found.group(1) if found else None
        done = self.reg("add", self.KEY, "/v", "sDecimal", "/t", "REG_SZ", "/d", self.separator, "/f")
        check(done.returncode == 0, f"wine reg add failed ({done.returncode}): {done.stderr}")
        return self

    def __exit__(self, *_):
        if self.saved is None:
            self.reg("delete", self.KEY, "/v", "sDecimal", "/f")
        else:
            self.reg("add", self.KEY, "/v", "sDecimal", "/t", "REG_SZ", "/d", self.saved, "/f")


class Run:
    """Kanvo bound to the library in a folder: a copy of kanvo.exe put beside it under Wine, the folder
    in LD_LIBRARY_PATH on Linux."""

    def __init__(self, display, args, env=None):
        self._copy = None
        library = library_file(args.library_folder)
        executable = args.kanvo
        env = dict(env or {})
        if kanvo.RUNNER:
            self._copy = tempfile.TemporaryDirectory(prefix="kanvo-other-library-")
            executable = os.path.join(self._copy.name, os.path.basename(args.kanvo))
            shutil.copy2(args.kanvo, executable)
            shutil.copy2(library, self._copy.name)
            library = os.path.join(self._copy.name, os.path.basename(library))
        else:
            env["LD_LIBRARY_PATH"] = args.library_folder
        self.library = library
        self.reader = args.error_box_reader
        self.title = os.path.splitext(os.path.basename(executable))[0]
        self.app = kanvo.Kanvo(display, executable, env=env)

    def __enter__(self):
        self.app.__enter__()
        check(loaded_from(self.app.program.pid, self.library),
              f"the program has not loaded {self.library}; see /proc/{self.app.program.pid}/maps")
        return self

    def __exit__(self, *exc):
        self.app.__exit__(*exc)
        if self._copy:
            self._copy.cleanup()

    def lines_after_press(self):
        self.app.press()
        return self.app.memo_lines()

    def error_box(self):
        """Waits for the error box, titled with the program's name, reads its message, closes it with Enter
        and returns the message.
        In Qt's box the message is selected with the mouse or Ctrl+A and copied, as a person would; Wine
        draws its box's text itself, which the reader (error_box_text.exe) asks the box for. The click,
        just right of the box's icon, reaches Qt's message, and in Windows' box the static text, which
        leaves the button the keyboard."""
        box = self.app.program.window(self.title)
        box.click(*MESSAGE_AT)
        if kanvo.RUNNER:
            done = subprocess.run([*kanvo.RUNNER, self.reader, self.title], capture_output=True, timeout=60)
            check(done.returncode == 0, f"{self.reader} failed ({done.returncode}): {done.stderr.decode()}")
            message = done.stdout.decode("utf-8")
        else:
            marker = "<before the error box's copy>"
            box.display.set_clipboard(marker)
            desktop.wait_until(lambda: box.display.clipboard() == marker, "the clipboard to hold the marker")
            box.key("ctrl+a", "ctrl+c")
            message = desktop.wait_until(lambda: (t := box.display.clipboard()) != marker and t,
                                         "the box's message on the clipboard")
        box.key("Return")
        desktop.wait_until(lambda: not self.shown(box), "the error box to close")
        return message

    @staticmethod
    def shown(window):
        try:
            return window.viewable()
        except RuntimeError:
            return False

    def check_memo_alive(self):
        """The memo, empty since the press cleared it, shows, repaints and takes what is typed."""
        app = self.app
        check(app.memo_text() == "", "the memo is not empty after the failed press")
        with x11.Connection(app.window.display.name) as connection:
            area = kanvo_screen.memo_area(app)
            before = kanvo_screen.settled(connection, app, area)
            app.type_into_memo(TYPED)
            try:
                after = kanvo_screen.settled(connection, app, area, unlike=before.data)
            except TimeoutError:
                sys.exit(f"FAIL: text typed into {kanvo.MEMO} after the error box is not drawn: it neither "
                         f"shows nor repaints")
            ink = after.count(kanvo_screen.is_ink, (0, 0, after.width, after.height))
            ink_before = before.count(kanvo_screen.is_ink, (0, 0, before.width, before.height))
            check(ink - ink_before >= TYPED_INK,
                  f"the memo shows {ink - ink_before} more dark pixels after {TYPED!r} was typed, "
                  f"fewer than {TYPED_INK}")
        check(app.memo_text() == TYPED, f"the memo does not hold just {TYPED!r}: {app.memo_text()!r}")


def run_returns_false(display, args):
    with Run(display, args) as run:
        lines = run.lines_after_press()
        want = ["0"] + [f"{UNWRITTEN}    {UNWRITTEN}"] * (len(kanvo.expected_lines()) - 1)
        problem = kanvo.difference(lines, want)
        check(problem is None, f"after a press with a library that returns false and writes nothing: {problem}")
        kanvo_screen.check_closes(run.app)


def run_fractional(display, args):
    if kanvo.RUNNER:
        with WineLocale(COMMA), Run(display, args) as run:
            lines = run.lines_after_press()
            kanvo_screen.check_closes(run.app)
    else:
        with Run(display, args, env={"LC_ALL": GERMAN}) as run:
            lines = run.lines_after_press()
            kanvo_screen.check_closes(run.app)
    problem = kanvo.difference(lines, fractional_lines())
    check(problem is None, f"after a press under a locale with a decimal comma: {problem}")


def fault_message():
    """What the error box must say of the first call's write through a null pointer."""
    what = "Access violation" if kanvo.RUNNER else r"Segmentation fault \(SIGSEGV\)"
    return re.compile(what + r" at address ([0-9A-F]{8}|[0-9A-F]{16}) in module '(.*)' \(offset 0x[0-9A-F]+\)\. "
                      r"Write of address (0{8}|0{16})\.")


def run_fails_once(display, args, check_message):
    with Run(display, args) as run:
        run.app.press()
        check_message(run, run.error_box())
        run.check_memo_alive()
        problem = kanvo.difference(run.lines_after_press(), kanvo.expected_lines())
        check(problem is None, f"the press after the failed one: {problem}")
        kanvo_screen.check_closes(run.app)


def run_throws_once(display, args):
    def thrown(_, message):
        check(message == THROWN, f"the error box says {message!r}, not the exception's {THROWN!r}")

    run_fails_once(display, args, thrown)


def run_faults_once(display, args):
    def fault(run, message):
        found = fault_message().fullmatch(message)
        check(found is not None, f"the error box does not name the fault, its address and module: {message!r}")
        module = found.group(2)
        if kanvo.RUNNER:
            named = module.lower().endswith("\\" + os.path.basename(os.path.dirname(run.library)).lower()
                                            + "\\trelix.dll")
        else:
            named = os.path.realpath(module) == os.path.realpath(run.library)
        check(named, f"the error box names the module {module!r}, not {run.library}")
        print(f"the error box says: {message}")

    run_fails_once(display, args, fault)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    on_display = kanvo.display_options()
    on_display.add_argument("--library-folder", required=True,
                            help="the folder of the library's libtrelix.so.1 or trelix.dll")
    on_display.add_argument("--error-box-reader", help="error_box_text.exe, by which the harness reads Wine's "
                            "error box")
    commands = parser.add_subparsers(dest="command", required=True)
    runs = {
        "returns-false": run_returns_false,
        "fractional": run_fractional,
        "throws-once": run_throws_once,
        "faults-once": run_faults_once,
    }
    for name in runs:
        commands.add_parser(name, parents=[on_display])
    args = parser.parse_args()
    kanvo.run_on_display(runs[args.command], args)


if __name__ == "__main__":
    main()
