#!/usr/bin/env python3
"""Prints the benchmark's table from Google Benchmark's JSON output and
numpy_bench.py's, with test_conv's ratios to each baseline and whether each
goal is met. Each figure is the best round of its variant.

usage: report.py BENCHMARK_JSON NUMPY_JSON"""
import json
import sys
from collections import defaultdict

# Goals for test_conv's speed over each baseline's.
GOALS = {"floor": lambda ratio: ratio >= 0.9, "literal": lambda ratio: ratio >= 1.5,
         "numpy": lambda ratio: ratio > 1.0}


def best_rates(benchmark_json):
    best = defaultdict(dict)
    for run in benchmark_json["benchmarks"]:
        if run.get("run_type", "iteration") != "iteration":
            continue
        variant, size = run["name"].split("/")[:2]
        if run.get("error_occurred"):
            sys.exit(f"report: {variant} at {size} failed: {run.get('error_message')}")
        rate = run["items_per_second"]
        best[int(size)][variant] = max(rate, best[int(size)].get(variant, 0.0))
    return best


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        rates = best_rates(json.load(f))
    with open(sys.argv[2], encoding="utf-8") as f:
        numpy_rates = {int(size): r["elements_per_second"] for size, r in json.load(f).items()}

    print("elements per second (millions) and test_conv's ratios; floor = faster of plain and streaming stores")
    header = ("elements", "test_conv", "literal", "floor", "(stores)", "numpy",
              "/ floor", "/ literal", "/ numpy")
    row = "{:>11} {:>10} {:>9} {:>9} {:>10} {:>8} {:>8} {:>9} {:>8}"
    print(row.format(*header))
    missed = []
    for size in sorted(rates):
        r = rates[size]
        floor_kind = "plain" if r["floor_plain"] >= r["floor_streaming"] else "streaming"
        baselines = {"floor": r["floor_" + floor_kind], "literal": r["literal"], "numpy": numpy_rates[size]}
        ratios = {name: r["test_conv"] / rate for name, rate in baselines.items()}
        missed += [f"{name} at {size}" for name, ratio in ratios.items() if not GOALS[name](ratio)]
        print(row.format(f"{size:,}", *(f"{x / 1e6:,.0f}" for x in (r["test_conv"], r["literal"], baselines["floor"])),
                         floor_kind, f"{baselines['numpy'] / 1e6:,.0f}",
                         *(f"{ratios[name]:.2f}x" for name in ("floor", "literal", "numpy"))))
    print("goals: test_conv / floor >= 0.9, / literal >= 1.5, / numpy > 1, at every size")
    print("all goals met" if not missed else "goals missed: " + ", ".join(missed))


if __name__ == "__main__":
    main()
