#!/usr/bin/env python3
"""wurlo-cli --check run as a process on a tree of small model files with
known values: the findings of each kind of rule, the same findings from the
files and from an index of them (with the files gone), the exit status, the
outputs (text, JSON, CSV, workbook, JUnit XML checked against the common
schema) and the mistakes a rules file can hold.

Usage: check_test.py WURLO_CLI [TEST_NAME...]   or   check_test.py --list
"""

import re
import shutil
import subprocess
import sys
import time
import zipfile
import os
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
from cli_harness import REPO, CliTestCase, main  # noqa: E402
import typed_model_files as models  # noqa: E402

SCHEMA = Path(__file__).resolve().parent / "junit.xsd"
HOUR_AGO = time.time() - 3600

# relative path -> (string values, components, real parameter of value 50.8)
TREE = {
    "welle.prt.1": ([("BENENNUNG", "Antriebswelle"), ("MATERIAL", "42CrMo4"), ("GEWICHT", "2,5")], [], "LAENGE"),
    "zahnrad.prt.3": ([("BENENNUNG", "zahnrad"), ("MATERIAL", "GG 25"), ("GEWICHT", "0")], [], None),
    "normteile/schraube.prt.1": ([("BENENNUNG", "Schraube M6"), ("MATERIAL", "8.8"), ("ALT", "x")], [], None),
    "baugruppen/getriebe.asm.1": ([("BENENNUNG", "Getriebe")], ["WELLE", "ZAHNRAD", "LAGER"], None),
}

RULES = """# Regeln der Konstruktion
error BENENNUNG present -- Jede Datei braucht eine Benennung
error BENENNUNG matches "^[A-Z]"
error MATERIAL one-of 42crmo4, "gg 25", S235 any-case
warning GEWICHT > 0 -- Gewicht eintragen
error LAENGE in 50 .. 51
[folder=normteile]
error ALT absent
[assembly]
error model.component LAGER present
error model.component ALT* absent
error model.components found
"""

# (file, line, found) of every finding of RULES on TREE, in path order; the
# files' bills look in the tree's top folder too (--search-path), as the
# index's look anywhere in it.
EXPECTED = [
    ("baugruppen/getriebe.asm.1", 4, "- absent -"),
    ("baugruppen/getriebe.asm.1", 5, "- absent -"),
    ("baugruppen/getriebe.asm.1", 6, "- absent -"),
    ("baugruppen/getriebe.asm.1", 12, "LAGER: not found"),
    ("normteile/schraube.prt.1", 4, "8.8"),
    ("normteile/schraube.prt.1", 5, "- absent -"),
    ("normteile/schraube.prt.1", 6, "- absent -"),
    ("normteile/schraube.prt.1", 8, "x"),
    ("zahnrad.prt.3", 3, "zahnrad"),
    ("zahnrad.prt.3", 5, "0"),
    ("zahnrad.prt.3", 6, "- absent -"),
]


class CheckTest(CliTestCase):
    def setUp(self):
        super().setUp()
        self.tree = self.tmp / "tree"
        for relative, (strings, components, real) in TREE.items():
            path = self.tree / relative
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(models.model_file(strings, components, real))
            os.utime(path, (HOUR_AGO, HOUR_AGO))
        self.rules = self.tmp / "regeln.txt"
        self.rules.write_text(RULES, encoding="utf-8")

    def findings(self, stdout):
        return [(self.local(f["file"]).relative_to(self.tree).as_posix(), f["line"], f["found"])
                for f in self.json_lines(stdout)]

    def test_batch_gives_every_finding_and_exit_1(self):
        code, out, err = self.run_cli("--check", self.rules, "--batch", self.tree, "--json",
                                      "--search-path", self.tree)
        self.assertEqual(code, 1, err)
        self.assertEqual(sorted(self.findings(out)), sorted(EXPECTED))
        self.assertIn(b"4 files checked, 8 errors, 3 warnings", err)
        first = self.json_lines(out)[0]
        self.assertEqual(sorted(first), ["file", "found", "line", "message", "rule", "severity", "subject", "wanted"])

    def test_index_gives_the_same_findings_without_the_files(self):
        db = self.tmp / "vault.db"
        code, _, err = self.run_cli("--index", db, "--batch", self.tree)
        self.assertEqual(code, 0, err)
        # The tree as the index names its files (on Windows with the drive).
        _, from_files, _ = self.run_cli("--check", self.rules, "--batch", self.absolute(self.tree), "--json",
                                      "--search-path", self.tree)
        shutil.rmtree(self.tree)
        code, from_index, err = self.run_cli("--check", self.rules, "--index", db, "--json")
        self.assertEqual(code, 1, err)
        self.assertEqual(self.findings(from_index), EXPECTED)
        self.assertEqual(sorted(self.json_lines(from_index), key=str), sorted(self.json_lines(from_files), key=str))

    def test_exit_status_follows_the_severity(self):
        cases = [
            ("error BENENNUNG present\n", 0, b""),
            ("warning ALT absent\n", 0, b"ALT"),
            ("error ALT absent\n", 1, b"ALT"),
            ("", 0, b""),
        ]
        for rules, wanted, shown in cases:
            with self.subTest(rules=rules):
                self.rules.write_text(rules, encoding="utf-8")
                code, out, err = self.run_cli("--check", self.rules, "--batch", self.tree)
                self.assertEqual(code, wanted, err)
                self.assertIn(shown, out)

    def test_text_table_names_file_rule_found_wanted_severity_and_message(self):
        code, out, _ = self.run_cli("--check", self.rules, self.tree / "zahnrad.prt.3")
        self.assertEqual(code, 1)
        lines = out.decode().splitlines()
        self.assertEqual(lines[0].split(), ["Datei", "Zeile", "Regel", "Parameter", "Gefunden", "Verlangt", "Schwere",
                                            "Meldung"])
        self.assertIn("warning GEWICHT > 0", lines[2])
        self.assertIn("Gewicht eintragen", lines[2])
        self.assertIn("warning", lines[2])

    def test_csv_xlsx_and_junit_files(self):
        csv, xlsx, junit = self.out / "f.csv", self.out / "f.xlsx", self.out / "f.xml"
        code, _, err = self.run_cli("--check", self.rules, "--batch", self.tree, "--csv", csv, "--xlsx", xlsx,
                                    "--junit", junit, "--search-path", self.tree)
        self.assertEqual(code, 1, err)
        rows = csv.read_bytes().decode("utf-8-sig").split("\r\n")
        self.assertEqual(rows[0], "Datei,Zeile,Regel,Parameter,Gefunden,Verlangt,Schwere,Meldung")
        self.assertEqual(len([r for r in rows[1:] if r]), len(EXPECTED))
        with zipfile.ZipFile(xlsx) as book:
            self.assertIn("xl/worksheets/sheet1.xml", book.namelist())
        xml = junit.read_text(encoding="utf-8")
        self.assertIn('tests="4" failures="3"', xml)
        self.assertIn('name="welle.prt.1"', xml)
        if shutil.which("xmllint") is None:
            self.skipTest("xmllint is not installed")
        checked = subprocess.run(["xmllint", "--noout", "--schema", str(SCHEMA), str(junit)], capture_output=True)
        self.assertEqual(checked.returncode, 0, checked.stderr)

    def test_junit_of_hostile_paths_still_validates(self):
        if shutil.which("xmllint") is None:
            self.skipTest("xmllint is not installed")
        odd = self.tmp / "odd"
        odd.mkdir()
        name = odd / (b'a<&"]]>\x1b\xff.prt.1').decode("utf-8", "surrogateescape")
        name.write_bytes(models.model_file([("BENENNUNG", "x")]))
        self.rules.write_text("error MATERIAL present -- <&> ]]>\n", encoding="utf-8")
        junit = self.out / "f.xml"
        code, _, err = self.run_cli("--check", self.rules, "--batch", odd, "--junit", junit)
        self.assertEqual(code, 1, err)
        checked = subprocess.run(["xmllint", "--noout", "--schema", str(SCHEMA), str(junit)], capture_output=True)
        self.assertEqual(checked.returncode, 0, checked.stderr)

    def test_rules_file_mistakes_are_usage_errors_with_the_line(self):
        cases = [
            ("error A present\nerror B sometimes\n", b"regeln.txt:2: \"sometimes\" is not a check"),
            ("\n\nerror A matches \"(\"\n", b"regeln.txt:3: the regular expression"),
            ("error A = \xff\n".encode("latin-1"), b"regeln.txt:1: the text is not UTF-8"),
        ]
        for rules, said in cases:
            with self.subTest(rules=rules):
                if isinstance(rules, bytes):
                    self.rules.write_bytes(rules)
                else:
                    self.rules.write_text(rules, encoding="utf-8")
                code, out, err = self.run_cli("--check", self.rules, "--batch", self.tree)
                self.assertEqual(code, 2)
                self.assertEqual(out, b"")
                self.assertIn(said, err)
        code, _, err = self.run_cli("--check", self.tmp / "fehlt.txt", "--batch", self.tree)
        self.assertEqual(code, 2)
        self.assertIn(b"cannot read rules file", err)

    def test_option_mistakes_are_usage_errors(self):
        cases = [
            (["--check", "r.txt"], b"needs model files, --batch DIR or --index DB"),
            (["--check", "r.txt", "--batch", "t", "--index", "x.db"], b"takes one of"),
            (["--junit", "j.xml", "x.prt.1"], b"--junit needs --check"),
            (["--check", "r.txt", "x.prt.1", "-p", "A"], b"--check takes its rules file"),
            (["--check", "r.txt", "--index", "x.db", "--jobs", "2"], b"reads no files"),
            (["--check", "r.txt", "x.prt.1", "--csv", "a", "--junit", "a"], b"different files"),
            (["--check", "r.txt", "x.prt.1", "--junit", "x.prt.1"], b"--junit"),
        ]
        for argv, said in cases:
            with self.subTest(argv=argv):
                code, out, err = self.run_cli(*argv)
                self.assertEqual(code, 2, err)
                self.assertIn(said, err)

    def test_unreadable_model_file_is_an_error_finding(self):
        self.rules.write_text("warning BENENNUNG present\n", encoding="utf-8")
        code, out, err = self.run_cli("--check", self.rules, self.tmp / "fehlt.prt.1", "--json")
        self.assertEqual(code, 1)
        finding = self.json_lines(out)[0]
        self.assertEqual(finding["line"], 0)
        self.assertEqual(finding["severity"], "error")
        self.assertIn(b"cannot read", err)


def without_drive(finding):
    """The finding with its file's drive letter taken off: on Windows the index
    names the folder with its drive, a path given on the command line may
    stand without one."""
    return {**finding, "file": re.sub(r"^[A-Za-z]:", "", finding["file"])}


FACT_RULES = """error model.material present
error model.material = STEEL
error model.density not-default
warning model.preview present
error model.mass > 1000
error model.units like "millimeter*"
"""


class FactsFromTheIndex(CliTestCase):
    """The fact rules over real files (skipped where they are absent) find the
    same from an index of them, with the files gone, as from the files."""

    def test_the_index_gives_the_files_findings_on_facts(self):
        real = Path(os.environ.get("WURLO_REALDATA") or REPO.parent / "shared" / "realdata")
        if not real.is_dir():
            self.skipTest("no real model files")
        tree = self.tmp / "tree"
        shutil.copytree(real / "ashe848__CAD-skateboard", tree / "skate")
        shutil.copytree(real / "Xoin-Yang__Creo-Files", tree / "yang")
        rules = self.tmp / "fakten.txt"
        rules.write_text(FACT_RULES, encoding="utf-8")
        db = self.tmp / "vault.db"
        code, _, err = self.run_cli("--index", db, "--batch", tree)
        self.assertEqual(code, 0, err)
        _, from_files, err = self.run_cli("--check", rules, "--batch", tree, "--json")
        shutil.rmtree(tree)
        code, from_index, err = self.run_cli("--check", rules, "--index", db, "--json")
        self.assertEqual(code, 1, err)
        found = [without_drive(f) for f in self.json_lines(from_index)]
        self.assertEqual(sorted(found, key=str), sorted((without_drive(f) for f in self.json_lines(from_files)), key=str))
        self.assertNotIn("- not read -", [f["found"] for f in found])
        # bearing.prt.9 is of STEEL with a set density, a preview, mm units
        # and a mass below 1000 (t/mm^3 x mm^3): only that rule finds it.
        bearing = [f["line"] for f in found if f["file"].endswith("bearing.prt.9")]
        self.assertEqual(bearing, [5])


if __name__ == "__main__":
    main([CheckTest, FactsFromTheIndex])
