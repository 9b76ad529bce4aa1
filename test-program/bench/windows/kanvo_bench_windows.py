"""Kanvo's benchmark on Windows, under Wine in a prefix of its own on a virtual X server (Xvfb), for
each Windows build given; printed as one table per build of medians and ratios against baselines
measured in the same run, as the Linux part prints its own (kanvo_bench.py):

- one press of Button1 with the memo's repaint, against a bare multi-line EDIT control given the same
  text in one WM_SETTEXT (the floor), and how much longer the press takes than the floor, which is
  what making the lines and the layer add: kanvo_press_bench;
- the time from creating the process to its window being shown and painted, and the peak working set
  at that moment, against kanvo_minimal_window, a bare Win32 program showing the same window:
  kanvo_start_bench;
- the instructions each of those two programs runs, its Wine process counted by valgrind's callgrind,
  from its start to its first call for a message, which both make once their window is shown and
  painted: a start-up figure that the machine's load does not move.

A start whose process Wine fails to create, as it now and then does, is made again and counted in the
table. A build whose measurement fails prints what it had and why, and the other builds are measured.

Kanvo and Trelix run from the install tree, stripped as the packages ship them, and the benchmark's
programs are linked stripped: Wine reads a PE file's debug sections into memory with the rest, which
would count the build's debug information as the program's memory.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, ".."))
sys.path.insert(0, os.path.join(here, "..", "..", "..", "test-tools"))

import kanvo_bench  # noqa: E402
import xvfb  # noqa: E402

TIMEOUT = 1800
# Both programs show and paint their window (ShowWindow, UpdateWindow) and then ask for their first
# message, which Wine's user32 does through this function of its Unix side, known to callgrind by name.
MESSAGE_LOOP = "NtUserGetMessage"
BENCH_PROGRAMS = ("kanvo_press_bench.exe", "kanvo_start_bench.exe", "kanvo_minimal_window.exe")
# Tries at one counted start; Wine's failures to create a process have come singly.
COUNT_TRIES = 3


def wine_arch(program):
    """The Wine prefix architecture a PE file needs, from its header's machine field."""
    with open(program, "rb") as file:
        header = file.read(4096)
    offset = int.from_bytes(header[0x3C:0x40], "little")
    machine = int.from_bytes(header[offset + 4:offset + 6], "little")
    return {0x14C: "win32", 0x8664: "win64"}[machine]


class Prefix:
    """A fresh Wine prefix in the build tree, for the programs of one build."""

    def __init__(self, build, arch, display):
        self.path = os.path.join(os.path.abspath(build), "wine", "bench-prefix")
        self.wine = shutil.which("wine")
        self.wineserver = shutil.which("wineserver")
        wineboot = shutil.which("wineboot")
        if not (self.wine and self.wineserver and wineboot):
            sys.exit("Wine is missing: run scripts/bootstrap test")
        self.env = dict(
            display.env, WINEPREFIX=self.path, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml="
        )
        self.script = os.path.join(here, "..", "..", "..", "test-tools", "wine", "prefix.sh")
        # wineboot's notes on making the prefix are shown only when it fails.
        keeper = os.path.join(os.path.abspath(build), "bin", "wine_session_keeper.exe")
        log = self.path + "-session.log"
        made = subprocess.run([self.script, "create", self.path, arch, log, keeper, self.wine, wineboot, self.wineserver],
                              env=self.env, stdin=subprocess.DEVNULL, capture_output=True, text=True)
        if made.returncode != 0:
            raise RuntimeError(f"the benchmark's Wine prefix was not made:\n{made.stdout}{made.stderr}")
        self.arch = arch

    def run(self, *command):
        done = subprocess.run([self.wine, *command], env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=TIMEOUT)
        if done.returncode != 0:
            raise RuntimeError(f"{command[0]} failed ({done.returncode}):\n{done.stderr}")
        return json.loads(done.stdout)

    def stop(self):
        subprocess.run([self.script, "stop", self.path, self.wineserver], env=self.env, check=True)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def counted_with_retries(count, names, retried):
    """count(program), made again when the program's Wine process ended before showing its window,
    up to COUNT_TRIES tries in all; retried[names[program]] counts the starts made again."""

    def again(program):
        for tries in range(1, COUNT_TRIES + 1):
            try:
                return count(program)
            except kanvo_bench.StartFailed:
                if tries == COUNT_TRIES:
                    raise
                retried[names[program]] += 1

    return again


def measure(build, display, scratch, runs, rounds, figures):
    """Measures one build into figures as it goes, so that a failure leaves what came before: arch;
    press, {press, floor} in microseconds; startup, {kanvo, minimal} each as (milliseconds, KiB)
    samples; counts, {kanvo, minimal} each as instruction counts; retried, {kanvo, minimal} each as
    the starts made again."""
    # The program and the library from the install tree, stripped; the bench programs beside them.
    tree = os.path.join(scratch, os.path.basename(os.path.abspath(build)))
    for component in ("kanvo", "libtrelix1"):
        subprocess.run(["cmake", "--install", build, "--prefix", tree, "--strip", "--component", component],
                       check=True, stdout=subprocess.DEVNULL)
    folder = os.path.join(tree, "bin")
    for name in BENCH_PROGRAMS:
        source = os.path.join(build, "bin", name)
        if not os.path.isfile(source):
            raise RuntimeError(f"{source} is missing: build the project first")
        shutil.copy(source, folder)
    programs = {name: os.path.join(folder, program)
                for name, program in (("kanvo", "kanvo.exe"), ("minimal", "kanvo_minimal_window.exe"))}
    figures["arch"] = wine_arch(programs["kanvo"])
    prefix = Prefix(build, figures["arch"], display)
    try:
        figures["press"] = prefix.run(os.path.join(folder, "kanvo_press_bench.exe"), str(rounds))
        starts = prefix.run(os.path.join(folder, "kanvo_start_bench.exe"), str(runs),
                            *(windows_path(program) for program in programs.values()))
        figures["startup"] = {name: (start["milliseconds"], start["peak_kib"]) for name, start in zip(programs, starts)}
        figures["retried"] = {name: start["retried"] for name, start in zip(programs, starts)}
        names = {program: name for name, program in programs.items()}
        count = counted_with_retries(
            lambda program: kanvo_bench.count_once(display, [prefix.wine, program], f"--dump-before={MESSAGE_LOOP}",
                                                   prefix.env),
            names, figures["retried"])
        figures["counts"] = kanvo_bench.measure_startup(programs, kanvo_bench.COUNTED_STARTS, count)
    finally:
        prefix.stop()


def report(build, figures, runs, rounds, failure):
    """Prints the table of what figures holds, as measure fills it."""
    Figure = kanvo_bench.Figure
    table = kanvo_bench.Table()
    if "press" in figures:
        presses = {name: Figure(samples, "us", 1, digits=0) for name, samples in figures["press"].items()}
        table.ratio("one press, memo repainted", presses["press"], "bare EDIT", presses["floor"],
                    at_most=kanvo_bench.PRESS_GOAL)
        table.note("  press minus floor", f"{presses['press'].median - presses['floor'].median:.0f} us")
    if "startup" in figures:
        startup = figures["startup"]
        starts = {name: Figure(samples[0], "ms", 1) for name, samples in startup.items()}
        table.ratio("start to window painted", starts["kanvo"], "minimal", starts["minimal"],
                    at_most=kanvo_bench.STARTUP_GOAL)
    if "counts" in figures:
        counts = {name: Figure(samples, "M", 1e6, digits=2) for name, samples in figures["counts"].items()}
        table.ratio("instructions to message loop", counts["kanvo"], "minimal", counts["minimal"],
                    at_most=kanvo_bench.STARTUP_GOAL)
    if "startup" in figures:
        peaks = {name: Figure(samples[1], "MiB", 1024) for name, samples in startup.items()}
        table.ratio("peak working set", peaks["kanvo"], "minimal", peaks["minimal"], at_most=kanvo_bench.STARTUP_GOAL)
    if "retried" in figures:
        retried = figures["retried"]
        table.note("starts Wine failed to create", str(retried["kanvo"]), f"minimal {retried['minimal']}")
    table.print(
        f"Kanvo benchmark under Wine, {figures.get('arch', build)} ({xvfb.SCREEN}, no window manager): medians of "
        f"{rounds} presses per variant, {runs} starts per program and {kanvo_bench.COUNTED_STARTS} counted under "
        "callgrind, +- half the interquartile range",
        failure,
    )


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", required=True, action="append",
                        help="a Windows build of the project (bin/ holds the programs); may be given again")
    kanvo_bench.add_sample_options(parser)
    args = parser.parse_args()
    kanvo_bench.require_valgrind()

    failures = 0
    with tempfile.TemporaryDirectory(prefix="kanvo-bench-windows-") as scratch:
        name, pid = xvfb.start(os.path.join(scratch, "xvfb.log"))
        try:
            display = kanvo_bench.desktop.Display(name)
            for index, build in enumerate(args.build_dir):
                figures = {}
                failure = None
                try:
                    measure(build, display, scratch, args.runs, args.rounds, figures)
                except kanvo_bench.FAILURES as error:
                    failure = kanvo_bench.one_line(error)
                    failures += 1
                if index:
                    print()
                report(build, figures, args.runs, args.rounds, failure)
                sys.stdout.flush()
        finally:
            xvfb.stop(pid)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
