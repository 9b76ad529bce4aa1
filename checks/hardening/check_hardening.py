#!/usr/bin/env python3
"""Checks the hardening of built binaries: ELF files through pyelftools, PE
files through pefile. Prints every file with every missing property and
exits non-zero when anything is missing.

    check_hardening.py [--build-dir DIR] FILE...
    check_hardening.py [--build-dir DIR] --expect FILE PROBLEM...
"""

import argparse
import json
import os
import re
import sys

import pefile
from elftools.elf.constants import P_FLAGS
from elftools.elf.dynamic import DynamicSection
from elftools.elf.elffile import ELFFile

DF_TEXTREL = 0x4
DF_BIND_NOW = 0x8
DF_1_NOW = 0x1
DF_1_PIE = 0x08000000


def stack_protected(producer):
    """The last stack-protector option on a unit's command line is the one in force."""
    options = re.findall(r"-f(?:no-)?stack-protector(?:-\w+)?", producer)
    return bool(options) and options[-1] in ("-fstack-protector-strong", "-fstack-protector-all")


def compile_units(elf):
    """(source file, producer) for each unit of ours, compiled by GCC, from the debug information; the
    assembler's units say nothing of the compiler's options."""
    if not elf.has_dwarf_info():
        return []
    units = []
    for unit in elf.get_dwarf_info().iter_CUs():
        attributes = unit.get_top_DIE().attributes
        if "DW_AT_producer" not in attributes or "DW_AT_name" not in attributes:
            continue
        producer = attributes["DW_AT_producer"].value.decode(errors="replace")
        if producer.startswith("GNU ") and not producer.startswith("GNU AS"):
            units.append((attributes["DW_AT_name"].value.decode(errors="replace"), producer))
    return units


def fortified(command):
    levels = re.findall(r"-(?:D_FORTIFY_SOURCE=(\d)|(U)_FORTIFY_SOURCE)", command)
    return bool(levels) and levels[-1][0] in ("2", "3")


def dynamic_entries(elf):
    """The dynamic section's entries as (tag, entry) pairs."""
    return [(tag.entry.d_tag, tag) for section in elf.iter_sections() if isinstance(section, DynamicSection)
            for tag in section.iter_tags()]


def imports_fortified_calls(elf):
    """Fortified calls show as undefined dynamic symbols such as __memcpy_chk."""
    symbols = elf.get_section_by_name(".dynsym")
    return symbols is not None and any(
        symbol["st_shndx"] == "SHN_UNDEF" and re.fullmatch(r"__(?!stack_chk_fail)\w+_chk", symbol.name)
        for symbol in symbols.iter_symbols())


def elf_problems(path, compile_commands):
    problems = []
    with open(path, "rb") as f:
        elf = ELFFile(f)
        segments = {segment["p_type"]: segment for segment in elf.iter_segments()}
        dynamic = dynamic_entries(elf)
        flags = sum(entry["d_val"] for tag, entry in dynamic if tag == "DT_FLAGS")
        flags_1 = sum(entry["d_val"] for tag, entry in dynamic if tag == "DT_FLAGS_1")

        if elf.header["e_type"] == "ET_EXEC":
            problems.append("not position-independent (ELF type EXEC)")
        elif "PT_INTERP" in segments and not flags_1 & DF_1_PIE:
            problems.append("executable without the PIE flag")
        if "PT_GNU_RELRO" not in segments:
            problems.append("no RELRO segment")
        if not flags & DF_BIND_NOW and not flags_1 & DF_1_NOW:
            problems.append("not bound at load (no BIND_NOW): RELRO is only partial")
        stack = segments.get("PT_GNU_STACK")
        if stack is None:
            problems.append("no GNU_STACK segment: the stack may be executable")
        elif stack["p_flags"] & P_FLAGS.PF_X:
            problems.append("executable stack")
        if flags & DF_TEXTREL or any(tag == "DT_TEXTREL" for tag, _ in dynamic):
            problems.append("text relocations")
        if any(tag == "DT_RPATH" for tag, _ in dynamic):
            problems.append("DT_RPATH present (only RUNPATH is wanted)")
        for entry in (entry for tag, entry in dynamic if tag == "DT_RUNPATH"):
            for directory in entry.runpath.split(":"):
                if not directory.startswith("$ORIGIN"):
                    problems.append(f"RUNPATH entry outside $ORIGIN: {directory}")

        units = compile_units(elf)
        if not units:
            problems.append("no debug information to tell how it was compiled")
        elif not all(stack_protected(producer) for _, producer in units):
            problems.append("a unit compiled without the stack protector")
        # A binary whose only copies come from inlined builtins has no fortified
        # calls, and then the build's own record of each unit's command line is asked.
        if not imports_fortified_calls(elf):
            unfortified = [name for name, _ in units if not fortified(compile_commands.get(name, ""))]
            if not compile_commands or unfortified:
                problems.append("_FORTIFY_SOURCE not in effect: no fortified calls"
                                + (f"; units without it: {', '.join(unfortified)}" if unfortified else ""))
    return problems


def pe_problems(path):
    try:
        pe = pefile.PE(path, fast_load=True)
    except pefile.PEFormatError:
        return ["not a PE file"]
    problems = []
    optional = pe.OPTIONAL_HEADER
    is_64 = optional.Magic == pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS
    relocations = optional.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_BASERELOC"]]

    if not optional.IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE:
        problems.append("no dynamic base (ASLR)")
    if pe.FILE_HEADER.IMAGE_FILE_RELOCS_STRIPPED or relocations.VirtualAddress == 0 or relocations.Size == 0:
        problems.append("relocations stripped: ASLR cannot move the image")
    if not optional.IMAGE_DLLCHARACTERISTICS_NX_COMPAT:
        problems.append("not NX compatible")
    if is_64 and not optional.IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA:
        problems.append("no high-entropy addresses")
    for section in pe.sections:
        if section.IMAGE_SCN_MEM_EXECUTE and section.IMAGE_SCN_MEM_WRITE:
            name = section.Name.rstrip(b"\0").decode("ascii", "replace")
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
