#!/usr/bin/env python3
"""wurlo-cli --compare and --history run as processes on generated versions
of one model with known differences, and on copies of real model files
(skipped when the real-data folder is absent).

Usage: compare_test.py WURLO_CLI [TEST_NAME...]   or   compare_test.py --list
"""

import csv
import io
import os
import shutil
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
from cli_harness import CliTestCase, main
from typed_model_files import model_file

REALDATA = Path(os.environ.get("WURLO_REALDATA", Path(__file__).resolve().parents[3] / "shared" / "realdata"))

# Three versions of one assembly: a value changes, a parameter is added, a
# component is placed once more and another one goes.
VERSIONS = {
    "welle.asm.1": ([("BENENNUNG", "Welle"), ("MATERIAL", "St37")], ["LAGER", "LAGER", "MUTTER"]),
    "welle.asm.2": ([("BENENNUNG", "Welle"), ("MATERIAL", "C45")], ["LAGER", "LAGER", "MUTTER"]),
    "welle.asm.10": ([("BENENNUNG", "Welle"), ("MATERIAL", "C45"), ("GEWICHT", "2 kg")],
                     ["LAGER", "LAGER", "LAGER"]),
}


class CompareCase(CliTestCase):
    temp_prefix = "wurlo-compare-test-"

    def write_versions(self, folder="vault"):
        root = self.tmp / folder
        root.mkdir(parents=True, exist_ok=True)
        for name, (strings, components) in VERSIONS.items():
            (root / name).write_bytes(model_file(strings, components))
        return root


class Compare(CompareCase):
    def test_each_kind_of_change_and_the_exit_status(self):
        root = self.write_versions()
        code, out, err = self.run_cli("--compare", root / "welle.asm.1", root / "welle.asm.10", "--json")
        self.assertEqual((code, err), (1, b""))
        [c] = self.json_lines(out)
        self.assertFalse(c["same"])
        self.assertEqual([(p["name"], p["change"], p["old"] and p["old"]["value"], p["new"]["value"])
                          for p in c["parameters"]],
                         [("MATERIAL", "changed", "St37", "C45"), ("GEWICHT", "added", None, "2 kg")])
        self.assertEqual([(k["name"], k["change"], k["old"], k["new"]) for k in c["components"]],
                         [("LAGER", "changed", 2, 3), ("MUTTER", "removed", 1, 0)])

    def test_a_file_and_its_copy_agree(self):
        root = self.write_versions()
        shutil.copyfile(root / "welle.asm.2", root / "copy.asm.2")
        code, out, err = self.run_cli("--compare", root / "welle.asm.2", root / "copy.asm.2")
        self.assertEqual((code, err), (0, b""))
        self.assertEqual(out.decode().splitlines()[1], "  no change")

    def test_a_file_that_cannot_be_read_is_neither_same_nor_different(self):
        root = self.write_versions()
        code, out, err = self.run_cli("--compare", root / "welle.asm.1", root / "fehlt.asm.1")
        self.assertEqual(code, 2)
        self.assertEqual(out, b"")
        self.assertIn(b"fehlt.asm.1", err)

    def test_csv_and_workbook_hold_one_row_per_change(self):
        root = self.write_versions()
        code, out, err = self.run_cli("--compare", root / "welle.asm.1", root / "welle.asm.2", "--csv", "-")
        self.assertEqual((code, err), (1, b""))
        rows = list(csv.reader(io.StringIO(out.decode("utf-8-sig"))))
        self.assertEqual(rows, [["Bereich", "Name", "Änderung", "Typ alt", "Alt", "Typ neu", "Neu"],
                                ["Parameter", "MATERIAL", "geändert", "string", "St37", "string", "C45"]])
        code, _, err = self.run_cli("--compare", root / "welle.asm.1", root / "welle.asm.2", "--xlsx",
                                    self.out / "c.xlsx")
        self.assertEqual((code, err), (1, b""))
        self.assertTrue((self.out / "c.xlsx").stat().st_size > 0)

    def test_usage_errors(self):
        root = self.write_versions()
        for args in (["--compare", root / "welle.asm.1"],
                     ["--compare", root / "welle.asm.1", root / "welle.asm.2", "-p", "X"],
                     ["--compare", root / "welle.asm.1", root / "welle.asm.2", "--json", "--csv", "-"],
                     ["--history", "welle"],
                     ["--history", "welle", "--batch", root, "--index", self.tmp / "i.db"]):
            with self.subTest(args=args):
                code, out, err = self.run_cli(*args)
                self.assertEqual((code, out), (2, b""))
                self.assertTrue(err.startswith(b"wurlo-cli: "), err)

    def test_real_files_compared_with_their_copies_agree(self):
        if not REALDATA.is_dir():
            self.skipTest("no real data")
        files = sorted(REALDATA.glob("*/*.asm*"))[:6] + sorted(REALDATA.glob("*/*.prt*"))[:6]
        for f in files:
            with self.subTest(file=f.name):
                copy = self.tmp / f.name
                shutil.copyfile(f, copy)
                code, out, err = self.run_cli("--compare", f, copy, "--json")
                self.assertEqual((code, err), (0, b""), out)
                self.assertTrue(self.json_lines(out)[0]["same"])


class History(CompareCase):
    def test_versions_of_a_folder_in_version_order_each_against_the_one_before(self):
        root = self.write_versions()
        self.write_versions("other")  # a second history of the same model
        code, out, err = self.run_cli("--history", "WELLE", "--batch", root, "--json")
        self.assertEqual((code, err), (0, b""))
        steps = self.json_lines(out)
        self.assertEqual([self.local(s["file"]).name for s in steps], ["welle.asm.1", "welle.asm.2", "welle.asm.10"])
        self.assertIsNone(steps[0]["changes"])
        self.assertEqual([p["name"] for p in steps[1]["changes"]["parameters"]], ["MATERIAL"])
        self.assertEqual(self.local(steps[2]["previous"]).name, "welle.asm.2")
        self.assertEqual([k["name"] for k in steps[2]["changes"]["components"]], ["LAGER", "MUTTER"])
        code, out, _ = self.run_cli("--history", "welle", "--batch", self.tmp)
        self.assertEqual(code, 0)
        self.assertEqual(out.decode().count("(3 versions)"), 2)

    def paths_local(self, changes):
        if not isinstance(changes, dict):
            return changes
        return {key: str(self.local(value)) if key in ("old", "new") and value else value
                for key, value in changes.items()}

    def test_the_index_answers_with_its_scan_dates(self):
        root = self.write_versions()
        db = self.tmp / "vault.db"
        code, _, err = self.run_cli("--index", db, "--batch", root)
        self.assertEqual(code, 0, err)
        code, out, err = self.run_cli("--history", "welle.asm", "--index", db, "--json")
        self.assertEqual((code, err), (0, b""))
        steps = self.json_lines(out)
        self.assertEqual([self.local(s["file"]).name for s in steps], ["welle.asm.1", "welle.asm.2", "welle.asm.10"])
        self.assertRegex(steps[0]["scanned"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        # The index keeps what the files said: the same changes as the files.
        code, from_files, _ = self.run_cli("--history", "welle.asm", "--batch", root, "--json")
        # (Paths compared as this machine names them: under Wine the index
        # holds them with their drive, the folder run as it was given.)
        for a, b in zip(steps, self.json_lines(from_files)):
            self.assertEqual(self.paths_local(a["changes"]), self.paths_local(b["changes"]))

    def test_a_model_without_versions_is_said(self):
        root = self.write_versions()
        code, out, err = self.run_cli("--history", "fehlt", "--batch", root)
        self.assertEqual((code, out), (1, b""))
        self.assertIn(b"no version of", err)


if __name__ == "__main__":
    main([Compare, History])
