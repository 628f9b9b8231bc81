#!/usr/bin/env python3
"""wurlo-cli --bom run as a process on the trees that
scripts/make-examples.py --bom-trees writes into a temporary folder, and on
the real skateboard assembly when the real model files are there: the rows,
the outputs, the exit codes and what stderr says.

Usage: bom_test.py WURLO_CLI [TEST_NAME...]   or   bom_test.py --list
"""

import csv
import importlib.util
import io
import ntpath
import os
import posixpath
import shutil
import sys
import zipfile
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
from cli_harness import REPO, CliTestCase, main

_spec = importlib.util.spec_from_file_location("make_examples", REPO / "scripts" / "make-examples.py")
make_examples = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(make_examples)

def real_data_dir():
    folder = os.environ.get("WURLO_REALDATA") or str(REPO.parent / "shared" / "realdata")
    return Path(folder) if Path(folder).is_dir() else None


def row_summary(row):
    """level name kind quantity file-name [<generic>] [problem], one text per row."""
    level = "-" if row["level"] is None else str(row["level"])
    text = f'{level} {row["name"]} {row["kind"]} {row["quantity"]} '
    # The file's own name, by the rules of the system that wrote the path.
    file_name = ntpath.basename if CliTestCase.windows else posixpath.basename
    text += file_name(row["file"]) if row["file"] is not None else "null"
    if row["instance_of"] is not None:
        text += f' <{row["instance_of"]}>'
    if row["problem"] is not None:
        text += f' {row["problem"]}'
    return text


class BomCase(CliTestCase):
    temp_prefix = "wurlo-bom-test-"
    temp_mode = 0o755  # the cases run as nobody must reach into it

    def setUp(self):
        super().setUp()
        self.trees = self.tmp / "trees"
        for name, kind, params, components in make_examples.BOM_TREES:
            path = self.trees / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(make_examples.typed_model_file(kind, params, components))

    def bom(self, top, *args, as_nobody=False, process_limit=None):
        return self.run_cli("--bom", top, *args, cwd=self.trees, as_nobody=as_nobody, process_limit=process_limit)

    def bom_rows(self, top, *args):
        code, out, err = self.bom(top, "--json", *args)
        rows = self.json_lines(out)
        for row in rows:
            self.assertEqual(list(row), ["level", "name", "kind", "quantity", "file", "instance_of", "problem",
                                         "mass", "material", "parameters"])
        return code, rows, err.decode()


class Gearbox(BomCase):
    def test_multi_level_rows_with_versions_instances_case_and_search_folder(self):
        code, rows, err = self.bom_rows("getriebe/getriebe.asm.4", "--search-path", "normteile", "-p", "BENENNUNG")
        self.assertEqual([row_summary(r) for r in rows], [
            "0 GETRIEBE assembly 1 getriebe.asm.4",
            "1 GEHAEUSE part 1 gehaeuse.prt.10",
            "1 ANTRIEB assembly 2 antrieb.asm.2",
            "2 WELLE part 1 welle.prt.3",
            "2 LAGER_6206 part 2 lager_6206.prt.1",
            "2 ZAHNRAD part 1 zahnrad.prt.1",
            "1 SCHRAUBE_M8X20 part 2 schraube_iso4017.prt.1 <SCHRAUBE_ISO4017>",
            "1 DECKEL part 1 null not found",
            "1 SCHRAUBE_M8X30 part 1 schraube_iso4017.prt.1 <SCHRAUBE_ISO4017>",
            "1 NORMSTIFT part 1 normstift.prt.5",
            "1 PASSFEDER_A8 part 1 Passfeder_A8.PRT.2",
        ])
        self.assertEqual(rows[1]["parameters"], [{"name": "BENENNUNG", "type": "string",
                                                  "value": "Gehaeuse Version 10"}])
        # An instance carries the generic's parameters.
        self.assertEqual(rows[6]["parameters"][0]["value"], "Sechskantschraube ISO 4017")
        self.assertEqual(rows[9]["file"], "normteile" + self.separator + "normstift.prt.5")
        self.assertEqual(code, 1)
        self.assertIn('position 4, DECKEL (part) in "getriebe/getriebe.asm.4": not found\n', err)
        self.assertTrue(err.endswith("wurlo-cli: 1 of 11 rows has a problem\n"), err)

    def test_without_the_search_folder_the_pin_is_not_found(self):
        code, rows, err = self.bom_rows("getriebe/getriebe.asm.4")
        self.assertEqual(row_summary(rows[9]), "1 NORMSTIFT part 1 null not found")
        self.assertTrue(err.endswith("2 of 11 rows have problems\n"), err)

    def test_flat_totals(self):
        code, rows, err = self.bom_rows("getriebe/getriebe.asm.4", "--search-path", "normteile", "--flat")
        self.assertEqual([row_summary(r) for r in rows], [
            "- GEHAEUSE part 1 gehaeuse.prt.10",
            "- WELLE part 2 welle.prt.3",
            "- LAGER_6206 part 4 lager_6206.prt.1",
            "- ZAHNRAD part 2 zahnrad.prt.1",
            "- SCHRAUBE_M8X20 part 2 schraube_iso4017.prt.1 <SCHRAUBE_ISO4017>",
            "- DECKEL part 1 null not found",
            "- SCHRAUBE_M8X30 part 1 schraube_iso4017.prt.1 <SCHRAUBE_ISO4017>",
            "- NORMSTIFT part 1 normstift.prt.5",
            "- PASSFEDER_A8 part 1 Passfeder_A8.PRT.2",
        ])
        # Without -p every user parameter of the model.
        self.assertEqual([p["name"] for p in rows[0]["parameters"]], ["BENENNUNG", "MATERIAL"])
        self.assertEqual(code, 1)

    def test_text_tree_is_indented_with_quantities(self):
        code, out, err = self.bom("getriebe/getriebe.asm.4", "--search-path", "normteile", "-p", "MATERIAL")
        lines = out.decode().splitlines()
        self.assertEqual(lines[0], "GETRIEBE (assembly)  getriebe/getriebe.asm.4")
        self.assertEqual(lines[1], "    MATERIAL  absent")
        self.assertIn("  2 x ANTRIEB (assembly)  " + self.shown("getriebe/antrieb.asm.2"), lines)
        self.assertIn("    2 x LAGER_6206 (part)  " + self.shown("getriebe/lager_6206.prt.1"), lines)
        self.assertIn("        MATERIAL (string) = 100Cr6", lines)
        self.assertIn("  1 x DECKEL (part)  -  [not found]", lines)
        self.assertEqual(code, 1)

    def test_csv_table(self):
        code, out, err = self.bom("getriebe/getriebe.asm.4", "--search-path", "normteile", "-p", "BENENNUNG",
                                  "--csv", "-")
        self.assertTrue(out.startswith(b"\xef\xbb\xbf"))
        self.assertNotIn(b"\n", out.replace(b"\r\n", b""))
        table = list(csv.reader(io.StringIO(out[3:].decode(), newline="")))
        self.assertEqual(table[0], ["Ebene", "Position", "Name", "Art", "Menge", "Datei", "BENENNUNG", "Masse",
                                    "Werkstoff", "Problem"])
        self.assertEqual(table[5], ["2", "2.2", "LAGER_6206", "Teil", "2", self.shown("getriebe/lager_6206.prt.1"),
                                    "Rillenkugellager 6206", "", "", ""])
        self.assertEqual(table[8], ["1", "4", "DECKEL", "Teil", "1", "", "", "", "", "nicht gefunden"])
        self.assertEqual(len(table), 12)
        self.assertEqual(code, 1)

        # Into a file, the tree still goes to stdout; no report is written.
        code, out, err = self.bom("getriebe/getriebe.asm.4", "--csv", "stueckliste.csv")
        self.assertTrue((self.trees / "stueckliste.csv").read_bytes().startswith(b"\xef\xbb\xbfEbene,"))
        self.assertTrue(out.startswith(b"GETRIEBE (assembly)"))
        self.assertEqual(list(self.trees.rglob("*__Parameter.txt")), [])

    def test_workbook_has_numbers_as_numbers(self):
        code, out, err = self.bom("getriebe/getriebe.asm.4", "--search-path", "normteile", "--xlsx", "st.xlsx")
        if b"not built" in err:
            self.skipTest("this build writes no workbooks")
        self.assertEqual(code, 1, err)  # DECKEL is missing
        self.assertNotIn(b"cannot write", err)
        with zipfile.ZipFile(self.trees / "st.xlsx") as book:
            sheet = book.read("xl/worksheets/sheet1.xml").decode()
            strings = book.read("xl/sharedStrings.xml").decode() if "xl/sharedStrings.xml" in book.namelist() else ""
        self.assertIn("Menge", strings + sheet)
        self.assertIn("<v>2</v>", sheet)  # a quantity, stored as a number

    def test_no_reports_and_the_depth_option(self):
        code, rows, err = self.bom_rows("getriebe/getriebe.asm.4", "--depth", "1", "--search-path", "normteile")
        self.assertEqual(row_summary(rows[2]), "1 ANTRIEB assembly 2 antrieb.asm.2 depth")
        self.assertEqual(rows[3]["name"], "SCHRAUBE_M8X20")
        self.assertIn("ANTRIEB (assembly)", err)


class Cycles(BomCase):
    def test_cycle_through_two_assemblies_and_an_assembly_naming_itself(self):
        for top, expected in [
            ("zyklus/rahmen.asm.1", ["0 RAHMEN assembly 1 rahmen.asm.1", "1 TRAEGER assembly 1 traeger.asm.1",
                                     "2 RAHMEN assembly 1 rahmen.asm.1 cycle", "2 BLECH part 1 blech.prt.1",
                                     "1 BLECH part 1 blech.prt.1"]),
            ("zyklus/selbst.asm.1", ["0 SELBST assembly 1 selbst.asm.1", "1 SELBST assembly 1 selbst.asm.1 cycle",
                                     "1 BLECH part 1 blech.prt.1"]),
        ]:
            with self.subTest(top):
                code, rows, err = self.bom_rows(top)
                self.assertEqual([row_summary(r) for r in rows], expected)
                self.assertEqual(code, 1)
                self.assertIn("cycle", err)


class Reliability(BomCase):
    def chain(self, levels):
        folder = self.trees / "kette"
        folder.mkdir()
        for i in range(levels):
            (folder / f"k{i}.asm.1").write_bytes(make_examples.typed_model_file(
                "ASSEMBLY", {"BENENNUNG": f"Ebene {i}"}, [(f"K{i + 1}", make_examples.ASM)]))
        (folder / f"k{levels}.asm.1").write_bytes(make_examples.typed_model_file(
            "ASSEMBLY", {"BENENNUNG": "unten"}, [("BLECH", make_examples.PART)]))
        shutil.copyfile(self.trees / "zyklus" / "blech.prt.1", folder / "blech.prt.1")

    def test_tree_of_two_hundred_levels(self):
        self.chain(200)
        code, rows, err = self.bom_rows("kette/k0.asm.1")
        self.assertEqual(len(rows), 51)
        self.assertEqual(row_summary(rows[-1]), "50 K50 assembly 1 k50.asm.1 depth")
        self.assertEqual(code, 1)
        code, rows, err = self.bom_rows("kette/k0.asm.1", "--depth", "500")
        self.assertEqual((code, len(rows)), (0, 202))
        self.assertEqual(row_summary(rows[-1]), "201 BLECH part 1 blech.prt.1")

    def test_component_file_that_is_a_folder_or_unreadable(self):
        (self.trees / "getriebe" / "deckel.prt.3").mkdir()
        (self.trees / "getriebe" / "zahnrad.prt.1").chmod(0o000)
        code, out, err = self.bom("getriebe/getriebe.asm.4", "--json", as_nobody=True)
        rows = {r["name"]: r for r in self.json_lines(out)}
        self.assertEqual(row_summary(rows["DECKEL"]), "1 DECKEL part 1 deckel.prt.3 unreadable")
        self.assertEqual(row_summary(rows["ZAHNRAD"]), "2 ZAHNRAD part 1 zahnrad.prt.1 unreadable")
        self.assertEqual(row_summary(rows["WELLE"]), "2 WELLE part 1 welle.prt.3")
        text = err.decode()
        self.assertIn('cannot read "getriebe/deckel.prt.3": is a folder', text)
        self.assertIn('cannot read "getriebe/zahnrad.prt.1": permission denied', text)
        self.assertEqual(code, 1)

    def test_missing_or_unreadable_top_file(self):
        code, rows, err = self.bom_rows("getriebe/fehlt.asm.1")
        self.assertEqual([row_summary(r) for r in rows], ["0 FEHLT assembly 1 null not found"])
        self.assertEqual(code, 1)
        (self.trees / "ordner.asm.1").mkdir()
        code, rows, err = self.bom_rows("ordner.asm.1")
        self.assertEqual([row_summary(r) for r in rows], ["0 ORDNER assembly 1 ordner.asm.1 unreadable"])
        self.assertEqual(code, 1)


class Usage(BomCase):
    def test_usage_errors_write_nothing(self):
        cases = [
            ("--flat without --bom", ["--flat", "getriebe/getriebe.asm.4"]),
            ("--search-path without --bom", ["--search-path", "x", "getriebe/getriebe.asm.4"]),
            ("--depth without --bom", ["--depth", "3", "getriebe/getriebe.asm.4"]),
            ("reports with --bom", ["--bom", "getriebe/getriebe.asm.4", "-o", "out"]),
            ("--typed with --bom", ["--bom", "getriebe/getriebe.asm.4", "--typed"]),
            ("two outputs", ["--bom", "getriebe/getriebe.asm.4", "--json", "--csv", "t.csv"]),
            ("a model file as well", ["--bom", "getriebe/getriebe.asm.4", "getriebe/welle.prt.3"]),
            ("negative depth", ["--bom", "getriebe/getriebe.asm.4", "--depth", "-1"]),
            ("depth not a number", ["--bom", "getriebe/getriebe.asm.4", "--depth", "tief"]),
            ("workbook to stdout", ["--bom", "getriebe/getriebe.asm.4", "--xlsx", "-"]),
            ("csv over a part file", ["--bom", "getriebe/getriebe.asm.4", "--csv", "getriebe/welle.prt.3"]),
            ("csv named like a model", ["--bom", "getriebe/getriebe.asm.4", "--csv", "neu.ASM.7"]),
            ("workbook named like a model", ["--bom", "getriebe/getriebe.asm.4", "--xlsx", "neu.prt"]),
            ("no assembly", ["--bom"]),
        ]
        before = (self.trees / "getriebe" / "welle.prt.3").read_bytes()
        for name, args in cases:
            with self.subTest(name):
                code, out, err = self.run_cli(*args, cwd=self.trees)
                self.assertEqual((code, out), (2, b""), err)
                self.assertIn(b"Usage:", err)
        self.assertEqual((self.trees / "getriebe" / "welle.prt.3").read_bytes(), before)
        self.assertFalse((self.trees / "neu.ASM.7").exists())

    def test_table_over_the_assembly_itself_is_refused(self):
        shutil.copyfile(self.trees / "getriebe" / "getriebe.asm.4", self.trees / "getriebe.dat")
        before = (self.trees / "getriebe.dat").read_bytes()
        code, out, err = self.run_cli("--bom", "getriebe.dat", "--csv", "./getriebe.dat", cwd=self.trees)
        self.assertEqual(code, 2)
        self.assertIn(b"is an input of this run", err)
        self.assertEqual((self.trees / "getriebe.dat").read_bytes(), before)


class RealSkateboard(BomCase):
    def test_skateboard_rows_and_problems(self):
        real = real_data_dir()
        if real is None or not (real / "ashe848__CAD-skateboard").is_dir():
            self.skipTest("no real model files")
        code, out, err = self.run_cli("--bom", real / "ashe848__CAD-skateboard" / "asm0007.asm.2", "--json",
                                      "--flat")
        rows = self.json_lines(out)
        self.assertEqual([(r["name"], r["kind"], r["quantity"]) for r in rows[:3]],
                         [("DECK", "part", 1), ("BASEPLATE", "part", 2), ("ROUNDBOLT", "part", 4)])
        self.assertEqual(len(rows), 12)
        # The folder has no file of the part BASEPLATE, only the assembly.
        self.assertEqual(rows[1]["problem"], "not found")
        self.assertEqual(code, 1)
        self.assertTrue(err.decode().endswith("1 of 12 rows has a problem\n"))

    def test_skateboard_mass_total_and_its_flags(self):
        """The total is each leaf's mass times the quantities above it: the
        deck, the base plate's four bolts and nuts, and two trucks of a
        hanger, two wheels with two steel bearings each, two nuts and a
        bolt; the steel bearings' masses and the others' volumes (density
        not set) as the files hold them."""
        real = real_data_dir()
        if real is None or not (real / "ashe848__CAD-skateboard").is_dir():
            self.skipTest("no real model files")
        top = real / "ashe848__CAD-skateboard" / "asm0007.asm.2"
        code, out, err = self.run_cli("--bom", top, "--json", "-p", "X")
        rows = self.json_lines(out)
        mass = {r["name"]: r["mass"] for r in rows}
        self.assertEqual(rows[0]["mass"], 1623765.4249918761)  # the assembly's own, with the missing part
        self.assertEqual(mass["BEARING"], 2.5376367506880067e-05)
        self.assertEqual({r["name"]: r["material"] for r in rows}["BEARING"], "STEEL")
        self.assertIsNone(mass["BASEPLATE"])
        truck = (mass["HANGER1"] + 2 * mass["BEARING"] + mass["WHEEL"] + mass["NUT"] + 2 * mass["BEARING_MIR"]
                 + mass["WHEEL_MIR"] + mass["NUT2"] + mass["BIGHEXBOLT"])
        expected = mass["DECK"] + 4 * mass["ROUNDBOLT"] + 4 * mass["SMALLNUT"] + 2 * truck
        for flat in ([], ["--flat"]):
            with self.subTest(flat=flat):
                code, out, err = self.run_cli("--bom", top, "-p", "X", *flat)
                self.assertEqual(code, 1)
                total = [line for line in out.decode().splitlines() if line.startswith("total mass: ")]
                self.assertEqual(len(total), 1, out)
                number = float(total[0].split()[2])
                self.assertAlmostEqual(number, expected, delta=1e-6 * expected)
                self.assertIn("(millimeter Newton Second (mmNs))", total[0])
                self.assertIn("with the default density 1.0 (mass = volume)", total[0])
                self.assertIn("without material", total[0])
                self.assertIn("not found or not readable", total[0])


if __name__ == "__main__":
    main([Gearbox, Cycles, Reliability, Usage, RealSkateboard])
