#!/usr/bin/env python3
"""wurlo-cli summary table, newest versions, worker threads and the progress
line, run as a process over a tree made from the example model files in a
temporary folder (HOME and XDG_CONFIG_HOME inside it, LC_ALL=C); stdout,
stderr and the exit code are checked separately.

Usage: summary_test.py WURLO_CLI [TEST_NAME...]   or   summary_test.py --list
"""

import shutil
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
from cli_harness import EXAMPLES, CliTestCase, main

BOM = b"\xef\xbb\xbf"

# A name with a comma and quotes, which the CSV must quote; Windows takes no
# double quote in a file name, so there the quotes are single.
ODD = "sub/Teil, 'neu'.prt.1" if CliTestCase.windows else 'sub/Teil, "neu".prt.1'
TREE = {
    "deckel.prt.6": "deckel.prt.6",
    "deckel.prt.12": "deckel.prt.6",
    "getriebe.asm.3": "getriebe.asm.3",
    "sub/ritzel_z17.prt.2": "ritzel_z17.prt.2",
    "sub/ritzel_z17.prt.10": "zahnrad_z51.prt.2",
    ODD: "kugellager_6206.prt.1",
}
# Processing order: the start folder's parts, those below, then assemblies.
ORDER = ["deckel.prt.6", "deckel.prt.12", "sub/ritzel_z17.prt.2", "sub/ritzel_z17.prt.10", ODD, "getriebe.asm.3"]


class SummaryCase(CliTestCase):
    temp_prefix = "wurlo-summary-test-"

    def setUp(self):
        super().setUp()
        self.tree = self.tmp / "tree"
        for relative, source in TREE.items():
            path = self.tree / relative
            path.parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(EXAMPLES / source, path)

    def in_tree(self, relative):
        return self.shown(self.tree / relative)

    def reports(self):
        return {p.name: p.read_bytes() for p in sorted(self.out.iterdir())}


def quoted(field):
    if any(c in field for c in ',"\r\n'):
        return '"' + field.replace('"', '""') + '"'
    return field


class Summary(SummaryCase):
    def test_batch_table_has_one_row_per_file_in_processing_order(self):
        table = self.tmp / "summary.csv"
        names = ("-p", "BENENNUNG", "-p", "MATERIAL")
        code, out, err = self.run_cli("--batch", self.tree, *names, "-o", self.out, "--csv", table)
        self.assertEqual((code, err.decode()), (0, "wurlo-cli: 6 files processed, 0 problems\n"))
        self.assertIn(b"report: ", out, "the per-file output still goes to stdout")
        self.assertEqual(len(self.reports()), 4, "the reports are still written")

        data = table.read_bytes()
        self.assertTrue(data.startswith(BOM))
        self.assertTrue(data.endswith(b"\r\n"))
        self.assertNotIn(b"\n", data.replace(b"\r\n", b""), "every line ends in CR LF")
        lines = data[len(BOM):].decode("utf-8").split("\r\n")[:-1]
        self.assertEqual(lines[0], "Datei,BENENNUNG,MATERIAL,Bauteile")
        self.assertEqual([line.rsplit(",", 3)[0] for line in lines[1:]],
                         [quoted(self.in_tree(r)) for r in ORDER])

        # The values are the ones the same files give one by one.
        for relative, line in zip(ORDER, lines[1:]):
            with self.subTest(file=relative):
                code, single, _ = self.run_cli(*names, "-o", self.out, self.in_tree(relative))
                values = [l.split("  :  ", 1)[1] for l in single.decode().splitlines() if "  :  " in l]
                components = single.decode().split("components:\n")[1].count("\n") if b"components:" in single else ""
                self.assertEqual(line, ",".join([quoted(self.in_tree(relative))] + values + [str(components)]))
        self.assertEqual(lines[-1].rsplit(",", 1)[1], "12", "an assembly's component count")
        self.assertEqual(lines[1].rsplit(",", 1)[1], "", "empty for a part file")

    def test_table_on_stdout_keeps_stdout_for_the_table_alone(self):
        code, out, err = self.run_cli("--batch", self.tree, "-o", self.out, "--csv", "-")
        self.assertEqual((code, err.decode()), (0, "wurlo-cli: 6 files processed, 0 problems\n"))
        self.assertTrue(out.startswith(BOM + b"Datei,BENENNUNG,Bauteile\r\n"))
        self.assertEqual(out.count(b"\r\n"), 7)
        self.assertEqual(len(self.reports()), 4)
        # JSON lines give way to the table as well.
        code, json_out, _ = self.run_cli("--batch", self.tree, "-o", self.out, "--csv", "-", "--json")
        self.assertEqual(json_out, out)

    def test_table_for_single_files(self):
        code, out, err = self.run_cli("-o", self.out, "--csv", "-", self.in_tree("getriebe.asm.3"),
                                      self.tmp / "fehlt.prt.1")
        self.assertEqual(code, 1)
        self.assertIn("fehlt.prt.1", err.decode())
        lines = out[len(BOM):].decode().split("\r\n")
        self.assertEqual(lines[1], f"{self.in_tree('getriebe.asm.3')},Stirnradgetriebe 2-stufig,12")
        self.assertEqual(lines[2], f"{self.tmp / 'fehlt.prt.1'},,", "a file that cannot be read has no values")

    def test_table_that_cannot_be_written(self):
        table = self.tmp / "summary.csv"
        table.write_bytes(b"older table")
        rows = [
            (self.tmp / "gone" / "summary.csv", f'cannot write "{self.tmp / "gone" / "summary.csv"}"'),
            (self.out, f'cannot write "{self.out}": is a folder'),
        ]
        for target, message in rows:
            with self.subTest(target=str(target)):
                code, out, err = self.run_cli("--batch", self.tree, "-o", self.out, "--csv", target)
                self.assertEqual((code, out), (1, b""))
                self.assertIn(message, err.decode())
        self.assertEqual(table.read_bytes(), b"older table")
        self.assertEqual(sorted(p.name for p in self.tmp.iterdir()), ["home", "out", "summary.csv", "tree"],
                         "no temporary file is left behind")


class Batch(SummaryCase):
    def test_latest_processes_only_the_highest_version_of_each_model(self):
        code, out, err = self.run_cli("--batch", self.tree, "-o", self.out, "--csv", "-", "--latest")
        self.assertEqual((code, err.decode()), (0, "wurlo-cli: 4 files processed, 0 problems\n"))
        files = [line.rsplit(",", 2)[0] for line in out[len(BOM):].decode().split("\r\n")[1:-1]]
        self.assertEqual(files, [quoted(self.in_tree(r)) for r in
                                 ["deckel.prt.12", "sub/ritzel_z17.prt.10", ODD, "getriebe.asm.3"]])

    def test_any_number_of_jobs_gives_the_same_output_and_reports(self):
        results = []
        for jobs in ("1", "2", "7"):
            shutil.rmtree(self.out)
            self.out.mkdir()
            code, out, err = self.run_cli("--batch", self.tree, "-o", self.out, "--jobs", jobs, "-p", "BENENNUNG",
                                          "-p", "WERKSTOFF")
            self.assertEqual(code, 0)
            results.append((out, err, self.reports()))
        self.assertEqual(results[1], results[0])
        self.assertEqual(results[2], results[0])

    def test_progress_line_only_on_a_terminal(self):
        if self.windows:
            self.skipTest("Wine redraws a terminal's output with escape sequences of its own")
        code, out, err = self.run_cli("--batch", self.tree, "-o", self.out)
        self.assertEqual(err.decode(), "wurlo-cli: 6 files processed, 0 problems\n")

        code, text = self.run_cli_on_terminal("--batch", self.tree, "-o", self.out)
        self.assertEqual(code, 0)
        self.assertIn("6 of 6 files, ", text)
        self.assertIn(" files/s", text)
        # The line is wiped before the closing summary, which stands alone.
        self.assertTrue(text.rstrip().endswith("wurlo-cli: 6 files processed, 0 problems"))
        self.assertIn("\r" + " " * len("6 of 6 files, "), text)


if __name__ == "__main__":
    main([Summary, Batch])
