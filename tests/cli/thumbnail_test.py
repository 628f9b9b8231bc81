#!/usr/bin/env python3
"""wurlo-cli --thumbnail and the facts of --typed --json, run as a process on
the real model files (skipped where they are absent) and the examples: the
pictures written byte for byte, their places below the folder, the files
without a preview, and the JSON keys.

Usage: thumbnail_test.py WURLO_CLI [TEST_NAME...]   or   thumbnail_test.py --list
"""

import os
import re
import shutil
import sys
import unittest
import zipfile
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
from cli_harness import EXAMPLES, REPO, CliTestCase, main


def real_data_dir():
    folder = os.environ.get("WURLO_REALDATA") or str(REPO.parent / "shared" / "realdata")
    return Path(folder) if Path(folder).is_dir() else None


def listed_section(data, name):
    """The stored bytes of a section as the file's tables of contents list it,
    read here with the format's own rules, independent of the program."""
    first_line = data[:data.index(b"\n")].rstrip(b" \\\r")
    base = int(first_line.split(b" ")[-1], 16)
    table = data.find(b"#UGC_TOC ", base)
    while table >= 0:
        lines, width = (int(x) for x in data[table + 9:table + 40].split(b" ")[1:3])
        following = None
        for i in range(1, lines + 1):
            fields = data[table + i * width:table + (i + 1) * width].split(b" ")
            if fields[0] == name.encode():
                offset, stored = int(fields[1], 16), int(fields[2], 16)
                start = base + offset
                return data[start + len(name) + 2:start + stored]
            if fields[0] == b"NEXT_TOC_ENTRY":
                following = base + int(fields[1], 16)
        if following is None:
            return None
        table = following
    return None


class Thumbnail(CliTestCase):
    temp_prefix = "wurlo-thumbnail-test-"

    def setUp(self):
        super().setUp()
        self.real = real_data_dir()

    def need_real(self):
        if self.real is None:
            self.skipTest("no real model files")

    def test_pictures_of_a_tree_land_in_its_folders_byte_for_byte(self):
        self.need_real()
        tree = self.tmp / "tree"
        shutil.copytree(self.real / "ashe848__CAD-skateboard", tree / "skate")
        shutil.copytree(self.real / "Xoin-Yang__Creo-Files", tree / "yang" / "sub")
        pictures = self.tmp / "pictures"
        code, out, err = self.run_cli("--thumbnail", pictures, "--batch", tree)
        self.assertEqual(code, 0, err)
        self.assertEqual(out, b"")
        written = sorted(p.relative_to(pictures).as_posix() for p in pictures.rglob("*") if p.is_file())
        expected = []
        missing = []
        for model in sorted(p for p in tree.rglob("*") if p.is_file()):
            section = listed_section(model.read_bytes(), "THMB_IMG_MAIN")
            relative = model.relative_to(tree).as_posix() + ".jpg"
            if section is None:
                missing.append(model)
                continue
            expected.append(relative)
            picture = (pictures / relative).read_bytes()
            if section.startswith(b"\x1f\x9d"):
                # Kept compressed: written as decompressed.
                self.assertTrue(picture.startswith(b"\xff\xd8") and picture.endswith(b"\xff\xd9"), relative)
            else:
                self.assertEqual(picture, section, relative)
        self.assertEqual(written, sorted(expected))
        self.assertGreaterEqual(len(expected), 20)
        self.assertIn("yang/sub/template_yang.prt.jpg", expected)  # a compressed one
        # One line on stderr per file without a preview, naming it.
        for model in missing:
            self.assertIn(f'no preview in "{self.shown(model)}"'.encode(), err)

    def test_pictures_from_an_index_are_those_of_its_tree_without_the_files(self):
        self.need_real()
        tree = self.tmp / "tree"
        shutil.copytree(self.real / "ashe848__CAD-skateboard", tree / "skate")
        shutil.copytree(self.real / "Xoin-Yang__Creo-Files", tree / "yang")
        from_tree = self.tmp / "from-tree"
        code, _, tree_err = self.run_cli("--thumbnail", from_tree, "--batch", tree)
        self.assertEqual(code, 0, tree_err)
        db = self.tmp / "vault.db"
        code, _, err = self.run_cli("--index", db, "--batch", tree)
        self.assertEqual(code, 0, err)
        shutil.rmtree(tree)  # the index alone answers
        from_index = self.tmp / "from-index"
        code, out, err = self.run_cli("--thumbnail", from_index, "--index", db)
        self.assertEqual((code, out), (0, b""), err)
        # The same files named, the index's with its drive letter on Windows.
        def named(lines):
            return sorted(re.sub(rb'in "[A-Za-z]:', b'in "', line) for line in lines.splitlines())

        self.assertEqual(named(err), named(tree_err))

        def pictures(folder):
            return {p.relative_to(folder).as_posix(): p.read_bytes() for p in folder.rglob("*") if p.is_file()}

        self.assertEqual(pictures(from_index), pictures(from_tree))
        self.assertGreaterEqual(len(pictures(from_index)), 20)

    def test_files_given_by_name_and_files_that_cannot_be_read(self):
        self.need_real()
        bearing = self.real / "ashe848__CAD-skateboard" / "bearing.prt.9"
        pictures = self.tmp / "pictures"
        code, out, err = self.run_cli("--thumbnail", pictures, bearing, EXAMPLES / "deckel.prt.6")
        self.assertEqual((code, out), (0, b""))
        self.assertEqual(err, f'wurlo-cli: no preview in "{EXAMPLES / "deckel.prt.6"}"\n'.encode())
        self.assertEqual(sorted(p.name for p in pictures.iterdir()), ["bearing.prt.9.jpg"])
        self.assertEqual((pictures / "bearing.prt.9.jpg").read_bytes(),
                         listed_section(bearing.read_bytes(), "THMB_IMG_MAIN"))
        # A file that cannot be read fails the run; the others are written.
        code, out, err = self.run_cli("--thumbnail", pictures, self.tmp / "gone.prt.1", bearing)
        self.assertEqual(code, 1)
        self.assertIn(b'cannot read "', err)

    def test_usage(self):
        for args in (["--thumbnail", self.out],
                     ["--thumbnail", self.out, "--typed", EXAMPLES / "deckel.prt.6"],
                     ["--thumbnail", self.out, "--json", EXAMPLES / "deckel.prt.6"],
                     ["--thumbnail", self.out, "--latest", EXAMPLES / "deckel.prt.6"],
                     ["--thumbnail", self.out, "--batch", EXAMPLES, EXAMPLES / "deckel.prt.6"],
                     ["--thumbnail", self.out, "--index", self.tmp / "x.db", "--batch", EXAMPLES],
                     ["--thumbnail", self.out, "--index", self.tmp / "x.db", EXAMPLES / "deckel.prt.6"]):
            with self.subTest(args=args):
                code, out, err = self.run_cli(*args)
                self.assertEqual(code, 2, err)
        self.assertEqual(list(self.out.iterdir()), [])


class Workbooks(CliTestCase):
    temp_prefix = "wurlo-thumbnail-test-"

    def pictures_of(self, workbook):
        with zipfile.ZipFile(workbook) as book:
            sheet = book.read("xl/worksheets/sheet1.xml").decode()
            media = sorted(n for n in book.namelist() if n.startswith("xl/media/"))
            return sheet, [book.read(n) for n in media]

    def test_summary_and_bill_carry_each_rows_preview(self):
        real = real_data_dir()
        if real is None:
            self.skipTest("no real model files")
        skate = real / "ashe848__CAD-skateboard"
        book = self.tmp / "summary.xlsx"
        code, out, err = self.run_cli("--typed", "--no-report", "-p", "X", "--xlsx", book, skate / "bearing.prt.9",
                                      EXAMPLES / "deckel.prt.6", skate / "deck.prt.5")
        self.assertEqual((code, err), (0, b""))
        sheet, pictures = self.pictures_of(book)
        self.assertIn("Vorschau", sheet)
        self.assertEqual(sorted(pictures), sorted([listed_section((skate / name).read_bytes(), "THMB_IMG_MAIN")
                                                   for name in ("bearing.prt.9", "deck.prt.5")]))
        # A bill: one picture per row whose file holds one, the files read
        # once each (the library stores each picture it is given).
        book = self.tmp / "bill.xlsx"
        code, out, err = self.run_cli("--bom", skate / "asm0007.asm.2", "--xlsx", book)
        self.assertEqual(code, 1)  # BASEPLATE is not found
        sheet, pictures = self.pictures_of(book)
        self.assertEqual(len(pictures), 16)  # 18 rows, 2 of them not found
        self.assertIn(listed_section((skate / "bearing.prt.9").read_bytes(), "THMB_IMG_MAIN"), pictures)


class TypedFacts(CliTestCase):
    temp_prefix = "wurlo-thumbnail-test-"

    def test_json_keys_of_the_facts(self):
        real = real_data_dir()
        if real is None:
            self.skipTest("no real model files")
        code, out, err = self.run_cli("--typed", "--no-report", "--json", "-p", "X",
                                      real / "ashe848__CAD-skateboard" / "bearing.prt.9",
                                      real / "ashe848__CAD-skateboard" / "bighexbolt.prt.3",
                                      EXAMPLES / "deckel.prt.6")
        self.assertEqual((code, err), (0, b""))
        bearing, bolt, deckel = self.json_lines(out)
        self.assertEqual(bearing["thumbnail"], {"width": 256, "height": 256, "bytes": 19268})
        self.assertEqual(set(bearing["mass"]),
                         {"volume", "surfaceArea", "density", "mass", "centreOfGravity", "defaultDensity"})
        self.assertAlmostEqual(bearing["mass"]["volume"], 3242.1236185046682, places=9)
        self.assertAlmostEqual(bearing["mass"]["density"] * 1e9, 7.827082027977746, places=9)
        self.assertEqual(len(bearing["mass"]["centreOfGravity"]), 3)
        self.assertFalse(bearing["mass"]["defaultDensity"])
        self.assertEqual(bearing["material"], "STEEL")
        self.assertEqual(bearing["units"], "millimeter Newton Second (mmNs)")
        self.assertTrue(bolt["mass"]["defaultDensity"])
        self.assertEqual(bolt["mass"]["mass"], bolt["mass"]["volume"])
        self.assertIsNone(bolt["material"])
        for key in ("thumbnail", "mass", "material", "units"):
            self.assertIn(key, deckel)
        self.assertIsNone(deckel["thumbnail"])


if __name__ == "__main__":
    main([Thumbnail, Workbooks, TypedFacts])
