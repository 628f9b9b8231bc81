#!/usr/bin/env python3
"""wurlo-cli --values and --xlsx run as a process (HOME and XDG_CONFIG_HOME in
a temporary folder, LC_ALL=C): with --values table the report, the text
output and --json give exactly what --typed reads from the real model files;
files without a readable table fall back to the text cut and say so; the
workbook holds the rows of the CSV table with numbers as numbers. Tests on
real files skip when the folder of real model files (WURLO_REALDATA, else
../shared/realdata beside the project) is absent.

Usage: values_test.py WURLO_CLI [TEST_NAME...]   or   values_test.py --list
"""

import csv
import io
import os
import sys
import unittest
import xml.etree.ElementTree as ET
import zipfile
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
from cli_harness import EXAMPLES, REPO, CliTestCase, main
import typed_model_files

REALDATA = Path(os.environ.get("WURLO_REALDATA") or REPO.parent / "shared" / "realdata")
NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
NOT_SET = "- nicht belegt -"


def real_file(name):
    found = sorted(REALDATA.rglob(name)) if REALDATA.is_dir() else []
    if not found:
        raise unittest.SkipTest("no real model files")
    return found[0]


def typed_text(parameter):
    """A value of --typed --json as the table mode shows it."""
    value = parameter["value"]
    if parameter["type"] == "yes/no":
        return "YES" if value else "NO"
    if parameter["type"] == "none":
        return NOT_SET
    return value if isinstance(value, str) else None  # numbers: compared as numbers


def report_line(name, value):
    return (name.ljust(19) if 3 <= len(name) <= 18 else name) + "  :  " + value


def sheet_rows(workbook):
    """The cells of the first sheet as {ref: (type, text)} and the sheet's XML root."""
    with zipfile.ZipFile(workbook) as z:
        root = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
        shared = []
        if "xl/sharedStrings.xml" in z.namelist():
            strings = ET.fromstring(z.read("xl/sharedStrings.xml"))
            shared = ["".join(t.text or "" for t in si.iter(f"{{{NS['m']}}}t")) for si in strings]
    cells = {}
    for c in root.iter(f"{{{NS['m']}}}c"):
        kind = c.get("t", "n")
        if kind == "inlineStr":
            text = "".join(t.text or "" for t in c.iter(f"{{{NS['m']}}}t"))
        else:
            v = c.find("m:v", NS)
            text = v.text if v is not None else ""
            if kind == "s":
                text = shared[int(text)]
        cells[c.get("r")] = (kind, text)
    return cells, root


def column(index):
    name = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        name = chr(65 + rest) + name
    return name


class TableValues(CliTestCase):
    temp_prefix = "wurlo-values-test-"

    def typed(self, path):
        code, out, err = self.run_cli("--typed", "--json", "--no-report", path)
        self.assertEqual((code, err), (0, b""))
        return self.json_lines(out)[0]

    def test_real_files_give_exactly_the_typed_values(self):
        for name in ("mailbox.prt.6", "cube.prt", "GB_Yang.prt.1", "motor.asm.16"):
            with self.subTest(file=name):
                path = real_file(name)
                truth = self.typed(path)
                names = [p["name"] for p in truth["parameters"]] + ["NOT_IN_THIS_MODEL"]
                args = [a for n in names for a in ("-p", n)]
                code, out, err = self.run_cli("--values", "table", "--json", "-o", self.out, *args, path)
                self.assertEqual((code, err), (0, b""))
                line = self.json_lines(out)[0]
                self.assertEqual(line["source"], "table")
                self.assertEqual(line["status"], "Datei gespeichert")
                got = line["parameters"]
                self.assertEqual([p["name"] for p in got], names)
                for want, have in zip(truth["parameters"], got):
                    self.assertEqual(have["type"], want["type"], have)
                    text = typed_text(want)
                    if text is None:
                        self.assertEqual(float(have["value"]), want["value"], have)
                    else:
                        self.assertEqual(have["value"], text, have)
                self.assertEqual(got[-1], {"name": "NOT_IN_THIS_MODEL", "value": NOT_SET, "type": None})
                self.assertEqual(line["components"], [c["name"] for c in truth["components"]])

                # The report: its layout as ever, the values from the table.
                report = self.local(line["report"]).read_bytes().decode(self.report_encoding).split("\r\n")
                values = [self.in_report_code_page(report_line(p["name"], p["value"])) for p in got]
                self.assertEqual(report[3:3 + len(values)], values)
                if name.startswith("motor"):
                    # Components the text cut does not find in this release.
                    self.assertTrue(line["components"])
                    start = report.index("folgende Teile sind in diese Baugruppe eingebaut:")
                    self.assertEqual(report[start - 1], "\r")
                    self.assertEqual(report[start + 1:start + 1 + len(line["components"])], line["components"])
                    self.assertTrue(report[start + 1 + len(line["components"])].startswith("-----"))

    def test_text_output_carries_the_table_values(self):
        path = real_file("mailbox.prt.6")
        code, out, err = self.run_cli("--values", "table", "-p", "PART_TYPE", "-p", "SOURCE_DOC_TYPE",
                                      "-o", self.out, path)
        self.assertEqual((code, err), (0, b""))
        self.assertIn(b"\nPART_TYPE  :  Standard\nSOURCE_DOC_TYPE  :  DOC\n", out)

    def test_the_table_is_the_default_and_the_text_cut_is_kept_for_who_asks(self):
        # The byte cut runs on into the next records in files of later
        # releases; the table holds the value.
        rows = [
            ("mailbox.prt.6", "CAGE_CODE", "34860", "34860334860"),
            ("mailbox.prt.6", "SHELF_LIFE_UNIT", "dy", "dy3dy"),
            ("leaf.prt.1", "PART_TYPE", "Standard", None),
        ]
        for name, parameter, true_value, text_value in rows:
            with self.subTest(file=name, parameter=parameter):
                path = real_file(name)
                args = ["--json", "-p", parameter, "-o", self.out, path]
                default = self.run_cli(*args)
                self.assertEqual(default, self.run_cli("--values", "table", *args))
                line = self.json_lines(default[1])[0]
                self.assertEqual((line["source"], line["status"]), ("table", "Datei gespeichert"))
                self.assertEqual(line["parameters"][0]["value"], true_value)
                code, out, err = self.run_cli("--values", "text", *args)
                self.assertEqual((code, err), (0, b""))
                text = self.json_lines(out)[0]
                self.assertNotIn("source", text)
                self.assertNotIn("type", text["parameters"][0])
                if text_value:
                    self.assertEqual(text["parameters"][0]["value"], text_value)
                else:
                    self.assertTrue(text["parameters"][0]["value"].startswith("StandardTITLE"))

    def test_text_mode_is_the_byte_cut_byte_for_byte(self):
        for path in [EXAMPLES / "getriebe.asm.3", EXAMPLES / "deckel.prt.6"]:
            with self.subTest(file=path.name):
                args = ["-p", "BENENNUNG", "-p", "MATERIAL", "-o", self.out, path]
                code, out, err = self.run_cli("--values", "text", "--json", *args)
                self.assertEqual((code, err), (0, b""))
                self.assertNotIn(b'"source"', out)
                self.assertNotIn(b'"type"', out)
                self.assertEqual(self.json_lines(out)[0]["status"], "Datei gespeichert")
                text_report = (self.out / (path.name.split(".")[0] + "__Parameter.txt")).read_bytes()
                code, out, err = self.run_cli(*args)
                self.assertEqual((code, err), (0, b""))
                # No table in these files: the default gives the same report.
                self.assertEqual((self.out / (path.name.split(".")[0] + "__Parameter.txt")).read_bytes(),
                                 text_report)

    def test_a_file_without_a_table_falls_back_to_the_text_and_says_so(self):
        path = EXAMPLES / "getriebe.asm.3"
        names = ["-p", "BENENNUNG", "-p", "GEWICHT"]
        _, text_out, _ = self.run_cli("--values", "text", "--json", *names, "-o", self.out, path)
        text_report = (self.out / "getriebe__Parameter.txt").read_bytes()
        code, out, err = self.run_cli("--values", "table", "--json", *names, "-o", self.out, path)
        self.assertEqual((code, err), (0, b""))
        line, before = self.json_lines(out)[0], self.json_lines(text_out)[0]
        self.assertEqual(line["source"], "text")
        self.assertEqual(line["status"], "Datei gespeichert (Textwerte, keine Tabelle)")
        self.assertEqual([(p["name"], p["value"]) for p in line["parameters"]],
                         [(p["name"], p["value"]) for p in before["parameters"]])
        self.assertEqual([p["type"] for p in line["parameters"]], [None, None])
        self.assertEqual(line["components"], before["components"])
        self.assertEqual((self.out / "getriebe__Parameter.txt").read_bytes(), text_report)
        code, out, err = self.run_cli("--values", "table", *names, "-o", self.out, path)
        self.assertEqual((code, err), (0, b""))
        self.assertEqual(out.splitlines()[2], b"no readable parameter table: values cut from the text")

    def test_a_table_cut_short_keeps_the_components_the_typed_reader_found(self):
        # The values go the text's way; the component list stays the typed
        # reader's, which keeps a component named ASSEMBLY... that the text
        # cut leaves out.
        whole = typed_model_files.model_file([("BENENNUNG", "Rahmen"), ("MATERIAL", "S235")],
                                             ["ASSEMBLY_UNTER", "WELLE"])
        path = self.tmp / "rahmen.asm.1"
        path.write_bytes(whole[:whole.index(b"MATERIAL") + 4])
        self.assertFalse(self.typed(path)["complete"])
        code, out, err = self.run_cli("--json", "-o", self.out, path)
        self.assertEqual((code, err), (0, b""))
        line = self.json_lines(out)[0]
        self.assertEqual((line["source"], line["status"]), ("text", "Datei gespeichert (Textwerte, keine Tabelle)"))
        self.assertEqual(line["components"], ["ASSEMBLY_UNTER", "WELLE"])
        report = (self.out / "rahmen__Parameter.txt").read_bytes().decode("utf-8").split("\r\n")
        start = report.index("folgende Teile sind in diese Baugruppe eingebaut:")
        self.assertEqual(report[start + 1:start + 3], ["ASSEMBLY_UNTER", "WELLE"])
        # The byte cut, asked for, keeps its own list.
        code, out, err = self.run_cli("--values", "text", "--json", "-o", self.out, path)
        self.assertEqual(self.json_lines(out)[0]["components"], ["WELLE"])

    def test_every_real_file_reads_whole_with_its_components(self):
        if not REALDATA.is_dir():
            self.skipTest("no real model files")
        code, out, err = self.run_cli("--typed", "--json", "--no-report", "--batch", REALDATA)
        self.assertEqual((code, err), (0, b""))
        typed = {l["file"]: l for l in self.json_lines(out)}
        code, out, err = self.run_cli("--batch", REALDATA, "--json", "-o", self.out)
        self.assertEqual(code, 0, err)
        table = {l["file"]: l for l in self.json_lines(out)}
        self.assertEqual(sorted(table), sorted(typed))
        # Templates of an empty assembly hold no component.
        without_components = {"GB_Yang.asm.1", "inlbs_asm_design.asm", "mm_kg_sec_assy.asm"}
        for file, truth in typed.items():
            with self.subTest(file=Path(file).name):
                self.assertEqual((truth["complete"], truth.get("problem")), (True, None))
                self.assertTrue(truth.get("componentsComplete", True), truth.get("componentsProblem"))
                self.assertEqual((table[file]["source"], table[file]["status"]), ("table", "Datei gespeichert"))
                if truth["modelType"].startswith("ASSEMBLY"):
                    self.assertEqual(table[file]["components"], [c["name"] for c in truth["components"]])
                    self.assertEqual(not truth["components"], self.local(file).name in without_components)

    def test_batch_with_workers_gives_what_one_thread_gives(self):
        if not REALDATA.is_dir():
            self.skipTest("no real model files")
        runs = []
        for jobs in ("1", "4"):
            out = self.tmp / f"out{jobs}"
            out.mkdir()
            code, stdout, _ = self.run_cli("--batch", REALDATA, "--values", "table", "--json", "--jobs", jobs,
                                           "-p", "DESCRIPTION", "-p", "PART_TYPE", "-o", out)
            self.assertEqual(code, 0)
            lines = self.json_lines(stdout)
            for l in lines:
                l.pop("report")
            runs.append((lines, {p.name: p.read_bytes() for p in out.iterdir()}))
        self.assertEqual(runs[0], runs[1])
        self.assertTrue(all(l["source"] == "table" for l in runs[0][0]), runs[0][0])


class Workbook(CliTestCase):
    temp_prefix = "wurlo-xlsx-test-"

    def test_the_workbook_holds_the_csv_rows_with_numbers_as_numbers(self):
        if not REALDATA.is_dir():
            self.skipTest("no real model files")
        names = ["DESCRIPTION", "CDJZL", "CTYZYS", "CTY", "MODELED_BY"]
        args = [a for n in names for a in ("-p", n)]
        code, _, err = self.run_cli("--batch", REALDATA, "--values", "table", *args, "-o", self.out,
                                    "--csv", self.tmp / "t.csv", "--xlsx", self.tmp / "t.xlsx")
        self.assertEqual(code, 0, err)
        rows = list(csv.reader(io.StringIO((self.tmp / "t.csv").read_bytes().decode("utf-8-sig"), newline="")))
        cells, root = sheet_rows(self.tmp / "t.xlsx")
        self.assertEqual(rows[0], ["Datei"] + names + ["Bauteile"])
        numbers = 0
        for r, row in enumerate(rows):
            for c, field in enumerate(row):
                ref = f"{column(c)}{r + 1}"
                # The CSV neutralises what a spreadsheet would run as a formula;
                # the workbook's inline strings need no such care.
                if field.startswith("'") and field[1:2] in ("=", "+", "-", "@", "\t", "\r"):
                    field = field[1:]
                if field == "":
                    self.assertNotIn(ref, cells)
                    continue
                kind, text = cells[ref]
                header = rows[0][c]
                if r > 0 and header in ("CDJZL", "CTYZYS", "Bauteile") and field != NOT_SET:
                    self.assertEqual(kind, "n", (ref, field))
                    self.assertEqual(float(text), float(field), ref)
                    numbers += 1
                else:
                    self.assertIn(kind, ("s", "inlineStr", "str"), (ref, field))
                    self.assertEqual(text, field, ref)
        self.assertGreater(numbers, 3)
        # A yes/no parameter stays text.
        yes_no = [cells[f"E{r + 1}"] for r, row in enumerate(rows) if r > 0 and row[4] in ("YES", "NO")]
        self.assertTrue(yes_no)
        self.assertTrue(all(kind != "n" for kind, _ in yes_no))
        pane = root.find("m:sheetViews/m:sheetView/m:pane", NS)
        self.assertEqual((pane.get("ySplit"), pane.get("topLeftCell"), pane.get("state")), ("1", "A2", "frozen"))
        self.assertEqual(len(root.findall("m:cols/m:col", NS)), len(names) + 2)

    def test_single_files_and_the_typed_mode_write_workbooks_too(self):
        files = [EXAMPLES / "getriebe.asm.3", EXAMPLES / "deckel.prt.6"]
        for mode in ([], ["--typed", "--no-report"]):
            with self.subTest(mode=mode):
                target = self.tmp / "t.xlsx"
                code, _, err = self.run_cli(*mode, "-p", "BENENNUNG", "-o", self.out, "--csv", self.tmp / "t.csv",
                                            "--xlsx", target, *files)
                self.assertEqual((code, err), (0, b""))
                rows = list(csv.reader(io.StringIO((self.tmp / "t.csv").read_bytes().decode("utf-8-sig"),
                                                   newline="")))
                cells, _ = sheet_rows(target)
                self.assertEqual(cells["A1"][1], "Datei")
                self.assertEqual(cells["A3"][1], str(files[1]))
                self.assertEqual(cells["C2"], ("n", rows[1][2]))  # the assembly's component count
                self.assertEqual(cells.get("B2", ("", ""))[1], rows[1][1])

    def test_a_workbook_that_cannot_be_opened_stops_the_run_before_any_file(self):
        code, out, err = self.run_cli("-o", self.out, "--xlsx", self.tmp / "no" / "t.xlsx", EXAMPLES / "deckel.prt.6")
        self.assertEqual(code, 1)
        self.assertEqual(out, b"")
        self.assertIn(b'cannot write "' + bytes(self.tmp / "no" / "t.xlsx") + b'": no such folder', err)
        self.assertFalse((self.out / "deckel__Parameter.txt").exists())  # nothing was run
        code, out, err = self.run_cli("--batch", EXAMPLES, "-o", self.out, "--xlsx", self.out)
        self.assertEqual(code, 1)
        self.assertIn(b'cannot write "' + bytes(self.out) + b'": is a folder', err)


if __name__ == "__main__":
    main([TableValues, Workbook])
