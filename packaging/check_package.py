#!/usr/bin/env python3
"""Builds the project's package with cpack and checks what is in it: every
expected file at its place, and for a Debian package, dependencies worked out
from the binaries it holds."""

import argparse
import glob
import os
import subprocess
import sys
import zipfile


def members(package):
    if package.endswith(".zip"):
        with zipfile.ZipFile(package) as archive:
            names = archive.namelist()
        # The archive holds one folder named after the package.
        return {name.split("/", 1)[1] for name in names if "/" in name and not name.endswith("/")}
    listing = subprocess.run(["dpkg-deb", "--contents", package], check=True, capture_output=True, text=True)
    # Mode, owner, size, date, time, then the path, and for a link " -> " and its target.
    paths = [line.split(None, 5)[5].split(" -> ")[0] for line in listing.stdout.splitlines() if line[0] != "d"]
    return {path.removeprefix("./") for path in paths}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--config", required=True)
    parser.add_argument("--output", required=True, help="folder for the package")
    parser.add_argument("expected", nargs="+", help="paths that the package must hold")
    args = parser.parse_args()

    for old in glob.glob(os.path.join(args.output, "*.zip")) + glob.glob(os.path.join(args.output, "*.deb")):
        os.remove(old)
    subprocess.run([args.cpack, "--config", args.config, "-B", args.output], check=True)
    packages = glob.glob(os.path.join(args.output, "*.zip")) + glob.glob(os.path.join(args.output, "*.deb"))
    if len(packages) != 1:
        print(f"check_package: expected one package in {args.output}, found {packages}", file=sys.stderr)
        return 1
    package = packages[0]

    held = members(package)
    missing = sorted(set(args.expected) - held)
    if missing:
        print(f"check_package: {package} lacks {missing}; it holds {sorted(held)}", file=sys.stderr)
        return 1
    if package.endswith(".deb"):
        depends = subprocess.run(
            ["dpkg-deb", "--field", package, "Depends"], check=True, capture_output=True, text=True
        ).stdout.strip()
        if "libc6" not in depends:
            print(f"check_package: {package} depends on {depends!r}, not on the C library", file=sys.stderr)
            return 1
        print(f"{package}: depends on {depends}")
    print(f"{package}: holds {sorted(held)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
