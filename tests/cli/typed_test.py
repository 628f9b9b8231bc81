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
        return [self.local(line["file"]).relative_to(self.tree).as_posix() for line in self.json_lines(out)]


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

    def test_folder_without_model_files_is_a_failure(self):
        empty = self.tmp / "empty"
        (empty / "sub").mkdir(parents=True)
        (empty / "notes.txt").write_text("no model here")
        for extra in ([], ["--json"], ["--csv", self.tmp / "t.csv"]):
            with self.subTest(extra=extra):
                code, out, err = self.run_cli("--typed", "--batch", empty, "-o", self.out, *extra)
                self.assertEqual((code, out), (1, b""))
                self.assertEqual(err, f"wurlo-cli: no model files found below {empty}\n".encode())
        self.assertFalse((self.tmp / "t.csv").exists())
        self.assertEqual(list(self.out.iterdir()), [])


class Survey(TypedCase):
    def test_exit_code_says_whether_every_file_was_read(self):
        self.make_tree({"deckel.prt.6": "deckel.prt.6", "getriebe.asm.3": "getriebe.asm.3"})
        code, out, err = self.run_cli("--typed", "--survey", self.tree)
        self.assertEqual((code, err), (0, b""))
        self.assertNotIn(b"could not be read", out)

        # A folder named like a model file is collected but cannot be read.
        (self.tree / "kaputt.prt.1").mkdir()
        code, out, err = self.run_cli("--typed", "--survey", self.tree)
        self.assertEqual(code, 1)
        self.assertIn(b"(1 files could not be read)", out, "the table is still printed")
        self.assertIn(b"total", out)
        self.assertEqual(err, f'wurlo-cli: cannot read "{self.shown(self.tree / "kaputt.prt.1")}": not a file\n'.encode())


class Table(TypedCase):
    def test_table_replaces_its_target_and_leaves_other_files_alone(self):
        table = self.tmp / "out.csv"
        mine = self.tmp / "out.csv.tmp"
        mine.write_bytes(b"a file of the user's\n")
        table.write_bytes(b"old table\n")
        code, out, err = self.run_cli("--typed", "--no-report", "-p", "BENENNUNG", "--csv", table,
                                      EXAMPLES / "deckel.prt.6")
        self.assertEqual((code, err), (0, b""))
        self.assertTrue(table.read_bytes().startswith(b"\xef\xbb\xbfDatei,BENENNUNG,Bauteile,Masse,Dichte,Werkstoff,Einheiten\r\n"))
        self.assertEqual(mine.read_bytes(), b"a file of the user's\n")
        self.assertEqual(sorted(p.name for p in self.tmp.iterdir()), ["home", "out", "out.csv", "out.csv.tmp"])

    def test_table_that_cannot_be_written_is_a_failure(self):
        for target in (self.tmp / "missing" / "t.csv", self.out):
            with self.subTest(target=target):
                code, out, err = self.run_cli("--typed", "--no-report", "--csv", target, EXAMPLES / "deckel.prt.6")
                self.assertEqual(code, 1)
                self.assertTrue(err.startswith(f'wurlo-cli: cannot write "{target}": '.encode()), err)
        self.assertFalse((self.tmp / "missing").exists())
        self.assertEqual(list(self.out.iterdir()), [])


if __name__ == "__main__":
    main([FolderRun, Survey, Table])
