"""Kanvo from one compiler bound to a Trelix from another, pressed on a real X server.

Both halves come from real builds; the copy of the program is put beside the copy of the library in
a tree of its own, where the program's $ORIGIN search path finds it, so that the system loader binds
the program to the other compiler's library and to nothing else. Before the press, the pair is
checked to be what the test says it is: each file was written by the compiler named for it, and the
loader resolves libtrelix.so.1 to the copy. Then kanvo_e2e.py's press runs on the copy.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from elftools.elf.elffile import ELFFile

HERE = os.path.dirname(os.path.abspath(__file__))
COMPILERS = ("gcc", "clang")


def fail(message):
    sys.exit(f"FAIL: {message}")


def compiler_of(path):
    """The compiler that built an ELF file, from its .comment section. Every program carries GCC's
    mark from the C run time's start files, so only a clang mark tells clang apart."""
    with open(path, "rb") as f:
        comment = ELFFile(f).get_section_by_name(".comment")
        text = comment.data().decode("utf-8", "replace") if comment else ""
    if "clang version" in text:
        return "clang"
    return "gcc" if "GCC:" in text else None


def resolved_trelix(program):
    """Where the system loader finds libtrelix.so.1 for the program, as ldd asks it."""
    env = dict(os.environ, LD_TRACE_LOADED_OBJECTS="1")
    env.pop("LD_LIBRARY_PATH", None)
    done = subprocess.run([program], env=env, capture_output=True, text=True, timeout=30)
    for line in done.stdout.splitlines():
        name, _, rest = line.strip().partition(" => ")
        if name == "libtrelix.so.1":
            return rest.split(" (")[0]
    fail(f"the loader lists no libtrelix.so.1 for {program}:\n{done.stdout}{done.stderr}")
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--display-file", required=True, help="state file written by test-tools/xvfb.py start")
    parser.add_argument("--kanvo", required=True, help="the program of one build")
    parser.add_argument("--kanvo-compiler", required=True, choices=COMPILERS)
    parser.add_argument("--library", required=True, help="libtrelix.so.1 of the other build")
    parser.add_argument("--library-compiler", required=True, choices=COMPILERS)
    parser.add_argument("--design", required=True, help="design.table, passed on to kanvo_e2e.py")
    parser.add_argument("--press", required=True, help="press.txt, passed on to kanvo_e2e.py")
    args = parser.parse_args()

    for path, wanted in ((args.kanvo, args.kanvo_compiler), (args.library, args.library_compiler)):
        if not os.path.exists(path):
            fail(f"{path} is missing: build the preset it belongs to first")
        found = compiler_of(path)
        if found != wanted:
            fail(f"{path} was built by {found}, not by {wanted}")

    with tempfile.TemporaryDirectory(prefix="kanvo-pair-") as tree:
        program = os.path.join(tree, "bin", "kanvo")
        library = os.path.join(tree, "lib", "libtrelix.so.1")
        os.makedirs(os.path.dirname(program))
        os.makedirs(os.path.dirname(library))
        shutil.copy2(args.kanvo, program)
        shutil.copy2(os.path.realpath(args.library), library)
        bound = resolved_trelix(program)
        if os.path.realpath(bound) != os.path.realpath(library):
            fail(f"the loader binds {program} to {bound}, not to {library}")
        print(f"{args.kanvo_compiler}'s kanvo bound to {args.library_compiler}'s {args.library}")
        press = subprocess.run(
            [sys.executable, os.path.join(HERE, "kanvo_e2e.py"), "press",
             "--display-file", args.display_file, "--kanvo", program, "--design", args.design,
             "--press", args.press]
        )
    if press.returncode != 0:
        sys.exit(press.returncode)


if __name__ == "__main__":
    main()
