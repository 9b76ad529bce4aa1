"""Bad input to test_conv, through the built shared library as any other program loads it.

Every array lies in whole pages of memory between two inaccessible pages, flush against one of them,
so that a read or write past the array's ends faults at once; the rest of those pages holds canary
bytes, and after each call all of them are compared with what a small model of the routine leaves
there, so that a write outside any array shows as well as a wrong value or result byte. Each group of
cases runs in a child process of its own, so that a fault is reported as the case it happened in.

  bad_input.py --library PATH            runs every group and reports each
  bad_input.py --library PATH --group G  runs one group in this process (what the children do)
"""

import argparse
import ctypes
import mmap
import random
import struct
import subprocess
import sys

INT32_MIN = -(2**31)
INT32_MAX = 2**31 - 1
PAGE = mmap.PAGESIZE
PROT_NONE = 0
STREAMING = 2**21  # from this count on, the library streams its stores past the caches

_libc = ctypes.CDLL(None, use_errno=True)
_mprotect = _libc.mprotect
_mprotect.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int]
_mprotect.restype = ctypes.c_int


# The model of the routine, as its header documents it.


def doubled(x):
    """x added to itself in wrapping 32-bit arithmetic."""
    return (2 * x + 2**31) % 2**32 - 2**31


def float_bytes(xs):
    """The nearest single-precision floats, ties to even, of 32-bit integers: float() is exact for
    them, and packing a double as '<f' rounds to nearest even."""
    return struct.pack(f"<{len(xs)}f", *map(float, xs))


def check_model():
    """Patterns known from the format itself, so that the model cannot drift."""
    known = {
        1: 0x3F800000,
        -3: 0xC0400000,
        2**24 + 1: 0x4B800000,
        2**24 + 3: 0x4B800002,
        INT32_MAX: 0x4F000000,
        INT32_MIN: 0xCF000000,
    }
    for x, bits in known.items():
        assert struct.unpack("<I", float_bytes([x]))[0] == bits, f"the model rounds {x} wrongly"
    assert doubled(2**30) == INT32_MIN and doubled(INT32_MAX) == -2 and doubled(-(2**30 + 1)) == 2**31 - 2


def usable(address, high):
    return high + 1 if address and high >= 0 else 0


def reference(memory, input_address, input_high, values_address, values_high, doubles_address, doubles_high):
    """What test_conv must leave in memory and return: the input copied on entry, then values[i] and
    doubles[i] written for each i in increasing order, over the elements that every array has."""
    wanted = values_high + 1 if values_high >= 0 else 0
    n = min(
        usable(input_address, input_high),
        usable(values_address, values_high),
        usable(doubles_address, doubles_high),
    )
    if n > 0:
        copy = struct.unpack(f"<{n}i", memory.read(input_address, 4 * n))
        values = float_bytes(copy)
        doubles = float_bytes([doubled(x) for x in copy])
        if values_address < doubles_address + 4 * n and doubles_address < values_address + 4 * n:
            for i in range(0, 4 * n, 4):
                memory.write(values_address + i, values[i : i + 4])
                memory.write(doubles_address + i, doubles[i : i + 4])
        else:
            # Outputs apart from each other: the order of the writes no longer matters.
            memory.write(values_address, values)
            memory.write(doubles_address, doubles)
    return 1 if n == wanted else 0


# Memory for the cases.


class Region:
    """Whole pages of readable and writable memory between two inaccessible pages."""

    def __init__(self, size):
        pages = max(1, -(-size // PAGE))
        self._map = mmap.mmap(-1, (pages + 2) * PAGE)
        self._anchor = ctypes.c_char.from_buffer(self._map)
        base = ctypes.addressof(self._anchor)
        for guard in (base, base + (pages + 1) * PAGE):
            if _mprotect(guard, PAGE, PROT_NONE) != 0:
                raise OSError(ctypes.get_errno(), "mprotect failed")
        self.begin = base + PAGE
        self.size = pages * PAGE
        self.end = self.begin + self.size

    def fill(self, data):
        ctypes.memmove(self.begin, data, self.size)

    def read(self):
        return ctypes.string_at(self.begin, self.size)


class ModelMemory:
    """Copies of the regions' contents, addressed as the regions are."""

    def __init__(self, regions):
        self._parts = [(region.begin, bytearray(region.read())) for region in regions]

    def _locate(self, address, size):
        for begin, data in self._parts:
            if begin <= address and address + size <= begin + len(data):
                return data, address - begin
        raise AssertionError(f"the case has the model touch {size} bytes at {address:#x}, outside its memory")

    def read(self, address, size):
        data, at = self._locate(address, size)
        return bytes(data[at : at + size])

    def write(self, address, chunk):
        data, at = self._locate(address, len(chunk))
        data[at : at + len(chunk)] = chunk

    def contents(self):
        return [bytes(data) for _, data in self._parts]


# One call and its check.


class Mismatch(Exception):
    pass


def describe(address, arrays):
    inside = [name for name, begin, size in arrays if begin <= address < begin + size]
    return "in " + " and ".join(inside) if inside else "outside every array"


def call_and_check(test_conv, regions, arrays, args):
    """Calls test_conv with args (address or None, highest index, three times) and compares the result
    and every byte of the regions with the model; arrays lists (name, begin, size) for the messages."""
    model = ModelMemory(regions)
    expected = reference(model, *(a or 0 for a in args))
    result = test_conv(*args)
    if result != expected:
        raise Mismatch(f"result {result}, expected {expected}")
    for region, want in zip(regions, model.contents()):
        got = region.read()
        if got != want:
            at = next(i for i in range(0, region.size, 4) if got[i : i + 4] != want[i : i + 4])
            address = region.begin + at
            raise Mismatch(
                f"the word at {address:#x} ({describe(address, arrays)}) is {got[at:at + 4].hex()}, "
                f"expected {want[at:at + 4].hex()}"
            )


# Cases with each array in pages of its own.


class Array:
    """An argument: its highest index, and how many elements are really there before the inaccessible
    page (None for a null address)."""

    def __init__(self, high, holds):
        self.high = high
        self.holds = holds


def sized(high):
    return Array(high, max(high + 1, 0))


def null(high):
    return Array(high, None)


def claims(high, holds):
    """A caller's claim larger than the memory behind it."""
    return Array(high, holds)


def touched(arrays):
    """How many elements of each array the routine may touch."""
    return min(usable(a.holds is not None, a.high) for a in arrays)


# Values whose conversions round or whose doubles wrap, then others.
EDGES = [INT32_MAX, INT32_MIN, 2**24 + 1, 2**30, -(2**30 + 1), 2**24 + 3, -1, 0, 1, 16777217 * 3]


def input_words(count, rng):
    head = EDGES[:count]
    return struct.pack(f"<{len(head)}i", *head) + rng.randbytes(4 * (count - len(head)))


def run_apart(test_conv, name, arrays, rng, report):
    """Runs one case twice: each array ending at the inaccessible page above its memory, then each one
    starting at the page below it. An array that holds nothing points at an inaccessible page."""
    n = touched(arrays)
    for array_name, a in zip(("input", "values", "doubles"), arrays):
        assert a.holds is None or a.holds >= n, f"{name}: {array_name} holds less than may be converted"
    for flush in ("above", "below"):
        report(f"{name}, flush {flush}")
        regions, arrays_at, args = [], [], []
        for array_name, a in zip(("input", "values", "doubles"), arrays):
            if a.holds is None:
                args += [None, a.high]
                continue
            region = Region(4 * a.holds)
            region.fill(rng.randbytes(region.size))
            if a.holds == 0:
                address = region.end
            else:
                address = region.end - 4 * a.holds if flush == "above" else region.begin
            if array_name == "input" and a.holds > 0:
                ctypes.memmove(address, input_words(a.holds, rng), 4 * a.holds)
            regions.append(region)
            arrays_at.append((array_name, address, 4 * a.holds))
            args += [address, a.high]
        call_and_check(test_conv, regions, arrays_at, args)


INDICES = [-1, 0, INT32_MAX]


def highest_index_cases():
    """Every combination of highest indices -1, 0 and 2^31 - 1, each array holding only what the
    routine may touch; all three at 2^31 - 1 would need 8 GiB an array and is left out."""
    cases = []
    for highs in [(i, v, d) for i in INDICES for v in INDICES for d in INDICES]:
        if highs == (INT32_MAX,) * 3:
            continue
        n = min(h + 1 if h >= 0 else 0 for h in highs)
        arrays = [claims(h, n) if h == INT32_MAX else sized(h) for h in highs]
        cases.append((f"highest indices {highs}", arrays))
    for position in range(3):
        arrays = [sized(4), sized(4), sized(4)]
        arrays[position] = sized(INT32_MIN)
        cases.append((f"argument {2 * position + 2} at INT32_MIN", arrays))
    return cases


def null_address_cases():
    cases = []
    names = ("input", "values", "doubles")
    for position, array_name in enumerate(names):
        for high in (0, 7, INT32_MAX):
            arrays = [sized(7), sized(7), sized(7)]
            arrays[position] = null(high)
            cases.append((f"null {array_name} with highest index {high}", arrays))
    for high in (0, INT32_MAX):
        cases.append((f"all null with highest indices {high}", [null(high), null(high), null(high)]))
    cases.append(("null input and doubles, values -1", [null(7), sized(-1), null(7)]))
    cases.append(("null values at -1", [sized(7), null(-1), sized(7)]))
    return cases


def short_array_cases():
    return [
        ("all the same length", [sized(9), sized(9), sized(9)]),
        ("input shorter", [sized(4), sized(9), sized(9)]),
        ("doubles shorter", [sized(9), sized(9), sized(2)]),
        ("input and doubles shorter", [sized(6), sized(20), sized(3)]),
        ("values shorter than both", [sized(30), sized(9), sized(17)]),
        ("input one element", [sized(0), sized(1000), sized(1000)]),
        ("values one element", [sized(1000), sized(0), sized(1000)]),
        ("doubles one element", [sized(1000), sized(1000), sized(0)]),
        ("the program's call", [sized(1000), sized(500), sized(500)]),
        ("input claims 2^31 and holds 33", [claims(INT32_MAX, 33), sized(32), sized(40)]),
        ("doubles claims 2^31 and holds 1000", [sized(1000), sized(999), claims(INT32_MAX, 1000)]),
        ("input one short of a vector", [sized(6), sized(7), sized(7)]),
        ("doubles one short of two vectors", [sized(15), sized(15), sized(14)]),
        ("input one short of the streamed count", [sized(STREAMING - 2), sized(STREAMING), sized(STREAMING)]),
        ("streamed, three past the vectors", [sized(STREAMING + 2)] * 3),
    ]


def apart_group(cases):
    def run(test_conv, rng, report):
        for name, arrays in cases:
            run_apart(test_conv, name, arrays, rng, report)
        return len(cases)

    return run


# Overlaps: all three arrays in one region.


def overlap_layouts():
    """(description, input high, values offset and high, doubles offset and high), offsets in elements
    from the input's element 0: each output on the input, shifted either way by one, by all but one
    and by a whole length, and the outputs on each other, for lengths around the vector widths."""
    layouts = []
    for n in (1, 2, 7, 8, 9, 33, 1000):
        shifts = sorted({0, 1, -1, n - 1, 1 - n, n, -n, n + 1, -n - 1})
        for v in shifts:
            for d in shifts:
                layouts.append((f"n {n}, values at {v:+d}, doubles at {d:+d}", n - 1, v, n - 1, d, n - 1))
    # Lengths that differ, so that the shortest array sets the count.
    layouts += [
        ("input longer, values on it", 40, 0, 19, 25, 30),
        ("doubles shorter, on values shifted up", 40, 3, 30, 4, 9),
        ("input shorter, outputs around it", 5, -3, 20, 2, 20),
        ("all three at one address, doubles shorter", 30, 0, 30, 0, 12),
    ]
    return layouts


def run_overlap(test_conv, rng, report):
    layouts = overlap_layouts()
    for name, input_high, v_at, values_high, d_at, doubles_high in layouts:
        spans = [(0, input_high + 1), (v_at, values_high + 1), (d_at, doubles_high + 1)]
        low = min(at for at, _ in spans)
        high = max(at + length for at, length in spans)
        words = high - low
        region = Region(4 * words)
        for flush in ("below", "above"):
            report(f"{name}, flush {flush}")
            region.fill(rng.randbytes(region.size))
            first = region.begin if flush == "below" else region.end - 4 * words
            origin = first - 4 * low
            arrays = [
                (array_name, origin + 4 * at, 4 * length)
                for array_name, (at, length) in zip(("input", "values", "doubles"), spans)
            ]
            args = [origin, input_high, origin + 4 * v_at, values_high, origin + 4 * d_at, doubles_high]
            call_and_check(test_conv, [region], arrays, args)
    return len(layouts)


GROUPS = {
    "highest-indices": apart_group(highest_index_cases()),
    "null-addresses": apart_group(null_address_cases()),
    "short-arrays": apart_group(short_array_cases()),
    "overlaps": run_overlap,
}


def load(path):
    library = ctypes.CDLL(path)
    test_conv = library.test_conv
    test_conv.argtypes = [ctypes.c_void_p, ctypes.c_int32] * 3
    # Only the low byte of the result is defined.
    test_conv.restype = ctypes.c_uint8
    return test_conv


def run_group(path, group):
    """Runs one group here; prints each case's name before its call, so that the last line names the
    case a fault stopped."""
    check_model()
    test_conv = load(path)

    current = []

    def report(name):
        current[:] = [name]
        print(f"case: {name}", flush=True)

    try:
        count = GROUPS[group](test_conv, random.Random(group), report)
    except Mismatch as error:
        print(f"FAIL: {current[0]}: {error}", flush=True)
        return 1
    print(f"group {group}: {count} cases passed", flush=True)
    return 0


def run_all(path):
    failed = []
    for group in GROUPS:
        child = subprocess.run(
            [sys.executable, __file__, "--library", path, "--group", group],
            capture_output=True,
            text=True,
            timeout=600,
        )
        lines = child.stdout.splitlines()
        last = lines[-1] if lines else ""
        if child.returncode == 0 and last.startswith(f"group {group}:"):
            print(last)
            continue
        failed.append(group)
        if last.startswith("FAIL:"):
            print(f"group {group}: {last}")
        else:
            ending = f"signal {-child.returncode}" if child.returncode < 0 else f"status {child.returncode}"
            where = last.removeprefix("case: ") if last.startswith("case: ") else "before its first case"
            print(f"group {group}: crashed ({ending}) in case {where}:\n{child.stderr}")
    print(f"{len(GROUPS) - len(failed)} passed, {len(failed)} failed")
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter
    )
    parser.add_argument("--library", required=True, help="the built libtrelix shared object")
    parser.add_argument("--group", choices=GROUPS, help="run this group alone, in this process")
    args = parser.parse_args()
    sys.exit(run_group(args.library, args.group) if args.group else run_all(args.library))


if __name__ == "__main__":
    main()
