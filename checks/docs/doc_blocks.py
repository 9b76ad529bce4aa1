#!/usr/bin/env python3
"""Runs the fenced blocks of README.md, CONTRIBUTING.md and docs/*.md as a reader would, unchanged.

A block's info string says what it is and where it runs:

    ```sh                       run by sh -e from the top of the tree
    ```c file=NAME              written to NAME there (also cpp, cmake, python);
                                a later shell block must use NAME
    ```sh build=PRESET          runs in PRESET's build instead of default's
    ```sh not-run-here: WHY     shown, not run; WHY says what runs it instead
    ```bat windows-only: WHY    needs Windows itself
    ```text                     output shown to the reader

`run` runs one build's blocks in document order, README.md first, in a scratch
copy of the tree (WORK), a git repository as a clone is, whose build/PRESET
shows the real build's files but keeps what the blocks write; it lists every
block it did not run and why; the blocks must leave the copy as they found it,
but for the files they name and what a user expects beside them. `list` only
lists. Both first check every block of every document, so that a block that no
build of BUILDS runs, or a file no block uses, fails in any build.

`run --installed PREFIX` runs them as a reader with the Debian packages
installed, whom the documents tell to leave out the lines that name the
install: the build's shell blocks that name PREFIX, without those lines.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
from dataclasses import dataclass, replace
from pathlib import Path

FILE_KINDS = {"c", "cpp", "cmake", "python"}
MARKS = ("not-run-here", "windows-only")
DEFAULT_BUILD = "default"
# Entries of the real build tree that the blocks' copy of it gets fresh: the
# packages a block makes, and ctest's own records, which the ctest running
# this test is writing.
FRESH_IN_BUILD = {"packages", "Testing"}


class DocError(Exception):
    pass


@dataclass
class Block:
    document: str
    line: int
    kind: str
    text: str
    file: str | None = None
    build: str = DEFAULT_BUILD
    mark: str | None = None
    why: str = ""

    def where(self):
        return f"{self.document}:{self.line}"


FENCE = re.compile(r"^( *)(`{3,}|~{3,})(.*)$")


def parse_info(info, document, line):
    """The kind and attributes of one info string."""
    mark_at = [info.find(mark) for mark in MARKS if mark in info]
    head, mark, why = info, None, ""
    if mark_at:
        start = min(mark_at)
        head, tail = info[:start], info[start:]
        mark, _, why = tail.partition(":")
        mark, why = mark.strip(), why.strip()
        if mark not in MARKS:
            raise DocError(f"{document}:{line}: '{mark}' is not one of {', '.join(MARKS)}")
    words = head.split()
    if not words:
        raise DocError(f"{document}:{line}: the block has no kind (sh, c, cpp, cmake, python, bat or text)")
    block = Block(document, line, words[0], "", mark=mark, why=why)
    for word in words[1:]:
        key, equals, value = word.partition("=")
        if equals and key == "file" and value:
            block.file = value
        elif equals and key == "build" and value:
            block.build = value
        else:
            raise DocError(f"{document}:{line}: unknown attribute '{word}'")
    return block


def blocks_of(path, document):
    blocks = []
    lines = path.read_text(encoding="utf-8").split("\n")
    index = 0
    while index < len(lines):
        opened = FENCE.match(lines[index])
        index += 1
        if not opened:
            continue
        indent, fence, info = opened.groups()
        block = parse_info(info.strip(), document, index)
        body = []
        while index < len(lines):
            closing = FENCE.match(lines[index])
            if closing and closing.group(2).startswith(fence) and not closing.group(3).strip():
                break
            body.append(lines[index][len(indent) :] if lines[index].startswith(indent) else lines[index])
            index += 1
        else:
            raise DocError(f"{block.where()}: the block is not closed")
        index += 1
        block.text = "\n".join(body) + "\n"
        blocks.append(block)
    return blocks


def documents(source):
    paths = [source / "README.md", source / "CONTRIBUTING.md"] + sorted((source / "docs").glob("*.md"))
    return [(path, path.relative_to(source).as_posix()) for path in paths]


def check(source, builds):
    """Every block of every document, checked against the rules above."""
    blocks = [block for path, document in documents(source) for block in blocks_of(path, document)]
    for block in blocks:
        where = block.where()
        if block.kind not in FILE_KINDS | {"sh", "bat", "text"}:
            raise DocError(f"{where}: unknown kind '{block.kind}'")
        if block.kind == "bat" and block.mark != "windows-only":
            raise DocError(f"{where}: a bat block runs on Windows alone; mark it windows-only")
        if block.mark and not block.why:
            raise DocError(f"{where}: {block.mark} says why after a colon")
        if builds and block.build not in builds:
            raise DocError(f"{where}: build={block.build} is none of the builds that run blocks: {' '.join(builds)}")
        if block.kind in FILE_KINDS and not block.mark and not block.file:
            raise DocError(f"{where}: a {block.kind} block runs only through a file=NAME that a shell block uses")
    # A file counts as used when a later shell block names it or a folder it lies in.
    for index, block in enumerate(blocks):
        if block.file and not block.mark:
            names = [block.file] + [parent.as_posix() for parent in Path(block.file).parents if parent.name]
            users = [
                later
                for later in blocks[index + 1 :]
                if later.kind == "sh"
                and not later.mark
                and later.build == block.build
                and any(name in later.text for name in names)
            ]
            if not users:
                raise DocError(f"{block.where()}: no later shell block of build {block.build} uses {block.file}")
    return blocks


def disposition(block, build):
    if block.kind == "text":
        return None
    if block.mark:
        return f"{block.mark.replace('-', ' ')}: {block.why}"
    if block.build != build:
        return f"runs in the {block.build} build's test"
    return None


def list_blocks(blocks, build):
    for block in blocks:
        reason = disposition(block, build)
        if block.kind == "text":
            continue
        state = reason or (f"written to {block.file}" if block.file else "runs")
        print(f"{block.where()} {block.kind}: {state}")


def scratch_tree(source, build, build_dir, work):
    """A copy of the tree at WORK whose build/BUILD holds links to the real build's files."""
    build_dir = build_dir.resolve()
    if work.exists():
        shutil.rmtree(work)
    shutil.copytree(source, work, symlinks=True, ignore=lambda folder, names: [
        name for name in names if name == ".git" or (Path(folder) == source and name == "build")
    ])
    for command in (["git", "init", "--quiet"], ["git", "add", "--all"]):
        subprocess.run(command, cwd=work, check=True)
    linked = work / "build" / build
    linked.mkdir(parents=True)
    for entry in build_dir.iterdir():
        if entry.name not in FRESH_IN_BUILD and entry.resolve() != work.resolve():
            (linked / entry.name).symlink_to(entry)


def reader_environment():
    """The environment a reader's shell has: nothing that would lead a tool to the build."""
    environment = dict(os.environ)
    for name in ("PKG_CONFIG_PATH", "CMAKE_PREFIX_PATH", "LD_LIBRARY_PATH", "LD_PRELOAD", "CMAKE_GENERATOR"):
        environment.pop(name, None)
    return environment


def without_install(blocks, prefix):
    """The file blocks, and the shell blocks that name prefix with the lines that name it left out."""
    kept = []
    for block in blocks:
        if block.file:
            kept.append(block)
        elif prefix in block.text:
            lines = [line for line in block.text.split("\n") if prefix not in line]
            # A block of nothing but such lines would pass without a command left to run.
            if not any(line.strip() for line in lines):
                raise DocError(f"{block.where()}: every line names {prefix}, so a reader with the packages has none left")
            kept.append(replace(block, text="\n".join(lines)))
    return kept


def expected(path, files):
    """Whether a user expects path beside the files the blocks name: one of them, a folder of one or
    what lies in it, or the program made from one (its name without the suffix)."""
    path = Path(path)
    for file in map(Path, files):
        if path in (file, file.with_suffix("")) or path in file.parents:
            return True
        if any(folder in path.parents for folder in file.parents if folder.name):
            return True
    return False


def left_behind(work, files):
    """What the blocks changed in the copy's files, against git's index of them, or added that a user
    would not expect them to leave."""
    status = subprocess.run(
        ["git", "status", "--porcelain", "-z"], cwd=work, check=True, capture_output=True, text=True
    ).stdout
    changed = [entry for entry in status.split("\0") if entry[1:2] not in ("", " ")]
    return [entry[3:] for entry in changed if not (entry[:2] == "??" and expected(entry[3:].rstrip("/"), files))]


def run(blocks, build, work, installed=None):
    environment = reader_environment()
    mine = [block for block in blocks if block.kind != "text" and not disposition(block, build)]
    if installed:
        mine = without_install(mine, installed)
    if not any(block.kind == "sh" for block in mine):
        raise DocError(f"no block runs in the {build} build" + (f" that names {installed}" if installed else ""))
    for block in mine:
        if block.file:
            target = work / block.file
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_text(block.text, encoding="utf-8")
            print(f"=== {block.where()} {block.kind}: written to {block.file}", flush=True)
            continue
        print(f"=== {block.where()} sh: running", flush=True)
        status = subprocess.run(
            ["sh", "-e", "-x", "-c", block.text], cwd=work, env=environment, stdin=subprocess.DEVNULL
        ).returncode
        if status != 0:
            raise DocError(f"{block.where()}: the shell block failed with exit status {status}")
    left = left_behind(work, [block.file for block in mine if block.file])
    if left:
        raise DocError(f"the blocks left in the tree what no block names with file=: {' '.join(left)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=("list", "run"))
    parser.add_argument("--source", type=Path, default=Path(__file__).resolve().parents[2], help="the tree's top")
    parser.add_argument("--build", default=DEFAULT_BUILD, help="the build whose blocks run: PRESET=DIR")
    parser.add_argument("--builds", nargs="+", default=[], help="every build whose test runs blocks")
    parser.add_argument("--work", type=Path, help="the scratch copy of the tree (run)")
    parser.add_argument(
        "--installed", metavar="PREFIX",
        help="run the blocks that name PREFIX without the lines that name it, the packages installed (run)")
    args = parser.parse_args()

    source = args.source.resolve()
    build, _, build_dir = args.build.partition("=")
    try:
        blocks = check(source, args.builds)
        if args.command == "list":
            list_blocks(blocks, build)
            return 0
        if not build_dir or not args.work or build not in (args.builds or [build]):
            parser.error("run needs --build PRESET=DIR, of one of --builds if given, and --work")
        work = args.work.resolve()
        scratch_tree(source, build, Path(build_dir), work)
        run(blocks, build, work, args.installed)
        if args.installed:
            print(f"\n=== every {build} block that names {args.installed} ran without the lines that name it")
            return 0
        print(f"\n=== every {build} block ran; not run here:")
        list_blocks([block for block in blocks if disposition(block, build)], build)
    except DocError as error:
        print(f"doc_blocks: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
