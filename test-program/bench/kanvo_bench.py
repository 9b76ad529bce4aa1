"""Kanvo's benchmark, on a virtual X server of its own (Xvfb), printed as one table of medians and
ratios against baselines measured in the same run:

- one press of Button1 with the memo's repaint, against a bare QPlainTextEdit given the press's lines
  in one setPlainText (the floor) and one appended to line by line (no batching), and how much longer
  the press takes than the floor, which is what making the lines (test_conv and the number texts) and
  the widget layer add: press_bench;
- the time from starting the process to its window being mapped, and the peak resident memory
  (VmHWM) once the window has been painted, against minimal_window, a bare Qt program showing the
  same two widgets;
- the instructions each of those two programs runs from its start to the end of its window's first
  paint, counted by valgrind's callgrind: a start-up figure that the machine's load does not move.
"""

import argparse
import glob
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "e2e"))
# The tests' Xvfb helper.
sys.path.insert(0, os.path.join(here, "..", "..", "test-tools"))

import desktop  # noqa: E402
import x11  # noqa: E402
import xvfb  # noqa: E402

TIMEOUT = 60
# The goals, each the most that Kanvo's figure may be over its baseline's (or, for the naive appends,
# the least that the baseline's may be over Kanvo's), the same under Wine.
PRESS_GOAL = 1.1
NAIVE_GOAL = 5.0
STARTUP_GOAL = 1.05
# Few: the count of one start differs from the next by a fraction of a percent, and each start takes
# seconds under callgrind.
COUNTED_STARTS = 5
# Qt paints a widget's window in this call, the same in Kanvo and the minimal program; callgrind writes
# its count when the first one returns.
FIRST_PAINT = "QWidgetRepaintManager::paintAndFlush()"


class StartFailed(RuntimeError):
    """The program ended before its window was shown."""


def wait_for_form(connection, process):
    """(window, time) once the process's window titled Form1 is mapped; StartFailed as soon as the
    process has ended without it."""
    deadline = time.monotonic() + TIMEOUT
    while True:
        try:
            return connection.wait_for_map("Form1", 1)
        except TimeoutError:
            if process.poll() is not None:
                raise StartFailed(f"{process.args[-1]} ended with {process.returncode} before its window was shown")
            if time.monotonic() > deadline:
                raise


def start_once(display, command, env=None):
    """Runs the command, a program or a program under a tool, in env (the display's by default) and
    returns (milliseconds to its window being mapped, peak KiB once painted)."""
    env = dict(env or display.env, XDG_RUNTIME_DIR=tempfile.mkdtemp(prefix="bench-runtime-"))
    with x11.Connection(display.name) as connection:
        connection.watch_maps()
        started = time.monotonic()
        process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        try:
            window, shown = wait_for_form(connection, process)
            connection.ping(window, TIMEOUT)
            peak = desktop.process_status_kib(process.pid, "VmHWM")
            connection.request_close(window)
            status = process.wait(TIMEOUT)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            os.rmdir(env["XDG_RUNTIME_DIR"])
    if status != 0:
        raise RuntimeError(f"{' '.join(command)} exited with {status}")
    return (shown - started) * 1000, peak


def count_once(display, command, dump, env=None):
    """The instructions the command's program runs, under callgrind, from its start to where the
    callgrind option dump (--dump-before=FUNCTION or --dump-after=FUNCTION) first has it write its
    count; the command runs as start_once runs it."""
    with tempfile.TemporaryDirectory(prefix="bench-callgrind-") as folder:
        # Children traced: Wine runs a Windows program in a process of its own. Each process writes a
        # count of its own (%p), and only the one that reaches the function a first part (.1). No
        # debugger server: nothing here uses it, and it keeps files of its own in /tmp.
        callgrind = ["valgrind", "--quiet", "--vgdb=no", "--tool=callgrind", "--trace-children=yes",
                     f"--callgrind-out-file={folder}/callgrind.%p", dump]
        start_once(display, [*callgrind, *command], env)
        first_parts = glob.glob(os.path.join(folder, "callgrind.*.1"))
        if len(first_parts) != 1:
            raise RuntimeError(f"{' '.join(command)} under callgrind wrote no count at {dump}")
        with open(first_parts[0], encoding="utf-8") as part:
            return next(int(line.split()[1]) for line in part if line.startswith("summary:"))


def require_valgrind():
    if shutil.which("valgrind") is None:
        sys.exit("valgrind is missing: run scripts/bootstrap test")


def measure_startup(programs, runs, start):
    """{name: [start(program), ...]}: runs starts of each program, taking turns in alternating order,
    after one start of each that warms the file and font caches for both."""
    samples = {name: [] for name in programs}
    for program in programs.values():
        start(program)
    for run in range(runs):
        order = list(programs.items())
        if run % 2:
            order.reverse()
        for name, program in order:
            samples[name].append(start(program))
    return samples


def measure_press(display, press_bench, rounds):
    done = subprocess.run(
        [press_bench, str(rounds)], env=display.env, capture_output=True, text=True, timeout=30 * TIMEOUT
    )
    if done.returncode != 0:
        raise RuntimeError(f"{press_bench} failed ({done.returncode}):\n{done.stderr}")
    return json.loads(done.stdout)


class Figure:
    """The median of samples, shown in unit (each sample being scale times smaller) with digits decimals."""

    def __init__(self, samples, unit, scale, digits=1):
        quartiles = statistics.quantiles(samples, n=4)
        self.median = statistics.median(samples)
        spread = (quartiles[2] - quartiles[0]) / 2
        self.text = f"{self.median / scale:.{digits}f} {unit} (+-{spread / scale:.{digits}f})"


class Table:
    """The rows of one benchmark's table, each goal's met or not."""

    def __init__(self):
        self.rows = []
        self.goals = []

    def ratio(self, measurement, kanvo, name, baseline, at_most=None, at_least=None):
        """A row with a goal: kanvo's figure over the baseline's at most at_most, or the baseline's over
        kanvo's at least at_least."""
        if at_most is not None:
            ratio = kanvo.median / baseline.median
            met, ratio_text, goal = ratio <= at_most, f"{ratio:.2f}x", f"<= {at_most}x"
        else:
            ratio = baseline.median / kanvo.median
            met, ratio_text, goal = ratio >= at_least, f"{ratio:.1f}x faster", f">= {at_least}x"
        self.rows.append((measurement, kanvo.text, f"{name} {baseline.text}", ratio_text, goal, "yes" if met else "NO"))
        self.goals.append(met)

    def note(self, measurement, kanvo, baseline=""):
        """A row without a goal."""
        self.rows.append((measurement, kanvo, baseline, "", "", ""))

    def print(self, title, failure=None):
        """Prints the title, the rows and how many goals were met; with failure, why the measurement
        ended before its last row, in one line."""
        print(title)
        print()
        if self.rows:
            header = ("measurement", "kanvo", "baseline", "ratio", "goal", "met")
            widths = [max(len(str(row[i])) for row in [header, *self.rows]) for i in range(len(header))]
            lines = ["  ".join(str(cell).ljust(width) for cell, width in zip(row, widths)).rstrip()
                     for row in [header, *self.rows]]
            lines.insert(1, "  ".join("-" * width for width in widths))
            print("\n".join(lines))
            print()
        if failure is not None:
            print(f"measurement failed after {len(self.rows)} rows: {failure}")
        print(f"goals met: {sum(self.goals)} of {len(self.goals)}")


# What a measurement fails with: a program that fails or does not answer, a tool that is missing.
FAILURES = (RuntimeError, OSError, subprocess.SubprocessError)


def one_line(error):
    return " ".join(str(error).split())


def add_sample_options(parser):
    """The options both toolkits' benchmarks take: how many starts and presses they measure."""
    parser.add_argument("--runs", type=int, default=101, help="starts of each program (default 101)")
    parser.add_argument("--rounds", type=int, default=201, help="presses of each variant (default 201)")


def report(figures, runs, rounds, failure):
    """Prints the table of what figures holds, {press, startup, counts} as main measures them."""
    table = Table()
    if "press" in figures:
        presses = {name: Figure(samples, "us", 1, digits=0) for name, samples in figures["press"].items()}
        table.ratio("one press, memo repainted", presses["press"], "floor", presses["floor"], at_most=PRESS_GOAL)
        table.ratio("press vs line-by-line appends", presses["press"], "naive", presses["naive"], at_least=NAIVE_GOAL)
        table.note("  press minus floor", f"{presses['press'].median - presses['floor'].median:.0f} us")
    if "startup" in figures:
        startup = figures["startup"]
        starts = {name: Figure([ms for ms, _ in samples], "ms", 1) for name, samples in startup.items()}
        table.ratio("start to window shown", starts["kanvo"], "minimal", starts["minimal"], at_most=STARTUP_GOAL)
    if "counts" in figures:
        counts = {name: Figure(samples, "M", 1e6, digits=2) for name, samples in figures["counts"].items()}
        table.ratio("instructions to first paint", counts["kanvo"], "minimal", counts["minimal"], at_most=STARTUP_GOAL)
    if "startup" in figures:
        peaks = {name: Figure([kib for _, kib in samples], "MiB", 1024) for name, samples in startup.items()}
        table.ratio("peak resident (VmHWM)", peaks["kanvo"], "minimal", peaks["minimal"], at_most=STARTUP_GOAL)
    table.print(
        f"Kanvo benchmark on Xvfb ({xvfb.SCREEN}, no window manager): medians of {rounds} presses "
        f"per variant, {runs} starts per program and {COUNTED_STARTS} counted under callgrind, +- half "
        "the interquartile range",
        failure,
    )


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter
    )
    parser.add_argument("--build-dir", required=True, help="a build of the project (bin/ holds the programs)")
    add_sample_options(parser)
    args = parser.parse_args()
    bin_dir = os.path.join(args.build_dir, "bin")
    kanvo = os.path.join(bin_dir, "kanvo")
    press_bench = os.path.join(bin_dir, "kanvo_press_bench")
    minimal = os.path.join(bin_dir, "kanvo_minimal_window")
    for program in (kanvo, press_bench, minimal):
        if not os.access(program, os.X_OK):
            sys.exit(f"{program} is missing: build the project first")
    require_valgrind()

    figures = {}
    failure = None
    with tempfile.TemporaryDirectory(prefix="kanvo-bench-") as scratch:
        name, pid = xvfb.start(os.path.join(scratch, "xvfb.log"))
        try:
            display = desktop.Display(name)
            figures["press"] = measure_press(display, press_bench, args.rounds)
            programs = {"kanvo": kanvo, "minimal": minimal}
            figures["startup"] = measure_startup(programs, args.runs, lambda program: start_once(display, [program]))
            figures["counts"] = measure_startup(
                programs, COUNTED_STARTS, lambda program: count_once(display, [program], f"--dump-after={FIRST_PAINT}")
            )
        except FAILURES as error:
            failure = one_line(error)
        finally:
            xvfb.stop(pid)
    report(figures, args.runs, args.rounds, failure)
    sys.exit(0 if failure is None else 1)


if __name__ == "__main__":
    main()
