#!/usr/bin/env python3
"""wurlo-cli end to end: the built binary run as a process on a temporary
folder, with HOME and XDG_CONFIG_HOME pointing into it and LC_ALL=C, and
stdout, stderr and the exit code checked separately.

Usage: cli_test.py WURLO_CLI [TEST_NAME...]   or   cli_test.py --list
"""

import importlib.util
import os
import re
import shutil
import sys
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
from cli_harness import EXAMPLES, REPO, CliTestCase, main

HYPHENS = b"-" * 50
# The one place the project keeps its version.
VERSION = re.search(r"project\(wurlo VERSION ([0-9.]+)", (REPO / "CMakeLists.txt").read_text()).group(1)
BENENNUNG = "BENENNUNG" + " " * 10 + "  :  "


def load_example_tables():
    """The parameter tables the example files were made from."""
    module_source = importlib.util.spec_from_file_location("make_examples", REPO / "scripts" / "make-examples.py")
    module = importlib.util.module_from_spec(module_source)
    module_source.loader.exec_module(module)
    return module


class CliCase(CliTestCase):
    def report(self, name):
        return (self.out / name).read_bytes()


class Usage(CliCase):
    def test_help_prints_the_usage_on_stdout(self):
        code, out, err = self.run_cli("--help")
        self.assertEqual(code, 0)
        self.assertIn(b"Usage:", out)
        self.assertIn(b"wurlo-cli [-p NAME]... [-o DIR] [--json]", out)
        self.assertEqual(err, b"")

    def test_version_prints_the_project_version(self):
        code, out, err = self.run_cli("--version")
        self.assertEqual((code, out, err), (0, f"wurlo-cli {VERSION}\n".encode(), b""))

    def test_usage_errors_exit_2_with_the_usage_on_stderr(self):
        for args in ([], ["-p"], ["-o"], ["--bogus", "x.prt.1"], ["-o", "out"]):
            with self.subTest(args=args):
                code, out, err = self.run_cli(*args)
                self.assertEqual(code, 2)
                self.assertEqual(out, b"")
                self.assertTrue(err.startswith(b"wurlo-cli: "), err)
                self.assertIn(b"Usage:", err)

    def test_options_the_mode_would_ignore_are_usage_errors(self):
        survey_takes = b"wurlo-cli: --survey takes no -p, -o, --json, --csv, --xlsx, --no-report or --latest\n"
        rows = [
            (["--jobs", "2", "x.prt.1"], b"wurlo-cli: --jobs needs --batch\n"),
            (["--typed", "--jobs", "2", "x.prt.1"], b"wurlo-cli: --jobs needs --batch\n"),
            (["--typed", "--survey", ".", "-p", "BENENNUNG"], survey_takes),
            (["--typed", "--survey", ".", "-p", ""], survey_takes),
            (["--typed", "--survey", ".", "-o", "out"], survey_takes),
            (["--typed", "--survey", ".", "--json"], survey_takes),
            (["--typed", "--survey", ".", "--csv", "t.csv"], survey_takes),
            (["--typed", "--survey", ".", "--no-report"], survey_takes),
            (["--typed", "--survey", ".", "--latest"], survey_takes),
            (["--typed", "--survey", ".", "--xlsx", "t.xlsx"], survey_takes),
            (["--typed", "--values", "table", "x.prt.1"],
             b"wurlo-cli: --values goes with the single-file and --batch modes, not with --typed\n"),
            (["--values", "tabelle", "x.prt.1"], b'wurlo-cli: --values takes text or table, not "tabelle"\n'),
            (["--xlsx", "-", "x.prt.1"], b"wurlo-cli: --xlsx needs a file name (a workbook cannot go to stdout)\n"),
            (["--csv", "t.xlsx", "--xlsx", "t.xlsx", "x.prt.1"], b"wurlo-cli: --csv and --xlsx name the same file\n"),
        ]
        for args, first_line in rows:
            with self.subTest(args=args):
                code, out, err = self.run_cli(*args)
                self.assertEqual((code, out), (2, b""))
                self.assertTrue(err.startswith(first_line), err)
                self.assertIn(b"Usage:", err)
        self.assertFalse((self.tmp / "t.csv").exists())


class ExampleFiles(CliCase):
    def test_assembly_text_output_and_report(self):
        # The README's example, by the byte cut; by default the same values
        # come with the line that says the file has no table to read.
        names = ["-p", "BENENNUNG", "-p", "MATERIAL", "-p", "GEWICHT", "-o", self.out, EXAMPLES / "getriebe.asm.3"]
        code, default_out, err = self.run_cli(*names)
        self.assertEqual((code, err), (0, b""))
        default_report = self.report("getriebe__Parameter.txt")
        code, out, err = self.run_cli("--values", "text", *names)
        self.assertEqual((code, err), (0, b""))
        report_path = str(self.out) + self.separator + "getriebe__Parameter.txt"
        components = ["GEHAEUSE_UNTERTEIL", "GEHAEUSE_OBERTEIL", "ANTRIEBSWELLE", "ABTRIEBSWELLE", "RITZEL_Z17",
                      "ZAHNRAD_Z51", "KUGELLAGER_6206", "KUGELLAGER_6208", "WELLENDICHTRING_30X47",
                      "PASSFEDER_A8X7X40", "DECKEL", "ÖLSCHRAUBE_M16"]
        expected = [str(EXAMPLES / "getriebe.asm.3"), "report: " + report_path,
                    "BENENNUNG  :  Stirnradgetriebe 2-stufig", "MATERIAL  :  Baugruppe", "GEWICHT  :  18.40 kg",
                    "components:"] + ["  " + c for c in components]
        self.assertEqual(out.decode("utf-8").splitlines(), expected)
        self.assertEqual(default_out.decode("utf-8").splitlines(),
                         expected[:2] + ["no readable parameter table: values cut from the text"] + expected[2:])
        self.assertEqual(self.report("getriebe__Parameter.txt"), default_report)

        lines = self.report("getriebe__Parameter.txt").split(b"\r\n")
        self.assertEqual(lines[:6], [b"Parameter zu Datei", os.fsencode(EXAMPLES / "getriebe.asm.3"), HYPHENS,
                                     (BENENNUNG + "Stirnradgetriebe 2-stufig").encode(),
                                     b"MATERIAL" + b" " * 11 + b"  :  Baugruppe",
                                     b"GEWICHT" + b" " * 12 + b"  :  18.40 kg"])
        self.assertEqual(lines[6], b"\r")
        self.assertEqual(lines[7], "folgende Teile sind in diese Baugruppe eingebaut:".encode())
        self.assertEqual(lines[8:20], [c.encode(self.report_encoding) for c in components])
        self.assertEqual(lines[20:22], [HYPHENS, f"WURLO {VERSION}".encode()])
        self.assertRegex(lines[22].decode(), r"^\d\d/\d\d/\d\d$")  # the C locale's short date
        self.assertEqual(lines[23:], [b""])  # the date line ends in CR LF, nothing follows

    def test_every_example_value_comes_out_whole(self):
        tables = load_example_tables()
        names = ["BENENNUNG", "MATERIAL", "GEWICHT", "ZEICHNUNGSNR"]
        args = [a for n in names for a in ("-p", n)]
        files = [(name, params) for name, _, _, _, params in tables.PARTS] + \
                [(tables.ASSEMBLY[0], tables.ASSEMBLY[3])]
        code, out, err = self.run_cli(*args, "--values", "text", "--json", "-o", self.out,
                                      *[EXAMPLES / f for f, _ in files])
        self.assertEqual((code, err), (0, b""))
        results = self.json_lines(out)
        self.assertEqual(len(results), len(files))
        for (file_name, params), result in zip(files, results):
            with self.subTest(file=file_name):
                self.assertEqual(result["file"], str(EXAMPLES / file_name))
                self.assertEqual(result["parameters"], [{"name": n, "value": params[n]} for n in names])
                self.assertTrue(result["saved"])
                self.assertEqual(result["status"], "Datei gespeichert")
        self.assertEqual(results[0]["components"], [])
        self.assertEqual(len(results[-1]["components"]), 12)

    def test_older_layout_and_wildfire_part_pinned(self):
        code, out, _ = self.run_cli("-p", "MATERIAL", "--json", "-o", self.out,
                                    EXAMPLES / "oelschraube_m16.prt.1", EXAMPLES / "ritzel_z17.prt.2")
        self.assertEqual(code, 0)
        values = [r["parameters"][0]["value"] for r in self.json_lines(out)]
        self.assertEqual(values, ["St 5.8 verzinkt", "16MnCr5"])

    def test_default_name_and_an_empty_name_ending_the_list(self):
        part = EXAMPLES / "deckel.prt.6"
        _, out, _ = self.run_cli("--values", "text", "--json", "-o", self.out, part)
        self.assertEqual(self.json_lines(out)[0]["parameters"], [{"name": "BENENNUNG", "value": "Lagerdeckel"}])
        _, out, _ = self.run_cli("--values", "text", "--json", "-o", self.out, "-p", "MATERIAL", "-p", "", "-p",
                                 "GEWICHT", part)
        self.assertEqual(self.json_lines(out)[0]["parameters"], [{"name": "MATERIAL", "value": "S235JR"}])
        _, out, _ = self.run_cli("--json", "-o", self.out, "-p", "", part)
        self.assertEqual(self.json_lines(out)[0]["parameters"], [])

    def test_default_output_folder_is_the_current_folder(self):
        code, out, _ = self.run_cli(EXAMPLES / "deckel.prt.6", cwd=self.out)
        self.assertEqual(code, 0)
        self.assertIn(f"report: .{self.separator}deckel__Parameter.txt\n".encode(), out)
        self.assertTrue((self.out / "deckel__Parameter.txt").is_file())

    def test_invalid_locale_environment_still_writes_the_report(self):
        code, _, err = self.run_cli("-o", self.out, EXAMPLES / "deckel.prt.6",
                                    env={"LC_ALL": "xx_XX.NOPE", "LANG": "yy_YY"})
        self.assertEqual(code, 0, err)
        date = self.report("deckel__Parameter.txt").split(b"\r\n")[-2]
        self.assertRegex(date.decode(), r"\d")


class Problems(CliCase):
    def test_missing_model_file_exits_1_and_still_writes_its_report(self):
        missing = self.tmp / "fehlt.prt.1"
        code, out, err = self.run_cli("--json", "-o", self.out, EXAMPLES / "deckel.prt.6", missing)
        self.assertEqual(code, 1)
        self.assertEqual(err.decode().splitlines(), [f'wurlo-cli: cannot read "{missing}": no such file'])
        first, second = self.json_lines(out)
        self.assertTrue(first["saved"])
        self.assertTrue(second["saved"])
        self.assertEqual(second["parameters"], [])
        self.assertTrue((self.out / "fehlt__Parameter.txt").is_file())

    @unittest.skipUnless(os.path.exists("/proc/self/mem"), "needs a file that opens but cannot be read")
    def test_file_that_opens_but_fails_to_read_exits_1(self):
        # /proc/self/mem opens like a file, but reading it from the start fails.
        code, out, err = self.run_cli("--json", "-o", self.out, "/proc/self/mem")
        self.assertEqual(code, 1)
        self.assertEqual(err.decode().splitlines(), ['wurlo-cli: cannot read "/proc/self/mem": read error'])
        (result,) = self.json_lines(out)
        self.assertEqual(result["parameters"], [])
        self.assertTrue(result["status"].startswith("Die Datei kann nicht gelesen werden: "))

    def test_folder_given_as_model_file_is_not_read(self):
        code, _, err = self.run_cli("-o", self.out, self.tmp)
        self.assertEqual(code, 1)
        self.assertIn(b"cannot read", err)

    def test_report_that_cannot_be_written(self):
        plain = self.tmp / "plain"
        plain.write_bytes(b"x")
        for folder in (self.tmp / "no" / "such", plain):
            with self.subTest(folder=folder):
                code, out, err = self.run_cli("--json", "-o", folder, EXAMPLES / "deckel.prt.6")
                self.assertEqual(code, 1)
                report = f"{folder}{self.separator}deckel__Parameter.txt"
                self.assertEqual(err.decode().splitlines(),
                                 [f'wurlo-cli: cannot write report "{report}": no such folder'])
                result = self.json_lines(out)[0]
                self.assertFalse(result["saved"])
                self.assertEqual(result["report"], report)
                self.assertNotIn("Datei gespeichert", result["status"])
                self.assertIn(report, result["status"])

    def test_read_only_folder_keeps_the_old_report(self):
        folder = self.tmp / "ro"
        folder.mkdir()
        old = folder / "deckel__Parameter.txt"
        old.write_bytes(b"old report")
        # Run as nobody where the tests run as root, who writes anywhere; the
        # model file where nobody can read it.
        model = self.tmp / "deckel.prt.6"
        shutil.copy(EXAMPLES / "deckel.prt.6", model)
        self.share_with_nobody()
        folder.chmod(0o555)
        code, out, err = self.run_cli("-o", folder, model, as_nobody=True)
        self.assertEqual(code, 1)
        self.assertIn(b"cannot write report", err)
        self.assertIn(b"permission denied", err)
        self.assertIn(b"(not written)", out)
        self.assertEqual(old.read_bytes(), b"old report")

    def test_file_names_that_are_not_utf8_still_give_valid_json(self):
        if self.windows:
            self.skipTest("Windows file names are UTF-16 text, never arbitrary bytes")
        odd = self.tmp / os.fsdecode(b"teil\xff\"\x01\\.prt.1")
        shutil.copy(EXAMPLES / "deckel.prt.6", odd)
        code, out, err = self.run_cli("--json", "-o", self.out, odd)
        self.assertEqual(code, 0, err)
        result = self.json_lines(out)[0]
        self.assertTrue(result["file"].endswith("teil\ufffd\"\x01\\.prt.1"))
        self.assertEqual(result["parameters"][0]["value"], "Lagerdeckel")


if __name__ == "__main__":
    main([Usage, ExampleFiles, Problems])
