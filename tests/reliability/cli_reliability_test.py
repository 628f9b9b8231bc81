#!/usr/bin/env python3
"""wurlo-cli on bad input, end to end: the built binary run as a process on
files and trees made in a temporary folder. Every case checks the exit code,
the English message on stderr and what the report holds (or that the
previous report survived), never how long anything took.

Cases that depend on permissions run the binary as the user "nobody" when
the test runs as root, since root reads and writes anything.

Usage: cli_reliability_test.py WURLO_CLI [TEST_NAME...]   or   --list
"""

import os
import shutil
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
from cli_harness import CliTestCase, main

def model_bytes(value=b"WELLE_40", newer=False):
    """A small part file whose BENENNUNG is `value`, read in a later block."""
    marker = b"\x14\xe3" if newer else b"\xf7\x13"
    return (b"#UGC:2 PART 1200 0\n#BasicData\n" + b"." * 5000 + b"BENENNUNG\x00x" + value + marker + b"\x01" * 16 + b"\n")


class ReliabilityCase(CliTestCase):
    temp_prefix = "wurlo-reliability-"
    temp_mode = 0o755  # the cases run as nobody must reach into it
    # A sanitizer build's settings reach the binary under test.
    inherited_variables = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")

    def run_cli(self, *args, as_nobody=False, cwd=None, timeout=600):
        return super().run_cli(*args, cwd=cwd, timeout=timeout, as_nobody=as_nobody)

    def make_shared(self, path):
        """Lets nobody into the folders of the test and write the output folder."""
        for folder in (self.tmp, self.out, self.home, self.home / ".config"):
            folder.chmod(0o777)


class BadModelFiles(ReliabilityCase):
    def test_zero_byte_file_gives_no_value(self):
        empty = self.tmp / "leer.prt.1"
        empty.write_bytes(b"")
        code, out, err = self.run_cli("--values", "text", "--json", "-o", self.out, empty)
        self.assertEqual((code, err), (0, b""))
        result = self.json_lines(out)[0]
        self.assertEqual(result["parameters"], [{"name": "BENENNUNG", "value": "- nicht belegt -"}])
        self.assertIn(b"BENENNUNG            :  - nicht belegt -\r\n", (self.out / "leer__Parameter.txt").read_bytes())

    def test_unreadable_file_is_said_and_its_report_claims_nothing(self):
        locked = self.tmp / "gesperrt.prt.1"
        locked.write_bytes(model_bytes())
        locked.chmod(0o000)
        self.make_shared(self.tmp)
        code, out, err = self.run_cli("--json", "-o", self.out, locked, as_nobody=True)
        self.assertEqual(code, 1)
        self.assertEqual(err.decode().splitlines(), [f'wurlo-cli: cannot read "{locked}": permission denied'])
        result = self.json_lines(out)[0]
        self.assertEqual(result["parameters"], [])
        self.assertIn("kann nicht gelesen werden", result["status"])
        self.assertNotIn(b"WELLE", (self.out / "gesperrt__Parameter.txt").read_bytes())

    def test_parameter_beyond_two_gib_in_a_sparse_file(self):
        # The file is read through a window of a few MiB, so any machine
        # can hold it.
        big = self.tmp / "gross.prt.1"
        position = 2**31 + 12345
        with open(big, "wb") as f:
            f.write(b"#UGC:2 PART 1200 0\n#BasicData\n")
            f.seek(position)
            f.write(b"BENENNUNG\x00xWELLE_GROSS\xf7\x13\n")
            f.truncate(3 * 2**30)
        if os.stat(big).st_blocks * 512 > 2**30:
            self.skipTest("this file system does not keep sparse files")
        code, out, err = self.run_cli("--values", "text", "--json", "-o", self.out, big)
        self.assertEqual((code, err), (0, b""))
        result = self.json_lines(out)[0]
        self.assertEqual(result["parameters"], [{"name": "BENENNUNG", "value": "WELLE_GROSS"}])

    def test_folder_named_as_model_file(self):
        folder = self.tmp / "ordner.prt.1"
        folder.mkdir()
        code, out, err = self.run_cli("--json", "-o", self.out, folder)
        self.assertEqual(code, 1)
        self.assertEqual(err.decode().splitlines(), [f'wurlo-cli: cannot read "{folder}": is a folder'])
        self.assertEqual(self.json_lines(out)[0]["parameters"], [])

    def test_odd_file_names(self):
        names = [b"mit blank.prt.1", b"quote\"und'.prt.1", b"100%.prt.1", b"%s%n.prt.1", b"-minus.prt.1",
                 b"zeilen\numbruch.prt.1", b"nicht\xff\xfeutf8.prt.1", b"\xe4\xf6\xfc.prt.1"]
        for raw in names:
            with self.subTest(name=raw):
                path = Path(os.fsdecode(os.fsencode(self.tmp) + b"/" + raw))
                path.write_bytes(model_bytes())
                code, out, err = self.run_cli("--values", "text", "--json", "-o", self.out, "--", path)
                self.assertEqual((code, err), (0, b""))
                result = self.json_lines(out)[0]
                self.assertEqual(result["parameters"], [{"name": "BENENNUNG", "value": "WELLE_40"}])
                base = raw.split(b".")[0]
                report = Path(os.fsdecode(os.fsencode(self.out) + b"/" + base + b"__Parameter.txt"))
                self.assertTrue(report.is_file(), report)
                # A line feed in the name is shown as text: the report keeps its lines.
                self.assertIn(os.fsencode(path).replace(b"\n", b"\\n"), report.read_bytes())

    def test_leading_minus_without_separator_is_a_usage_error(self):
        (self.tmp / "-minus.prt.1").write_bytes(model_bytes())
        code, out, err = self.run_cli("-o", self.out, "-minus.prt.1")
        self.assertEqual((code, out), (2, b""))
        self.assertIn(b"-minus.prt.1", err)
        self.assertEqual(list(self.out.iterdir()), [])

    def test_path_of_forty_thousand_characters(self):
        long_path = self.tmp / ("a" * 200) / ("b" * 39800 + ".prt.1")
        code, out, err = self.run_cli("--json", "-o", self.out, long_path)
        self.assertEqual(code, 1)
        self.assertIn(b"cannot read", err)
        self.assertIn(b"cannot write report", err)
        result = self.json_lines(out)[0]
        self.assertEqual((result["saved"], result["parameters"]), (False, []))

    def test_parameter_names_that_cannot_be_found(self):
        path = self.tmp / "teil.prt.1"
        path.write_bytes(model_bytes())
        rows = [("outside Windows-1252", "BENENNUNG\u4e2d"), ("5000 characters", "B" * 5000),
                ("not UTF-8", os.fsdecode(b"BENENNUNG\xff"))]
        for label, name in rows:
            with self.subTest(label):
                code, out, err = self.run_cli("--json", "-o", self.out, "-p", name, "-p", "BENENNUNG", path)
                self.assertEqual((code, err), (0, b""))
                values = [p["value"] for p in self.json_lines(out)[0]["parameters"]]
                self.assertEqual(values, ["- nicht belegt -", "WELLE_40"])


class OutputFolders(ReliabilityCase):
    def run_two_files(self, folder, as_nobody=False):
        first = self.tmp / "eins.prt.1"
        second = self.tmp / "zwei.prt.1"
        first.write_bytes(model_bytes(b"NEU_EINS"))
        second.write_bytes(model_bytes(b"NEU_ZWEI"))
        return self.run_cli("--json", "-o", folder, first, second, as_nobody=as_nobody)

    def assert_both_refused(self, code, out, err, reason):
        self.assertEqual(code, 1)
        lines = err.decode().splitlines()
        self.assertEqual(len(lines), 2, lines)
        for line in lines:
            self.assertRegex(line, r'^wurlo-cli: cannot write report ".*__Parameter\.txt": ' + reason + "$")
        results = self.json_lines(out)
        self.assertEqual([r["saved"] for r in results], [False, False])
        for r in results:
            self.assertIn("Datei nicht gespeichert", r["status"])

    def test_read_only_folder_keeps_the_previous_report(self):
        folder = self.tmp / "nurlesen"
        folder.mkdir()
        (folder / "eins__Parameter.txt").write_bytes(b"alter Bericht\r\n")
        self.make_shared(self.tmp)
        folder.chmod(0o555)
        code, out, err = self.run_two_files(folder, as_nobody=True)
        self.assert_both_refused(code, out, err, "permission denied")
        self.assertEqual(sorted(p.name for p in folder.iterdir()), ["eins__Parameter.txt"])
        self.assertEqual((folder / "eins__Parameter.txt").read_bytes(), b"alter Bericht\r\n")

    def test_full_file_system_keeps_the_previous_report(self):
        if os.geteuid() != 0 or not shutil.which("mount"):
            self.skipTest("mounting a small file system needs root")
        full = self.tmp / "voll"
        full.mkdir()
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", str(full)],
                          capture_output=True).returncode != 0:
            self.skipTest("cannot mount a tmpfs here")
        try:
            (full / "eins__Parameter.txt").write_bytes(b"alter Bericht\r\n")
            fd = os.open(full / "fueller", os.O_WRONLY | os.O_CREAT)
            try:
                while os.write(fd, b"\0" * 512) > 0:
                    pass
            except OSError:
                pass
            finally:
                os.close(fd)
            code, out, err = self.run_two_files(full)
            self.assert_both_refused(code, out, err, "no space left on the device")
            self.assertEqual(sorted(p.name for p in full.iterdir()), ["eins__Parameter.txt", "fueller"])
            self.assertEqual((full / "eins__Parameter.txt").read_bytes(), b"alter Bericht\r\n")
        finally:
            subprocess.run(["umount", str(full)], capture_output=True)

    def test_missing_folder_and_a_file_as_folder(self):
        plain = self.tmp / "datei"
        plain.write_bytes(b"x")
        for folder in (self.tmp / "fehlt", plain):
            with self.subTest(folder=folder):
                code, out, err = self.run_two_files(folder)
                self.assert_both_refused(code, out, err, "no such folder")
        self.assertEqual(plain.read_bytes(), b"x")


class BatchTrees(ReliabilityCase):
    def batch(self, tree, as_nobody=False):
        code, out, err = self.run_cli("--batch", tree, "--json", "-o", self.out, as_nobody=as_nobody)
        return code, self.json_lines(out), err.decode().splitlines()

    def test_symbolic_link_loop_is_not_followed(self):
        tree = self.tmp / "baum"
        (tree / "a").mkdir(parents=True)
        (tree / "a" / "teil.prt.1").write_bytes(model_bytes())
        (tree / "a" / "schleife").symlink_to(tree)
        (tree / "a" / "selbst").symlink_to(tree / "a")
        code, results, err = self.batch(tree)
        self.assertEqual(code, 0, err)
        self.assertEqual([r["file"] for r in results], [str(tree / "a" / "teil.prt.1")])
        self.assertEqual(err[-1], "wurlo-cli: 1 file processed, 0 problems")

    def test_unreadable_sub_folder_is_skipped(self):
        tree = self.tmp / "baum"
        (tree / "offen").mkdir(parents=True)
        (tree / "zu").mkdir()
        (tree / "offen" / "eins.prt.1").write_bytes(model_bytes())
        (tree / "zu" / "zwei.prt.1").write_bytes(model_bytes())
        self.make_shared(self.tmp)
        (tree / "zu").chmod(0o000)
        code, results, err = self.batch(tree, as_nobody=True)
        self.assertEqual(code, 0, err)
        self.assertEqual([r["file"] for r in results], [str(tree / "offen" / "eins.prt.1")])

    def test_hundred_thousand_entries_in_one_folder(self):
        tree = self.tmp / "viele"
        tree.mkdir()
        for i in range(100_000):
            name = f"teil{i:06d}.prt.1" if i % 1000 == 0 else f"notiz{i:06d}.txt"
            (tree / name).write_bytes(model_bytes() if i % 1000 == 0 else b"")
        code, results, err = self.batch(tree)
        self.assertEqual(code, 0, err[-3:])
        self.assertEqual([r["file"] for r in results], [str(tree / f"teil{i:06d}.prt.1") for i in range(0, 100_000, 1000)])
        self.assertTrue(all(r["parameters"][0]["value"] == "WELLE_40" for r in results))

    def test_depth_of_two_hundred_folders(self):
        tree = self.tmp / "tief"
        deepest = tree.joinpath(*["d"] * 200)
        deepest.mkdir(parents=True)
        (deepest / "unten.prt.1").write_bytes(model_bytes())
        (tree / "oben.asm.1").write_bytes(model_bytes())
        code, results, err = self.batch(tree)
        self.assertEqual(code, 0, err)
        self.assertEqual([r["file"] for r in results], [str(deepest / "unten.prt.1"), str(tree / "oben.asm.1")])
        self.assertEqual(results[0]["parameters"][0]["value"], "WELLE_40")


if __name__ == "__main__":
    main([BadModelFiles, OutputFolders, BatchTrees])
