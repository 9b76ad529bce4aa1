#!/usr/bin/env python3
"""Builds the project's packages with cpack and checks what is in them: every
expected file in its package, for ZIP archives the texts that must have
Windows line ends, and for Debian packages, the dependencies that must be there
and lintian's verdict, which must be empty."""

import argparse
import glob
import os
import subprocess
import sys
import zipfile


def built(folder):
    return sorted(glob.glob(os.path.join(folder, "*.zip")) + glob.glob(os.path.join(folder, "*.deb")))


def field(package, name):
    return subprocess.run(
        ["dpkg-deb", "--field", package, name], check=True, capture_output=True, text=True
    ).stdout.strip()


def name_and_members(package):
    if package.endswith(".zip"):
        with zipfile.ZipFile(package) as archive:
            names = archive.namelist()
        # The archive holds one folder named after the package, then its version and system.
        name = os.path.basename(package).split("-", 1)[0]
        return name, {entry.split("/", 1)[1] for entry in names if "/" in entry and not entry.endswith("/")}
    listing = subprocess.run(["dpkg-deb", "--contents", package], check=True, capture_output=True, text=True)
    # Mode, owner, size, date, time, then the path, and for a link " -> " and its target.
    paths = [line.split(None, 5)[5].split(" -> ")[0] for line in listing.stdout.splitlines() if line[0] != "d"]
    return field(package, "Package"), {path.removeprefix("./") for path in paths}


def bare_line_feeds(package, path):
    """How many lines of a ZIP member end in a line feed without a carriage return before it."""
    with zipfile.ZipFile(package) as archive:
        member = next(name for name in archive.namelist() if name.split("/", 1)[-1] == path)
        text = archive.read(member)
    return text.count(b"\n") - text.count(b"\r\n")


def pairs(values, what):
    table = {}
    for value in values:
        name, sep, item = value.partition("=")
        if not sep:
            sys.exit(f"check_package: {what} {value!r} is not NAME=VALUE")
        table.setdefault(name, []).append(item)
    return table


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--config", required=True)
    parser.add_argument("--output", required=True, help="folder for the packages")
    parser.add_argument("--lintian", help="lintian, to run over each Debian package")
    parser.add_argument(
        "--depends",
        action="append",
        default=[],
        metavar="PACKAGE=DEPENDENCY",
        help="a dependency the package's Depends must list; {version} is the package's own version",
    )
    parser.add_argument(
        "--crlf",
        action="append",
        default=[],
        metavar="PACKAGE=PATH",
        help="a text in a ZIP archive whose every line must end in CR LF",
    )
    parser.add_argument("expected", nargs="+", metavar="PACKAGE=PATH", help="a path that the package must hold")
    args = parser.parse_args()
    expected = pairs(args.expected, "expected path")
    depends = pairs(args.depends, "dependency")
    crlf = pairs(args.crlf, "text with Windows line ends")

    for old in built(args.output):
        os.remove(old)
    subprocess.run([args.cpack, "--config", args.config, "-B", args.output], check=True)

    faults = []
    found = {}
    for package in built(args.output):
        name, held = name_and_members(package)
        found[name] = package
        print(f"{package}: holds {sorted(held)}")
        missing = sorted(set(expected.get(name, [])) - held)
        if missing:
            faults.append(f"{package} lacks {missing}")
        for path in crlf.get(name, []):
            if path not in held:
                faults.append(f"{package} lacks the text {path}")
            elif bare := bare_line_feeds(package, path):
                faults.append(f"{package}: {bare} lines of {path} end in a bare line feed")
        if not package.endswith(".deb"):
            continue
        listed = [entry.strip() for entry in field(package, "Depends").split(",")]
        print(f"{package}: depends on {listed}")
        version = field(package, "Version")
        for dependency in depends.get(name, []):
            want = dependency.format(version=version)
            if not any(entry == want or entry.startswith(want + " ") for entry in listed):
                faults.append(f"{package} does not depend on {want!r}")
        if args.lintian:
            verdict = subprocess.run([args.lintian, package], capture_output=True, text=True)
            print(f"{package}: lintian exits {verdict.returncode}, says {verdict.stdout!r}")
            if verdict.returncode != 0 or verdict.stdout:
                faults.append(f"lintian on {package}:\n{verdict.stdout}{verdict.stderr}")
    if set(found) != set(expected):
        faults.append(f"built the packages {sorted(found)}, expected {sorted(expected)}")

    for fault in faults:
        print(f"check_package: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
