#!/usr/bin/env python3
"""Checks the hardening of built binaries: ELF files through readelf, PE files
by reading their headers. Prints every file with every missing property and
exits non-zero when anything is missing.

    check_hardening.py [--build-dir DIR] FILE...
    check_hardening.py [--build-dir DIR] --expect FILE PROBLEM...
"""

import argparse
import json
import os
import re
import struct
import subprocess
import sys


def readelf(*args):
    return subprocess.run(["readelf", "-W", *args], check=True, capture_output=True, text=True).stdout


def stack_protected(producer):
    """The last stack-protector option on a unit's command line is the one in force."""
    options = re.findall(r"-f(?:no-)?stack-protector(?:-\w+)?", producer)
    return bool(options) and options[-1] in ("-fstack-protector-strong", "-fstack-protector-all")


def compile_units(path):
    """(source file, producer) for each unit of ours, from the debug information."""
    info = readelf("--debug-dump=info", path)
    found = re.findall(r"DW_AT_producer\s*:.*?:\s*(GNU (?!AS).*)\n(?:.*\n)*?.*DW_AT_name\s*:.*:\s*(\S+)$", info, re.M)
    return [(name, producer) for producer, name in found]


def fortified(command):
    levels = re.findall(r"-(?:D_FORTIFY_SOURCE=(\d)|(U)_FORTIFY_SOURCE)", command)
    return bool(levels) and levels[-1][0] in ("2", "3")


def elf_problems(path, compile_commands):
    problems = []
    header = readelf("-h", path)
    segments = readelf("-l", path)
    dynamic = readelf("-d", path)
    symbols = readelf("--dyn-syms", path)

    if "EXEC (" in header:
        problems.append("not position-independent (ELF type EXEC)")
    elif "INTERP" in segments and not re.search(r"\(FLAGS_1\).*PIE", dynamic):
        problems.append("executable without the PIE flag")
    if "GNU_RELRO" not in segments:
        problems.append("no RELRO segment")
    if not re.search(r"\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW", dynamic):
        problems.append("not bound at load (no BIND_NOW): RELRO is only partial")
    stack = re.search(r"GNU_STACK\s+\S+\s+\S+\s+\S+\s+\S+\s+\S+\s+(\S+)", segments)
    if not stack:
        problems.append("no GNU_STACK segment: the stack may be executable")
    elif "E" in stack.group(1):
        problems.append("executable stack")
    if "TEXTREL" in dynamic:
        problems.append("text relocations")
    if "(RPATH)" in dynamic:
        problems.append("DT_RPATH present (only RUNPATH is wanted)")
    for paths in re.findall(r"\(RUNPATH\)\s+Library runpath: \[(.*)\]", dynamic):
        for entry in paths.split(":"):
            if not entry.startswith("$ORIGIN"):
                problems.append(f"RUNPATH entry outside $ORIGIN: {entry}")

    units = compile_units(path)
    if not units:
        problems.append("no debug information to tell how it was compiled")
    elif not all(stack_protected(producer) for _, producer in units):
        problems.append("a unit compiled without the stack protector")
    # Fortified calls show in the imports; a binary whose only copies come
    # from inlined builtins has none, and then the build's own record of each
    # unit's command line is asked.
    if not re.search(r"\b__(?!stack_chk_fail)\w+_chk@", symbols):
        unfortified = [name for name, _ in units if not fortified(compile_commands.get(name, ""))]
        if not compile_commands or unfortified:
            problems.append("_FORTIFY_SOURCE not in effect: no fortified calls"
                            + (f"; units without it: {', '.join(unfortified)}" if unfortified else ""))
    return problems


IMAGE_FILE_RELOCS_STRIPPED = 0x0001
DLL_HIGH_ENTROPY_VA = 0x0020
DLL_DYNAMIC_BASE = 0x0040
DLL_NX_COMPAT = 0x0100
SCN_MEM_EXECUTE = 0x20000000
SCN_MEM_WRITE = 0x80000000


def pe_problems(path):
    problems = []
    with open(path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        return ["not a PE file"]
    _machine, sections, _, _, _, optional_size, characteristics = struct.unpack_from("<HHIIIHH", data, pe + 4)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    is_64 = magic == 0x20B
    dll_characteristics = struct.unpack_from("<H", data, optional + 70)[0]
    directories = optional + (112 if is_64 else 96)
    reloc_rva, reloc_size = struct.unpack_from("<II", data, directories + 5 * 8)

    if not dll_characteristics & DLL_DYNAMIC_BASE:
        problems.append("no dynamic base (ASLR)")
    if characteristics & IMAGE_FILE_RELOCS_STRIPPED or reloc_rva == 0 or reloc_size == 0:
        problems.append("relocations stripped: ASLR cannot move the image")
    if not dll_characteristics & DLL_NX_COMPAT:
        problems.append("not NX compatible")
    if is_64 and not dll_characteristics & DLL_HIGH_ENTROPY_VA:
        problems.append("no high-entropy addresses")
    table = optional + optional_size
    for i in range(sections):
        entry = table + 40 * i
        name = data[entry:entry + 8].rstrip(b"\0").decode("ascii", "replace")
        flags = struct.unpack_from("<I", data, entry + 36)[0]
        if flags & SCN_MEM_EXECUTE and flags & SCN_MEM_WRITE:
            problems.append(f"section {name} is both writable and executable")
    return problems


def problems_of(path, compile_commands):
    with open(path, "rb") as f:
        magic = f.read(4)
    return elf_problems(path, compile_commands) if magic == b"\x7fELF" else pe_problems(path)


def expect(path, wanted, compile_commands):
    """Proves the checks can fail: every wanted problem must be found in path."""
    found = problems_of(path, compile_commands)
    missed = [w for w in wanted if not any(w in p for p in found)]
    for w in missed:
        print(f"{path}: expected the problem '{w}', found only {found}")
    return 1 if missed else 0


def load_compile_commands(build_dir):
    try:
        with open(os.path.join(build_dir, "compile_commands.json")) as f:
            entries = json.load(f)
    except FileNotFoundError:
        return {}
    return {e["file"]: e.get("command", " ".join(e.get("arguments", []))) for e in entries}


def main(paths, compile_commands):
    failed = False
    for path in paths:
        problems = problems_of(path, compile_commands)
        for problem in problems:
            print(f"{path}: {problem}")
        if problems:
            failed = True
        else:
            print(f"{path}: hardened")
    return 1 if failed else 0


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", help="the build tree, whose compile_commands.json records each unit's flags")
    parser.add_argument("--expect", action="store_true", help="pass when the first file has every problem named after it")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    commands = load_compile_commands(args.build_dir) if args.build_dir else {}
    if args.expect:
        sys.exit(expect(args.files[0], args.files[1:], commands))
    sys.exit(main(args.files, commands))
