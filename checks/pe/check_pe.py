#!/usr/bin/env python3
"""Checks of built Windows files: export and import tables, import libraries
in the GNU and the MSVC format, version blocks, main icons, and what a DLL
carries of the compiler's run time. Each check prints what it found and exits non-zero with
the file and the fault when the file is not as expected.

With --expect-error TEXT the check must fail with TEXT in its message instead,
which shows that it does catch the fault."""

import argparse
import re
import subprocess
import sys

import pefile

# The mingw run time DLLs that the static linking keeps out of every import table.
RUNTIME_DLLS = re.compile(r"^lib(gcc_s|stdc\+\+|winpthread)", re.IGNORECASE)


class Fault(Exception):
    pass


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def image(path):
    try:
        return pefile.PE(path)
    except pefile.PEFormatError as error:
        raise Fault(f"{path} is not a PE file: {error}") from error


def exported_names(pe):
    """The exported names and the number of exported addresses. A slot of the
    address table that holds 0 is an unused ordinal, not an export: LLD leaves
    one for ordinal 0, below the first that it assigns."""
    if not hasattr(pe, "DIRECTORY_ENTRY_EXPORT"):
        return [], 0
    exports = pe.DIRECTORY_ENTRY_EXPORT
    names = [symbol.name.decode() for symbol in exports.symbols if symbol.name is not None]
    table = exports.struct.AddressOfFunctions
    addresses = sum(1 for i in range(exports.struct.NumberOfFunctions) if pe.get_dword_at_rva(table + 4 * i))
    return names, addresses


def imports_by_dll(pe):
    """Maps each imported DLL to the names imported from it; an import by
    ordinal appears as '#<ordinal>'."""
    return {
        entry.dll.decode(): [
            imported.name.decode() if imported.name is not None else f"#{imported.ordinal}"
            for imported in entry.imports
        ]
        for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])
    }


def check_runtime_dlls(path, imports):
    runtime = sorted(dll for dll in imports if RUNTIME_DLLS.match(dll))
    if runtime:
        raise Fault(f"{path} depends on the compiler's run time DLLs {runtime}")


def check_exports(args):
    pe = image(args.file)
    names, addresses = exported_names(pe)
    if sorted(names) != sorted(args.names) or addresses != len(args.names):
        raise Fault(
            f"{args.file} exports {names} ({addresses} addresses), expected exactly {args.names}"
        )
    check_runtime_dlls(args.file, imports_by_dll(pe))
    print(f"{args.file}: exports exactly {names}")


def check_imports(args):
    imports = imports_by_dll(image(args.file))
    found = {dll.lower(): names for dll, names in imports.items()}.get(args.dll.lower())
    if found is None:
        raise Fault(f"{args.file} imports nothing from {args.dll}; it imports from {sorted(imports)}")
    if args.name not in found:
        raise Fault(f"{args.file} does not import {args.name} by name from {args.dll}: {found}")
    check_runtime_dlls(args.file, imports)
    print(f"{args.file}: imports {args.name} by name from {args.dll}; all imports {sorted(imports)}")


# What the C++ run time brings into a file that links its pieces statically:
# the unwinder and personality routine of exceptions, type information and the
# standard library's own classes.
CXX_RUNTIME = re.compile(r"__gxx_personality|_Unwind_|__cxa_|__cxxabiv1|_ZT[ISV]|_ZNSt|_ZNKSt|_ZSt")


def check_lean(args):
    imports = sorted(imports_by_dll(image(args.file)))
    allowed = {dll.lower() for dll in args.dlls}
    faults = []
    extra = [dll for dll in imports if dll.lower() not in allowed]
    if extra:
        faults.append(f"imports from {extra} beyond {args.dlls}")
    symbols = run(args.nm, args.file).splitlines()
    if not symbols:
        raise Fault(f"{args.file} has no symbol table to tell what it links")
    cxx = sorted({line.split()[-1] for line in symbols if CXX_RUNTIME.search(line)})
    if cxx:
        faults.append(f"carries {len(cxx)} symbols of the C++ run time, such as {cxx[:5]}")
    if faults:
        raise Fault(f"{args.file} " + "; ".join(faults))
    print(f"{args.file}: imports only from {imports}, carries nothing of the C++ run time")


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


def imported_name(symbol, name_type):
    """The name that an MSVC short import member makes the loader look up for
    its symbol, after the member's name type."""
    if name_type == "name":
        return symbol
    bare = symbol.lstrip("?@_") if name_type in ("noprefix", "undecorate") else None
    if name_type == "undecorate":
        bare = bare.split("@")[0]
    if bare is None:
        raise Fault(f"unknown name type {name_type!r} for {symbol}")
    return bare


def check_msvc_import_library(args):
    members = []
    for block in run(args.readobj, args.file).split("\nFile: ")[1:]:
        fields = [line.split(": ", 1) for line in block.splitlines()[1:] if ": " in line]
        if ["Format", "COFF-import-file"] in fields:
            members.append((block.splitlines()[0], dict(fields), [v for k, v in fields if k == "Symbol"]))
    if len(members) != 1:
        raise Fault(f"{args.file} holds {len(members)} MSVC import members, expected one")
    dll, fields, symbols = members[0]
    if dll != args.dll or sorted(symbols) != sorted([args.symbol, "__imp_" + args.symbol]):
        raise Fault(f"{args.file} maps {symbols} to {dll}, expected {args.symbol} and its __imp_ pointer to {args.dll}")
    name = imported_name(args.symbol, fields.get("Name type", ""))
    if name != args.name:
        raise Fault(f"{args.file} makes {args.symbol} import {name!r}, expected {args.name!r}")
    print(f"{args.file}: {args.symbol} imports {name!r} from {dll}")


RT_VERSION = pefile.RESOURCE_TYPE["RT_VERSION"]


def version_languages(pe):
    """The language of each version resource, in the order pefile reads them."""
    resources = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    for kind in resources.entries if resources is not None else []:
        if kind.id == RT_VERSION:
            return [language.id for name in kind.directory.entries for language in name.directory.entries]
    return []


def check_version(args):
    pe = image(args.file)
    languages = version_languages(pe)
    if not languages or not getattr(pe, "VS_FIXEDFILEINFO", None):
        raise Fault(f"{args.file} has no version resource")
    language, codepage = (int(x, 16) for x in args.translation)
    if language not in languages:
        raise Fault(f"{args.file}: version resource in languages {languages}, expected {language:#06x}")
    index = languages.index(language)
    fixed = pe.VS_FIXEDFILEINFO[index]
    if fixed.Signature != 0xFEEF04BD:
        raise Fault(f"{args.file}: the version resource has no fixed file information")

    def numbers(ms, ls):
        return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"

    file_version = numbers(fixed.FileVersionMS, fixed.FileVersionLS)
    product_version = numbers(fixed.ProductVersionMS, fixed.ProductVersionLS)
    if file_version != args.version or product_version != args.version:
        raise Fault(
            f"{args.file}: file version {file_version}, product version {product_version}, expected {args.version}"
        )
    info = pe.FileInfo[index] if index < len(pe.FileInfo) else []
    tables = {
        table.LangID.decode(): {key.decode(): value.decode() for key, value in table.entries.items()}
        for node in info
        if node.Key == b"StringFileInfo"
        for table in node.StringTable
    }
    wanted = f"{language:04X}{codepage:04X}"
    strings = tables.get(wanted) or tables.get(wanted.lower())
    if strings is None:
        raise Fault(f"{args.file}: string tables {sorted(tables)}, expected {wanted}")
    for name in ("FileVersion", "ProductVersion"):
        if strings.get(name) != args.version:
            raise Fault(f"{args.file}: {name} reads {strings.get(name)!r}, expected {args.version!r}")
    if "MIT License" not in strings.get("LegalCopyright", ""):
        raise Fault(f"{args.file}: LegalCopyright reads {strings.get('LegalCopyright')!r}, naming no MIT License")
    # pefile gives each translation as "0x<language> 0x<code page>".
    translations = [
        tuple(int(word, 16) for word in pair.split())
        for node in info
        if node.Key == b"VarFileInfo"
        for var in node.Var
        for key, value in var.entry.items()
        if key == b"Translation"
        for pair in value.split(",")
    ]
    if (language, codepage) not in translations:
        shown = [f"{l:04x}/{c:04x}" for l, c in translations]
        raise Fault(f"{args.file}: translations {shown}, expected {language:04x}/{codepage:04x}")
    print(f"{args.file}: version {args.version}, strings {wanted}, translation {language:04x}/{codepage:04x}")


RT_ICON = pefile.RESOURCE_TYPE["RT_ICON"]
RT_GROUP_ICON = pefile.RESOURCE_TYPE["RT_GROUP_ICON"]
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def resource_data(pe, kind):
    """Maps each resource of a kind, by name or number, to the bytes of its first language."""
    resources = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    found = {}
    for entry in resources.entries if resources is not None else []:
        if entry.id == kind:
            for named in entry.directory.entries:
                language = named.directory.entries[0].data.struct
                key = str(named.name) if named.name is not None else named.id
                found[key] = pe.get_data(language.OffsetToData, language.Size)
    return found


def check_icon(args):
    """The first icon group, which Explorer shows for the file, holds each
    size once; the images of the --png sizes are PNG, the others bitmaps."""
    pe = image(args.file)
    groups = resource_data(pe, RT_GROUP_ICON)
    if not groups:
        raise Fault(f"{args.file} has no icon group")
    icons = resource_data(pe, RT_ICON)
    # The group's header (reserved, type 1, count), then 14 bytes for each
    # image: width and height (0 for 256), colours, reserved, planes, bits,
    # size and the number of its RT_ICON resource.
    group = next(iter(groups.values()))
    count = int.from_bytes(group[4:6], "little")
    images = {}
    for i in range(count):
        entry = group[6 + 14 * i : 20 + 14 * i]
        width, height = entry[0] or 256, entry[1] or 256
        if width != height:
            raise Fault(f"{args.file}: the main icon holds a {width} x {height} image")
        data = icons.get(int.from_bytes(entry[12:14], "little"), b"")
        if width in images:
            raise Fault(f"{args.file}: the main icon holds {width} x {width} twice")
        images[width] = "PNG" if data.startswith(PNG_SIGNATURE) else "bitmap"
    wanted = {size: "PNG" if size in args.png else "bitmap" for size in args.sizes + args.png}
    if images != wanted:
        raise Fault(f"{args.file}: the main icon holds {sorted(images.items())}, expected {sorted(wanted.items())}")
    print(f"{args.file}: the main icon holds {', '.join(f'{s} ({k})' for s, k in sorted(images.items()))}")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--expect-error", metavar="TEXT")
    commands = parser.add_subparsers(dest="command", required=True)

    exports = commands.add_parser("exports", help="the file exports exactly these names")
    exports.add_argument("file")
    exports.add_argument("names", nargs="+")
    exports.set_defaults(check=check_exports)

    imports = commands.add_parser("imports", help="the file imports a name from a DLL")
    imports.add_argument("file")
    imports.add_argument("dll")
    imports.add_argument("name")
    imports.set_defaults(check=check_imports)

    lean = commands.add_parser("lean", help="the file imports from these DLLs alone and links no C++ run time")
    lean.add_argument("--nm", required=True)
    lean.add_argument("file")
    lean.add_argument("dlls", nargs="+")
    lean.set_defaults(check=check_lean)

    library = commands.add_parser("import-library", help="the import library maps a symbol to a DLL's name")
    library.add_argument("--objdump", required=True)
    library.add_argument("--nm", required=True)
    library.add_argument("file")
    library.add_argument("symbol")
    library.add_argument("dll")
    library.add_argument("name")
    library.set_defaults(check=check_import_library)

    msvc = commands.add_parser("msvc-import-library", help="the MSVC-format import library maps a symbol to a DLL's name")
    msvc.add_argument("--readobj", required=True)
    msvc.add_argument("file")
    msvc.add_argument("symbol")
    msvc.add_argument("dll")
    msvc.add_argument("name")
    msvc.set_defaults(check=check_msvc_import_library)

    version = commands.add_parser("version", help="the file carries this version block")
    version.add_argument("file")
    version.add_argument("version")
    version.add_argument("translation", nargs=2, metavar=("LANGUAGE", "CODEPAGE"))
    version.set_defaults(check=check_version)

    icon = commands.add_parser("icon", help="the main icon holds exactly these sizes")
    icon.add_argument("--png", type=int, action="append", default=[], help="a size stored as PNG")
    icon.add_argument("file")
    icon.add_argument("sizes", type=int, nargs="+", help="a size stored as a bitmap")
    icon.set_defaults(check=check_icon)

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
