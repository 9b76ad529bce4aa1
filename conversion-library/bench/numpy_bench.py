#!/usr/bin/env python3
"""test_conv's work done in numpy: the int32 array converted to float32, and
a + a, wrapping in int32, converted to float32, into outputs allocated
beforehand. Several ways of writing it are timed, since numpy's speed depends
on the way; the fastest one counts, at its best repeat.

Prints JSON: for each size, elements per second and the way that got them."""
import json
import sys
import timeit

import numpy as np

SIZES = [501, 10_000, 1_000_000, 100_000_000]
REPEATS = 7
# Calls per repeat: enough that one repeat lasts a few milliseconds at least.
ELEMENTS_PER_REPEAT = 10_000_000
# Each way's result is checked on this many leading elements, which keeps the
# largest size's memory at its four arrays.
CHECKED = 1_000_000


def ways(a, twice, values, doubles):
    def out_buffers():
        np.copyto(values, a, casting="unsafe")
        np.add(a, a, out=twice)
        np.copyto(doubles, twice, casting="unsafe")

    def out_casting():
        np.copyto(values, a, casting="unsafe")
        np.add(a, a, out=doubles, casting="unsafe")

    def assignment():
        values[...] = a
        np.add(a, a, out=twice)
        doubles[...] = twice

    return {"copyto, add out=, copyto": out_buffers, "copyto, add out=float32": out_casting,
            "[...] =, add out=, [...] =": assignment}


def measure(n):
    a = np.random.default_rng(1).integers(-(2**31), 2**31, size=n, dtype=np.int32)
    twice = np.empty_like(a)
    values = np.empty(n, np.float32)
    doubles = np.empty(n, np.float32)
    head = a[:CHECKED]
    expected_values = head.astype(np.float32)
    expected_doubles = (head + head).astype(np.float32)
    best = None
    for name, convert in ways(a, twice, values, doubles).items():
        values.fill(0)
        doubles.fill(0)
        convert()
        if not (np.array_equal(values[:CHECKED], expected_values)
                and np.array_equal(doubles[:CHECKED], expected_doubles)):
            sys.exit(f"numpy_bench: '{name}' converts wrongly")
        number = max(1, ELEMENTS_PER_REPEAT // n)
        seconds = min(timeit.repeat(convert, number=number, repeat=REPEATS)) / number
        rate = n / seconds
        if best is None or rate > best["elements_per_second"]:
            best = {"elements_per_second": rate, "way": name}
    return best


def main():
    json.dump({str(n): measure(n) for n in SIZES}, sys.stdout, indent=1)
    print()


if __name__ == "__main__":
    main()
