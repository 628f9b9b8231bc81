#!/usr/bin/env python3
"""wurlo-cli --batch end to end: the built binary run as a process over a
tree made from the example model files in a temporary folder, with HOME and
XDG_CONFIG_HOME pointing into it and LC_ALL=C; stdout, stderr and the exit
code are checked separately.

Usage: cli_batch_test.py WURLO_CLI [TEST_NAME...]   or   cli_batch_test.py --list
"""

import json
import os
import shutil
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
from cli_harness import EXAMPLES, CliTestCase, main

# The tree: relative path -> example file it is a copy of (None = a folder).
# The start folder's own files come before those of its sub-folders, parts
# before assemblies, and version 10 after version 2 of the same model.
TREE = {
    "getriebe.asm.3": "getriebe.asm.3",
    "deckel.prt.6": "deckel.prt.6",
    "notes.txt": "deckel.prt.6",
    "a_sub/ritzel_z17.prt.10": "zahnrad_z51.prt.2",
    "a_sub/ritzel_z17.prt.2": "ritzel_z17.prt.2",
    "a_sub/inner/kugellager_6206.PRT.1": "kugellager_6206.prt.1",
    "b_sub/.versteckt/passfeder_a8x7x40.prt.1": "passfeder_a8x7x40.prt.1",
    "b_sub/getriebe.asm.4": "getriebe.asm.3",
}
ORDER = ["deckel.prt.6", "a_sub/ritzel_z17.prt.2", "a_sub/ritzel_z17.prt.10", "a_sub/inner/kugellager_6206.PRT.1",
         "b_sub/.versteckt/passfeder_a8x7x40.prt.1", "getriebe.asm.3", "b_sub/getriebe.asm.4"]


class BatchCase(CliTestCase):
    temp_prefix = "wurlo-batch-test-"

    def setUp(self):
        super().setUp()
        self.tree = self.tmp / "tree"
        self.tree.mkdir()

    def make_tree(self, entries):
        for relative, source in entries.items():
            path = self.tree / relative
            if source is None:
                path.mkdir(parents=True, exist_ok=True)
            else:
                path.parent.mkdir(parents=True, exist_ok=True)
                shutil.copyfile(EXAMPLES / source, path)

    def in_tree(self, relative):
        return self.shown(self.tree / relative)


class Batch(BatchCase):
    def test_text_output_is_that_of_the_same_files_given_one_by_one(self):
        self.make_tree(TREE)
        names = ("-p", "BENENNUNG", "-p", "MATERIAL")
        code, out, err = self.run_cli("--batch", self.tree, *names, "-o", self.out)
        self.assertEqual(err.decode(), "wurlo-cli: 7 files processed, 0 problems\n")
        self.assertEqual(code, 0)

        single_code, single_out, single_err = self.run_cli(*names, "-o", self.out,
                                                           *[self.in_tree(f) for f in ORDER])
        self.assertEqual((single_code, single_err), (0, b""))
        self.assertEqual(out.decode(), single_out.decode())
        # Each file's block starts with its path, in the order of the walk.
        blocks = [block.splitlines()[0] for block in out.decode().split("\n\n")]
        self.assertEqual(blocks, [self.in_tree(f) for f in ORDER])

    def test_one_report_per_model_and_the_last_version_processed_wins(self):
        self.make_tree(TREE)
        code, _, _ = self.run_cli("--batch", self.tree, "-o", self.out)
        self.assertEqual(code, 0)
        self.assertEqual(sorted(p.name for p in self.out.iterdir()),
                         ["deckel__Parameter.txt", "getriebe__Parameter.txt", "kugellager_6206__Parameter.txt",
                          "passfeder_a8x7x40__Parameter.txt", "ritzel_z17__Parameter.txt"])
        # ritzel_z17.prt.10 holds the gear's values and is processed after .2.
        ritzel = (self.out / "ritzel_z17__Parameter.txt").read_bytes()
        self.assertIn(b"Zahnrad z51 m2.5", ritzel)
        self.assertIn(os.fsencode(self.in_tree("a_sub/ritzel_z17.prt.10")), ritzel)
        getriebe = (self.out / "getriebe__Parameter.txt").read_bytes()
        self.assertIn(os.fsencode(self.in_tree("b_sub/getriebe.asm.4")), getriebe)

    def test_json_lines_in_walk_order_with_the_given_names(self):
        self.make_tree(TREE)
        code, out, err = self.run_cli("--batch", str(self.tree) + "/", "--json", "-p", "GEWICHT", "-o", self.out,
                                      "--jobs", "3")
        self.assertEqual(code, 0, err)
        results = [json.loads(line) for line in out.decode("utf-8").splitlines()]
        self.assertEqual([r["file"] for r in results], [self.in_tree(f) for f in ORDER])
        # The example files hold no parameter table: by default their values
        # are cut from the text, and each line says so.
        self.assertEqual(results[0]["parameters"], [{"name": "GEWICHT", "value": "0.45 kg", "type": None}])
        self.assertEqual(results[2]["parameters"], [{"name": "GEWICHT", "value": "1.37 kg", "type": None}])
        self.assertTrue(all(r["source"] == "text" for r in results))
        self.assertTrue(all(r["saved"] for r in results))
        self.assertEqual(len(results[-1]["components"]), 12)
        self.assertEqual(err.decode().splitlines()[-1], "wurlo-cli: 7 files processed, 0 problems")

    def test_files_that_fail_are_counted_and_the_run_goes_on(self):
        # A folder named like a part is collected like a file, and cannot be read.
        self.make_tree({"deckel.prt.6": "deckel.prt.6", "x.prt.1": None, "x.prt.1/ritzel_z17.prt.2": "ritzel_z17.prt.2"})
        code, out, err = self.run_cli("--batch", self.tree, "--json", "-o", self.out)
        self.assertEqual(code, 1)
        results = [json.loads(line) for line in out.decode("utf-8").splitlines()]
        self.assertEqual([r["file"] for r in results],
                         [self.in_tree("deckel.prt.6"), self.in_tree("x.prt.1"), self.in_tree("x.prt.1/ritzel_z17.prt.2")])
        lines = err.decode().splitlines()
        self.assertIn(f'wurlo-cli: cannot read "{self.in_tree("x.prt.1")}": is a folder', lines)
        self.assertEqual(lines[-1], "wurlo-cli: 3 files processed, 1 problem")
        self.assertTrue((self.out / "ritzel_z17__Parameter.txt").is_file())


class Refusals(BatchCase):
    def test_no_model_file_below_the_folder(self):
        self.make_tree({"notes.txt": "deckel.prt.6", "sub/drawing.drw.1": "deckel.prt.6", "empty": None})
        code, out, err = self.run_cli("--batch", self.tree, "-o", self.out)
        self.assertEqual((code, out), (1, b""))
        self.assertEqual(err.decode(), f"wurlo-cli: no model files found below {self.tree}\n")
        self.assertEqual(list(self.out.iterdir()), [])

    def test_folder_problems(self):
        self.make_tree({"deckel.prt.6": "deckel.prt.6"})
        rows = [
            (["--batch", self.tmp / "gone"], 1, f"wurlo-cli: no such folder: {self.tmp / 'gone'}\n"),
            (["--batch", self.tree / "deckel.prt.6"], 1, f"wurlo-cli: no such folder: {self.tree / 'deckel.prt.6'}\n"),
            (["--batch", ""], 2, "wurlo-cli: --batch needs a folder\n"),
        ]
        for args, expected_code, expected_err in rows:
            with self.subTest(args=[str(a) for a in args]):
                code, out, err = self.run_cli(*args, "-o", self.out)
                self.assertEqual((code, out, err.decode()), (expected_code, b"", expected_err))
        self.assertEqual(list(self.out.iterdir()), [])


if __name__ == "__main__":
    main([Batch, Refusals])
