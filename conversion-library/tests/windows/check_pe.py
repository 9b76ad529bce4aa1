#!/usr/bin/env python3
"""Checks of built Windows files: export and import tables, import libraries
and version blocks. Each check prints what it found and exits non-zero with
the file and the fault when the file is not as expected.

With --expect-error TEXT the check must fail with TEXT in its message instead,
which shows that it does catch the fault."""

import argparse
import re
import struct
import subprocess
import sys

# The mingw run time DLLs that the static linking keeps out of every import table.
RUNTIME_DLLS = re.compile(r"^lib(gcc_s|stdc\+\+|winpthread)", re.IGNORECASE)


class Fault(Exception):
    pass


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def section(text, heading):
    """The lines after a heading of objdump -p, up to the next blank line."""
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if line.strip().startswith(heading):
            block = []
            for rest in lines[i + 1 :]:
                if not rest.strip():
                    break
                block.append(rest)
            return block
    return None


def exported_names(objdump, path):
    text = run(objdump, "-p", path)
    names = section(text, "[Ordinal/Name Pointer] Table")
    addresses = section(text, "Export Address Table -- Ordinal Base")
    if names is None or addresses is None:
        return [], 0
    return [line.split("]", 1)[1].strip() for line in names], len(addresses)


def imports_by_dll(objdump, path):
    """Maps each imported DLL to the names imported from it; an import by
    ordinal appears as '#<ordinal>'."""
    imports = {}
    current = None
    for line in run(objdump, "-p", path).splitlines():
        match = re.match(r"\s*DLL Name: (\S+)", line)
        if match:
            current = imports.setdefault(match.group(1), [])
            continue
        if current is None:
            continue
        entry = re.match(r"\s*[0-9a-f]+\s+(\d+)\s+(\S+)\s*$", line)
        if entry and entry.group(2) != "<none>":
            current.append(entry.group(2))
        elif re.match(r"\s*[0-9a-f]+\s+(\d+)\s+<none>", line):
            current.append("#" + line.split()[1])
        elif not line.strip():
            current = None
    return imports


def check_runtime_dlls(path, imports):
    runtime = sorted(dll for dll in imports if RUNTIME_DLLS.match(dll))
    if runtime:
        raise Fault(f"{path} depends on the compiler's run time DLLs {runtime}")


def check_exports(args):
    names, addresses = exported_names(args.objdump, args.file)
    if sorted(names) != sorted(args.names) or addresses != len(args.names):
        raise Fault(
            f"{args.file} exports {names} ({addresses} addresses), expected exactly {args.names}"
        )
    check_runtime_dlls(args.file, imports_by_dll(args.objdump, args.file))
    print(f"{args.file}: exports exactly {names}")


def check_imports(args):
    imports = imports_by_dll(args.objdump, args.file)
    found = {dll.lower(): names for dll, names in imports.items()}.get(args.dll.lower())
    if found is None:
        raise Fault(f"{args.file} imports nothing from {args.dll}; it imports from {sorted(imports)}")
    if args.name not in found:
        raise Fault(f"{args.file} does not import {args.name} by name from {args.dll}: {found}")
    check_runtime_dlls(args.file, imports)
    print(f"{args.file}: imports {args.name} by name from {args.dll}; all imports {sorted(imports)}")


def section_bytes(objdump, path, name):
    """The contents of every section of that name in an archive's members."""
    contents = []
    data = None
    for line in run(objdump, "-s", "-j", name, path).splitlines():
        if line.startswith("Contents of section "):
            data = bytearray()
            contents.append(data)
        elif data is not None and re.match(r"^ [0-9a-f]{4,} ", line):
            for word in line[1:].split("  ")[0].split()[1:]:
                data.extend(bytes.fromhex(word))
    return [bytes(c) for c in contents]


def check_import_library(args):
    symbols = run(args.nm, args.file).split()
    code = {s for i, s in enumerate(symbols[1:], 1) if symbols[i - 1] == "T"}
    pointers = {s for i, s in enumerate(symbols[1:], 1) if symbols[i - 1] == "I" and s.startswith("__imp_")}
    if code != {args.symbol} or pointers != {"__imp_" + args.symbol}:
        raise Fault(
            f"{args.file} defines {sorted(code)} and {sorted(pointers)}, expected {args.symbol} and its __imp_ pointer"
        )
    names = [c[2:].split(b"\0")[0].decode() for c in section_bytes(args.objdump, args.file, ".idata$6") if c]
    if names != [args.name]:
        raise Fault(f"{args.file} imports the names {names}, expected [{args.name!r}]")
    dlls = [c.rstrip(b"\0").decode() for c in section_bytes(args.objdump, args.file, ".idata$7") if c.strip(b"\0")]
    if dlls != [args.dll]:
        raise Fault(f"{args.file} names the DLLs {dlls}, expected [{args.dll!r}]")
    print(f"{args.file}: {args.symbol} imports {args.name!r} from {args.dll}")


class Image:
    """The parts of a PE file that a version check needs."""

    def __init__(self, path):
        self.path = path
        with open(path, "rb") as f:
            self.data = f.read()
        pe = self.u32(0x3C)
        if self.data[pe : pe + 4] != b"PE\0\0":
            raise Fault(f"{path} is not a PE file")
        coff = pe + 4
        sections = self.u16(coff + 2)
        optional_size = self.u16(coff + 16)
        optional = coff + 20
        directories = optional + {0x10B: 96, 0x20B: 112}[self.u16(optional)]
        self.resource_rva, self.resource_size = struct.unpack_from("<II", self.data, directories + 2 * 8)
        self.sections = []
        for i in range(sections):
            header = optional + optional_size + 40 * i
            size, address, raw_size, raw = struct.unpack_from("<IIII", self.data, header + 8)
            self.sections.append((address, max(size, raw_size), raw))

    def u16(self, offset):
        return struct.unpack_from("<H", self.data, offset)[0]

    def u32(self, offset):
        return struct.unpack_from("<I", self.data, offset)[0]

    def offset(self, rva):
        for address, size, raw in self.sections:
            if address <= rva < address + size:
                return raw + rva - address
        raise Fault(f"{self.path}: address {rva:#x} lies in no section")

    def resources(self, kind):
        """(name, language, data) of each resource of the given type."""
        if self.resource_size == 0:
            return []
        base = self.offset(self.resource_rva)

        def entries(directory):
            named, numbered = struct.unpack_from("<HH", self.data, base + directory + 12)
            for i in range(named + numbered):
                yield struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)

        found = []
        for type_id, types in entries(0):
            if type_id != kind or not types & 0x80000000:
                continue
            for name, names in entries(types & 0x7FFFFFFF):
                for language, leaf in entries(names & 0x7FFFFFFF):
                    rva, size = struct.unpack_from("<II", self.data, base + leaf)
                    start = self.offset(rva)
                    found.append((name, language, self.data[start : start + size]))
        return found


def version_node(block, at=0):
    """One node of a version block: key, value bytes and child nodes."""
    length, value_length, text = struct.unpack_from("<HHH", block, at)
    end = block.index(b"\0\0", at + 6)
    while (end - at - 6) % 2:
        end = block.index(b"\0\0", end + 1)
    key = block[at + 6 : end].decode("utf-16-le")
    value_at = (end + 2 + 3) & ~3
    # A text value ends its node; tools differ on whether its length counts bytes or characters.
    if text:
        value = block[value_at : at + length] if value_length else b""
    else:
        value = block[value_at : value_at + value_length]
    child = (value_at + len(value) + 3) & ~3
    children = []
    while child < at + length:
        node = version_node(block, child)
        children.append(node)
        child = (child + node[3] + 3) & ~3
    return key, value, children, length


def check_version(args):
    blocks = Image(args.file).resources(16)
    if not blocks:
        raise Fault(f"{args.file} has no version resource")
    languages = [language for _, language, _ in blocks]
    language, codepage = (int(x, 16) for x in args.translation)
    if language not in languages:
        raise Fault(f"{args.file}: version resource in languages {languages}, expected {language:#06x}")
    key, fixed, children, _ = version_node(blocks[languages.index(language)][2])
    if key != "VS_VERSION_INFO" or struct.unpack_from("<I", fixed)[0] != 0xFEEF04BD:
        raise Fault(f"{args.file}: the version resource has no fixed file information")
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", fixed, 8)
    numbers = lambda ms, ls: f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
    if numbers(file_ms, file_ls) != args.version or numbers(product_ms, product_ls) != args.version:
        raise Fault(
            f"{args.file}: file version {numbers(file_ms, file_ls)}, product version "
            f"{numbers(product_ms, product_ls)}, expected {args.version}"
        )
    tables = {
        table[0]: {s[0]: s[1].decode("utf-16-le").rstrip("\0") for s in table[2]}
        for node in children
        if node[0] == "StringFileInfo"
        for table in node[2]
    }
    wanted = f"{language:04X}{codepage:04X}"
    strings = tables.get(wanted)
    if strings is None:
        raise Fault(f"{args.file}: string tables {sorted(tables)}, expected {wanted}")
    for name in ("FileVersion", "ProductVersion"):
        if strings.get(name) != args.version:
            raise Fault(f"{args.file}: {name} reads {strings.get(name)!r}, expected {args.version!r}")
    if "MIT License" not in strings.get("LegalCopyright", ""):
        raise Fault(f"{args.file}: LegalCopyright reads {strings.get('LegalCopyright')!r}, naming no MIT License")
    translations = [
        struct.unpack_from("<HH", value, i)
        for node in children
        if node[0] == "VarFileInfo"
        for name, value, _, _ in node[2]
        if name == "Translation"
        for i in range(0, len(value) - 3, 4)
    ]
    if (language, codepage) not in translations:
        shown = [f"{l:04x}/{c:04x}" for l, c in translations]
        raise Fault(f"{args.file}: translations {shown}, expected {language:04x}/{codepage:04x}")
    print(f"{args.file}: version {args.version}, strings {wanted}, translation {language:04x}/{codepage:04x}")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--expect-error", metavar="TEXT")
    commands = parser.add_subparsers(dest="command", required=True)

    exports = commands.add_parser("exports", help="the file exports exactly these names")
    exports.add_argument("--objdump", required=True)
    exports.add_argument("file")
    exports.add_argument("names", nargs="+")
    exports.set_defaults(check=check_exports)

    imports = commands.add_parser("imports", help="the file imports a name from a DLL")
    imports.add_argument("--objdump", required=True)
    imports.add_argument("file")
    imports.add_argument("dll")
    imports.add_argument("name")
    imports.set_defaults(check=check_imports)

    library = commands.add_parser("import-library", help="the import library maps a symbol to a DLL's name")
    library.add_argument("--objdump", required=True)
    library.add_argument("--nm", required=True)
    library.add_argument("file")
    library.add_argument("symbol")
    library.add_argument("dll")
    library.add_argument("name")
    library.set_defaults(check=check_import_library)

    version = commands.add_parser("version", help="the file carries this version block")
    version.add_argument("file")
    version.add_argument("version")
    version.add_argument("translation", nargs=2, metavar=("LANGUAGE", "CODEPAGE"))
    version.set_defaults(check=check_version)

    args = parser.parse_args()
    try:
        args.check(args)
    except Fault as fault:
        if args.expect_error and args.expect_error in str(fault):
            print(f"caught as expected: {fault}")
            return 0
        print(f"check_pe: {fault}", file=sys.stderr)
        return 1
    if args.expect_error:
        print(f"check_pe: the check passed, but should have failed with {args.expect_error!r}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
