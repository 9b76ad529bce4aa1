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
]


def tree(folder, readme):
    root = Path(folder) / "source"
    root.mkdir()
    (root / "README.md").write_text(readme)
    (root / "CONTRIBUTING.md").write_text("")
    return root


def run(root):
    """doc_blocks run on the tree at root, with an empty build beside it."""
    build = root.parent / "build"
    build.mkdir()
    return subprocess.run(
        [sys.executable, DOC_BLOCKS, "run", "--source", root, "--build", f"default={build}",
         "--builds", "default", "other", "--work", root.parent / "work"],
        capture_output=True, text=True)


class Faults(unittest.TestCase):
    def test_each_fault_is_named(self):
        for fault, readme, message in FAULTS:
            with self.subTest(fault), tempfile.TemporaryDirectory() as folder:
                root = tree(folder, readme)
                result = run(root)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(message, result.stderr)

    def test_blocks_run_in_order_and_the_others_are_listed(self):
        readme = (
            f"{FENCE}c file=dir/a.c\nint x;\n{FENCE}\n"
            f"{FENCE}sh\ntest -f dir/a.c\necho ran > ran.txt\n{FENCE}\n"
            f"{FENCE}sh\ntest -f ran.txt && test -d build/default\n{FENCE}\n"
            f"{FENCE}sh build=other\nfalse\n{FENCE}\n"
            f"{FENCE}bat windows-only: needs cmd\ndir\n{FENCE}\n"
            f"{FENCE}text\nfalse\n{FENCE}\n")
        with tempfile.TemporaryDirectory() as folder:
            root = tree(folder, readme)
            result = run(root)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertIn("README.md:11 sh: runs in the other build's test", result.stdout)
            self.assertIn("README.md:14 bat: windows only: needs cmd", result.stdout)


if __name__ == "__main__":
    unittest.main()
