#!/usr/bin/env python3
"""Writes the fuzzer's seed inputs into the directory given as the argument:
one call for each way the arrays can meet, so that every run starts from all
of them whatever the fuzzer finds on its own."""
import struct
import sys
from pathlib import Path

NULL, NEGATIVE, HUGE, ORDINARY = 0, 1, 2, 3
NEAREST, DOWNWARD, UPWARD, TOWARD_ZERO = 0, 1, 2, 3


def array(offset, high, kind=ORDINARY):
    return struct.pack("<BHH", kind, offset, high)


def seed(inp, values, doubles, contents=(), mode=NEAREST):
    return bytes([mode]) + inp + values + doubles + struct.pack(f"<{len(contents)}i", *contents)


program = list(range(1000, 2001))
rounding = [2**24 + 1, 2**30, 2**31 - 1, -(2**30 + 1)] * 8

SEEDS = {
    "program-call": seed(array(0, 1000), array(1100, 500), array(1700, 500), program),
    "values-on-input": seed(array(0, 1000), array(0, 500), array(2000, 500), program),
    "doubles-on-input": seed(array(0, 1000), array(2000, 500), array(0, 500), program),
    "outputs-below-input": seed(array(40, 1000), array(37, 500), array(33, 500), program),
    "outputs-above-input": seed(array(0, 1000), array(3, 500), array(9, 500), program),
    "outputs-either-side": seed(array(100, 1000), array(101, 500), array(99, 500), program),
    "outputs-on-each-other": seed(array(0, 1000), array(2000, 500), array(2003, 500), program),
    "all-three-meet": seed(array(0, 1000), array(1, 500), array(2, 500), program),
    "empty-values": seed(array(0, 1000), array(2000, 0, NEGATIVE), array(2600, 500), program),
    "empty-everything": seed(array(0, 0, NEGATIVE), array(0, 0, NEGATIVE), array(0, 0, NEGATIVE)),
    "null-input": seed(array(0, 100, NULL), array(1000, 100), array(2000, 100)),
    "short-input": seed(array(0, 100), array(1000, 500), array(2000, 500), program),
    "short-doubles-on-input": seed(array(0, 1000), array(2000, 500), array(5, 30), program),
    "huge-input-short-values": seed(array(0, 0, HUGE), array(3000, 60), array(3500, 60), program),
    "rounding-upward": seed(array(0, 31), array(100, 31), array(200, 31), rounding, UPWARD),
    "rounding-toward-zero-in-place": seed(array(0, 31), array(0, 31), array(1, 31), rounding, TOWARD_ZERO),
}

out = Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)
for name, data in SEEDS.items():
    (out / name).write_bytes(data)
