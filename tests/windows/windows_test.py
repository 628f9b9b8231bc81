"""wurlo-cli as a Windows program (under Wine): paths with drive letters and
"\\", the long form of paths and paths beyond 260 characters, names beyond the
ANSI code page (also for a workbook), the bytes of the report (Windows-1252 and CRLF), a report that
another program holds open, and Ctrl+C during a folder run."""

import os
import shutil
import signal
import subprocess
import sys
import time
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from cli_harness import EXAMPLES, CliTestCase, main  # noqa: E402


def windows_path(path):
    """The Windows name of a path of this machine: Wine shows / as drive Z:."""
    return "Z:" + str(path).replace("/", "\\")


class WindowsCase(CliTestCase):
    temp_prefix = "wurlo-windows-test-"

    def reports_in(self, folder):
        return sorted(p.name for p in folder.iterdir())

    def assert_no_temporaries(self, folder):
        self.assertEqual([n for n in os.listdir(folder) if n.startswith(".wurlo-")], [])


class Paths(WindowsCase):
    def test_drive_letters_and_backslashes(self):
        model = windows_path(EXAMPLES / "getriebe.asm.3")
        code, out, err = self.run_cli("-o", windows_path(self.out), model)
        self.assertEqual((code, err), (0, b""))
        report = windows_path(self.out) + "\\getriebe__Parameter.txt"
        self.assertEqual(out.decode().splitlines()[:2], [model, "report: " + report])
        lines = (self.out / "getriebe__Parameter.txt").read_bytes().split(b"\r\n")
        self.assertEqual(lines[:2], [b"Parameter zu Datei", model.encode()])

    def test_long_paths_and_the_long_form(self):
        deep = self.tmp
        for level in range(8):
            deep = deep / (f"ebene{level}_" + "x" * 40)
        deep.mkdir(parents=True)
        shutil.copy(EXAMPLES / "deckel.prt.6", deep / "deckel.prt.6")
        self.assertGreater(len(windows_path(deep / "deckel__Parameter.txt")), 300)
        for name, folder in (("plain", windows_path(deep)), ("long form", "\\\\?\\" + windows_path(deep))):
            with self.subTest(name):
                (deep / "deckel__Parameter.txt").unlink(missing_ok=True)
                code, _, err = self.run_cli("-o", folder, folder + "\\deckel.prt.6")
                self.assertEqual((code, err), (0, b""))
                report = (deep / "deckel__Parameter.txt").read_bytes()
                self.assertTrue(report.startswith(b"Parameter zu Datei\r\n"))
                self.assertIn(b"Lagerdeckel", report)
        self.assert_no_temporaries(deep)

    def test_names_beyond_the_ansi_code_page(self):
        # "Č" and "ő" are in no Western code page: only UTF-16 names carry them.
        folder = self.tmp / "Öl-Behälter Čech ő"
        folder.mkdir()
        shutil.copy(EXAMPLES / "deckel.prt.6", folder / "Gehäuse-Ďeckel.prt.1")
        code, out, err = self.run_cli("--json", "-o", folder, folder / "Gehäuse-Ďeckel.prt.1")
        self.assertEqual((code, err), (0, b""))
        result = self.json_lines(out)[0]
        self.assertTrue(result["file"].endswith("Öl-Behälter Čech ő/Gehäuse-Ďeckel.prt.1"), result["file"])
        self.assertTrue(result["saved"])
        self.assertIn("Gehäuse-Ďeckel__Parameter.txt", os.listdir(folder))

    def test_a_workbook_in_folders_of_any_name(self):
        # The workbook library opens its files itself: "ä" is in the ANSI
        # code page, "Č" in none, and neither may keep a workbook out.
        for name in ("Zeichnungen Gehäuse", "Čech ő"):
            with self.subTest(name):
                folder = self.tmp / name
                folder.mkdir()
                workbook = folder / "Übersicht ő.xlsx"
                code, _, err = self.run_cli("-o", self.out, "--xlsx", workbook, EXAMPLES / "deckel.prt.6")
                self.assertEqual((code, err), (0, b""))
                with zipfile.ZipFile(workbook) as z:
                    self.assertIn(b"Lagerdeckel", z.read("xl/worksheets/sheet1.xml"))
                self.assert_no_temporaries(folder)


class ReportBytes(WindowsCase):
    def test_report_is_windows_1252_with_crlf_and_stdout_utf8(self):
        code, out, err = self.run_cli("-o", self.out, EXAMPLES / "getriebe.asm.3")
        self.assertEqual((code, err), (0, b""))
        report = (self.out / "getriebe__Parameter.txt").read_bytes()
        self.assertIn(b"\r\n\xd6LSCHRAUBE_M16\r\n", report)
        self.assertNotIn(b"\xc3", report)
        self.assertEqual(report.count(b"\n"), report.count(b"\r\n"))
        # Standard output is the same UTF-8 with line feeds as on Linux.
        self.assertIn("  ÖLSCHRAUBE_M16\n".encode(), out)
        self.assertNotIn(b"\r", out)

    def test_a_character_beyond_windows_1252_becomes_a_question_mark(self):
        folder = self.tmp / "Čech"
        folder.mkdir()
        shutil.copy(EXAMPLES / "deckel.prt.6", folder / "deckel.prt.6")
        code, _, err = self.run_cli("-o", self.out, folder / "deckel.prt.6")
        self.assertEqual((code, err), (0, b""))
        lines = (self.out / "deckel__Parameter.txt").read_bytes().split(b"\r\n")
        self.assertEqual(lines[1], os.fsencode(self.tmp / "?ech" / "deckel.prt.6"))


class HeldReport(WindowsCase):
    def test_a_report_held_open_by_another_program_keeps_the_old_one(self):
        old = self.out / "deckel__Parameter.txt"
        old.write_bytes(b"the previous report\r\n")
        holder = subprocess.Popen(self.runner + [os.environ["WURLO_HOLD_FILE"], windows_path(old)],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=self.environment())
        try:
            self.assertEqual(holder.stdout.readline().rstrip(), b"held")
            code, out, err = self.run_cli("-o", self.out, EXAMPLES / "deckel.prt.6")
            self.assertEqual(code, 1, err)
            self.assertIn(b"cannot write report", err)
            self.assertIn(b": in use by another program\n", err)
            self.assertIn(b"(not written)", out)
            self.assertEqual(old.read_bytes(), b"the previous report\r\n")
            self.assert_no_temporaries(self.out)
        finally:
            holder.stdin.close()
            holder.wait(timeout=60)
        # Let go, the next run replaces it.
        code, _, err = self.run_cli("-o", self.out, EXAMPLES / "deckel.prt.6")
        self.assertEqual((code, err), (0, b""))
        self.assertIn(b"Lagerdeckel", old.read_bytes())


class CtrlC(WindowsCase):
    def test_ctrl_c_during_a_batch_completes_the_file_in_hand(self):
        vault = self.tmp / "vault"
        vault.mkdir()
        for n in range(1500):
            shutil.copy(EXAMPLES / "getriebe.asm.3", vault / f"g{n}.asm.3")
        argv = self.runner + [self.cli, "--batch", str(vault), "-o", str(self.out), "--jobs", "2"]
        run = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=self.environment(),
                               cwd=self.tmp)
        # Wine turns the interrupt signal into the console's Ctrl+C event.
        deadline = time.monotonic() + 60
        while len(os.listdir(self.out)) < 20 and time.monotonic() < deadline:
            time.sleep(0.05)
        run.send_signal(signal.SIGINT)
        _, err = run.communicate(timeout=120)
        self.assertEqual(run.returncode, 130, err)
        self.assertRegex(err.decode(), r"^wurlo-cli: stopped \(interrupted\) after \d+ of 1500 files\n$")
        self.assert_no_temporaries(self.out)
        reports = os.listdir(self.out)
        self.assertLess(len(reports), 1500)
        for name in reports:
            report = (self.out / name).read_bytes()
            self.assertTrue(report.startswith(b"Parameter zu Datei\r\n"), name)
            self.assertTrue(report.endswith(b"\r\n") and b"WURLO " in report, name)


if __name__ == "__main__":
    main([Paths, ReportBytes, HeldReport, CtrlC])
