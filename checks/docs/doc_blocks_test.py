#!/usr/bin/env python3
"""doc_blocks.py against small documents that each hold one fault it must catch."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

DOC_BLOCKS = Path(__file__).with_name("doc_blocks.py")
FENCE = "```"

# (what is wrong, README.md, the message doc_blocks must give)
FAULTS = [
    ("no kind", f"{FENCE}\nls\n{FENCE}\n", "the block has no kind"),
    ("unknown kind", f"{FENCE}ruby\nputs 1\n{FENCE}\n", "unknown kind 'ruby'"),
    ("unknown attribute", f"{FENCE}sh quietly\nls\n{FENCE}\n", "unknown attribute 'quietly'"),
    ("bat without its mark", f"{FENCE}bat\ndir\n{FENCE}\n", "mark it windows-only"),
    ("mark without a reason", f"{FENCE}sh not-run-here\nls\n{FENCE}\n", "says why after a colon"),
    ("no build runs it", f"{FENCE}sh build=nosuch\nls\n{FENCE}\n", "build=nosuch is none of the builds"),
    ("c block without a file", f"{FENCE}c\nint main(void) {{ return 0; }}\n{FENCE}\n", "through a file=NAME"),
    ("file nobody uses", f"{FENCE}c file=a.c\nint main(void) {{ return 0; }}\n{FENCE}\n", "uses a.c"),
    ("file used only before it", f"{FENCE}sh\ncc a.c\n{FENCE}\n{FENCE}c file=a.c\nint x;\n{FENCE}\n", "uses a.c"),
    ("file used in another build", f"{FENCE}c file=a.c\nint x;\n{FENCE}\n{FENCE}sh build=other\ncc a.c\n{FENCE}\n",
     "no later shell block of build default uses a.c"),
    ("not closed", f"{FENCE}sh\nls\n", "the block is not closed"),
    ("a failing command", f"text\n\n{FENCE}sh\ntrue\nfalse\necho never\n{FENCE}\n",
     "README.md:3: the shell block failed with exit status 1"),
    ("nothing to run", f"{FENCE}sh not-run-here: elsewhere\nls\n{FENCE}\n", "no block runs in the default build"),
    ("a file left behind",
     f"{FENCE}c file=a.c\nint x;\n{FENCE}\n{FENCE}sh\ncc -c a.c\nmkdir out\ntouch out/b\n{FENCE}\n",
     "no block names with file=: a.o out/"),
    ("a tracked file changed", f"{FENCE}sh\necho more >> CONTRIBUTING.md\n{FENCE}\n",
     "no block names with file=: CONTRIBUTING.md"),
]

PREFIX = "build/run/install"
# (what is wrong, README.md, the message doc_blocks must give) for a reader with the packages
# installed, who leaves out the lines that name the install.
INSTALLED_FAULTS = [
    ("a command on the install's line",
     f"{FENCE}sh\nmkdir -p out && echo {PREFIX} > out/prefix\ntest -f out/prefix\n{FENCE}\n",
     "README.md:1: the shell block failed with exit status 1"),
    ("a block of the install's lines alone", f"{FENCE}sh\nls {PREFIX}\n{FENCE}\n",
     f"README.md:1: every line names {PREFIX}, so a reader with the packages has none left"),
    ("no block names the install", f"{FENCE}sh\nls\n{FENCE}\n",
     f"no block runs in the default build that names {PREFIX}"),
]


def tree(folder, readme):
    root = Path(folder) / "source"
    root.mkdir()
    (root / "README.md").write_text(readme)
    (root / "CONTRIBUTING.md").write_text("")
    (root / ".gitignore").write_text("/build/\n")
    return root


def run(root, *options):
    """doc_blocks run on the tree at root, with an empty build beside it."""
    build = root.parent / "build"
    build.mkdir()
    return subprocess.run(
        [sys.executable, DOC_BLOCKS, "run", "--source", root, "--build", f"default={build}",
         "--builds", "default", "other", "--work", root.parent / "work", *options],
        capture_output=True, text=True)


class Faults(unittest.TestCase):
    def test_each_fault_is_named(self):
        for options, faults in (((), FAULTS), (("--installed", PREFIX), INSTALLED_FAULTS)):
            for fault, readme, message in faults:
                with self.subTest(fault), tempfile.TemporaryDirectory() as folder:
                    root = tree(folder, readme)
                    result = run(root, *options)
                    self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                    self.assertIn(message, result.stderr)

    def test_blocks_run_in_order_and_the_others_are_listed(self):
        readme = (
            f"{FENCE}c file=dir/a.c\nint x;\n{FENCE}\n"
            f"{FENCE}sh\ntest -f dir/a.c\necho ran > dir/ran.txt && cp dir/a.c dir/a\n{FENCE}\n"
            f"{FENCE}sh\ntest -f dir/ran.txt && test -d build/default\n{FENCE}\n"
            f"{FENCE}sh build=other\nfalse\n{FENCE}\n"
            f"{FENCE}bat windows-only: needs cmd\ndir\n{FENCE}\n"
            f"{FENCE}text\nfalse\n{FENCE}\n")
        with tempfile.TemporaryDirectory() as folder:
            root = tree(folder, readme)
            result = run(root)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertIn("README.md:11 sh: runs in the other build's test", result.stdout)
            self.assertIn("README.md:14 bat: windows only: needs cmd", result.stdout)

    def test_installed_runs_the_blocks_that_name_the_install_without_those_lines(self):
        readme = (
            f"{FENCE}python file=a.py\nprint(1)\n{FENCE}\n"
            f"{FENCE}sh\nmkdir out\n{FENCE}\n"
            f"{FENCE}sh\nexport LIBRARY={PREFIX}/lib\n"
            f"test -z \"${{LIBRARY:-}}\" && test ! -e out\npython3 a.py > a\n{FENCE}\n"
            f"{FENCE}sh build=other\ntrue {PREFIX}\nfalse\n{FENCE}\n")
        with tempfile.TemporaryDirectory() as folder:
            root = tree(folder, readme)
            result = run(root, "--installed", PREFIX)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertIn("=== README.md:1 python: written to a.py", result.stdout)
            self.assertNotIn("README.md:4", result.stdout)


if __name__ == "__main__":
    unittest.main()
