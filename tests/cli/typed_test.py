#!/usr/bin/env python3
"""wurlo-cli --typed run as a process on copies of the example model files in
a temporary folder (HOME and XDG_CONFIG_HOME inside it, LC_ALL=C): the files
a folder run takes, the summary table's target, and the exit code of runs
that find nothing or cannot read a file.

Usage: typed_test.py WURLO_CLI [TEST_NAME...]   or   typed_test.py --list
"""

import shutil
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
from cli_harness import EXAMPLES, CliTestCase, main


class TypedCase(CliTestCase):
    temp_prefix = "wurlo-typed-test-"

    def make_tree(self, files):
        """`files` maps a path below self.tree to the example it copies."""
        self.tree = self.tmp / "tree"
        self.tree.mkdir(exist_ok=True)
        for relative, source in files.items():
            path = self.tree / relative
            path.parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(EXAMPLES / source, path)

    def files_read(self, *args):
        code, out, err = self.run_cli("--typed", "--json", "--no-report", *args)
        self.assertEqual((code, err), (0, b""))
        return [Path(line["file"]).relative_to(self.tree).as_posix() for line in self.json_lines(out)]


class FolderRun(TypedCase):
    def test_latest_keeps_the_newest_version_of_each_model(self):
        self.make_tree({
            "deckel.prt.6": "deckel.prt.6",
            "deckel.prt.12": "deckel.prt.6",
            "sub/ritzel_z17.prt.2": "ritzel_z17.prt.2",
            "sub/ritzel_z17.prt.10": "ritzel_z17.prt.2",
            "sub/deckel.prt.1": "deckel.prt.6",
            "getriebe.asm.3": "getriebe.asm.3",
            "getriebe.asm.2": "getriebe.asm.3",
        })
        everything = self.files_read("--batch", self.tree)
        self.assertEqual(len(everything), 7)
        # Parts before assemblies as without --latest; each folder on its own.
        self.assertEqual(self.files_read("--batch", self.tree, "--latest"),
                         [f for f in everything
                          if f in ("deckel.prt.12", "sub/ritzel_z17.prt.10", "sub/deckel.prt.1", "getriebe.asm.3")])


if __name__ == "__main__":
    main([FolderRun])
