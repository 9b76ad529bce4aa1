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
# Few: the count of one start differs from the next by a fraction of a percent, and each start takes
# seconds under callgrind.
COUNTED_STARTS = 5
# Qt paints a widget's window in this call, the same in Kanvo and the minimal program; callgrind writes
# its count when the first one returns.
FIRST_PAINT = "QWidgetRepaintManager::paintAndFlush()"


def start_once(display, command, env=None):
    """Runs the command, a program or a program under a tool, in env (the display's by default) and
    returns (milliseconds to its window being mapped, peak KiB once painted)."""
    env = dict(env or display.env, XDG_RUNTIME_DIR=tempfile.mkdtemp(prefix="bench-runtime-"))
    with x11.Connection(display.name) as connection:
        connection.watch_maps()
        started = time.monotonic()
        process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        try:
            window, shown = connection.wait_for_map("Form1", TIMEOUT)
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


def row(measurement, kanvo, name, baseline, at_most=None, at_least=None):
    """A line of the table and whether its goal is met: kanvo's figure over the baseline's at most
    at_most, or the baseline's over kanvo's at least at_least."""
    if at_most is not None:
        ratio = kanvo.median / baseline.median
        met, ratio_text, goal = ratio <= at_most, f"{ratio:.2f}x", f"<= {at_most}x"
    else:
        ratio = baseline.median / kanvo.median
        met, ratio_text, goal = ratio >= at_least, f"{ratio:.1f}x faster", f">= {at_least}x"
    return (measurement, kanvo.text, f"{name} {baseline.text}", ratio_text, goal, "yes" if met else "NO"), met


def table(rows):
    header = ("measurement", "kanvo", "baseline", "ratio", "goal", "met")
    widths = [max(len(str(row[i])) for row in [header, *rows]) for i in range(len(header))]
    lines = []
    for row in [header, *rows]:
        lines.append("  ".join(str(cell).ljust(width) for cell, width in zip(row, widths)).rstrip())
    lines.insert(1, "  ".join("-" * width for width in widths))
    return "\n".join(lines)


def add_sample_options(parser):
    """The options both toolkits' benchmarks take: how many starts and presses they measure."""
    parser.add_argument("--runs", type=int, default=101, help="starts of each program (default 101)")
    parser.add_argument("--rounds", type=int, default=201, help="presses of each variant (default 201)")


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

    with tempfile.TemporaryDirectory(prefix="kanvo-bench-") as scratch:
        name, pid = xvfb.start(os.path.join(scratch, "xvfb.log"))
        try:
            display = desktop.Display(name)
            press = measure_press(display, press_bench, args.rounds)
            programs = {"kanvo": kanvo, "minimal": minimal}
            startup = measure_startup(programs, args.runs, lambda program: start_once(display, [program]))
            counts = measure_startup(
                programs, COUNTED_STARTS, lambda program: count_once(display, [program], f"--dump-after={FIRST_PAINT}")
            )
        finally:
            xvfb.stop(pid)

    presses = {name: Figure(samples, "us", 1, digits=0) for name, samples in press.items()}
    beyond_floor = f"{presses['press'].median - presses['floor'].median:.0f} us"
    starts = {name: Figure([ms for ms, _ in samples], "ms", 1) for name, samples in startup.items()}
    peaks = {name: Figure([kib for _, kib in samples], "MiB", 1024) for name, samples in startup.items()}
    instructions = {name: Figure(samples, "M", 1e6, digits=2) for name, samples in counts.items()}
    rows = [
        row("one press, memo repainted", presses["press"], "floor", presses["floor"], at_most=1.2),
        row("press vs line-by-line appends", presses["press"], "naive", presses["naive"], at_least=5.0),
        (("  press minus floor", beyond_floor, "", "", "", ""), None),
        row("start to window shown", starts["kanvo"], "minimal", starts["minimal"], at_most=1.1),
        row("instructions to first paint", instructions["kanvo"], "minimal", instructions["minimal"], at_most=1.1),
        row("peak resident (VmHWM)", peaks["kanvo"], "minimal", peaks["minimal"], at_most=1.1),
    ]
    print(
        f"Kanvo benchmark on Xvfb ({xvfb.SCREEN}, no window manager): medians of {args.rounds} presses "
        f"per variant, {args.runs} starts per program and {COUNTED_STARTS} counted under callgrind, +- half "
        "the interquartile range"
    )
    print()
    print(table([cells for cells, _ in rows]))
    print()
    goals = [met for _, met in rows if met is not None]
    print(f"goals met: {sum(goals)} of {len(goals)}")

if __name__ == "__main__":
    main()
