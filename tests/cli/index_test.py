#!/usr/bin/env python3
"""wurlo-cli --index run as a process on a tree of small model files with
known values (plus copies of the examples and, where present, of the real
model files) in a temporary folder: scans and rescans, every question the
index answers with its rows written out, a scan killed at random moments, a
full disk, refused databases, the writer lock, and four shards run through
GNU parallel and joined.

Usage: index_test.py WURLO_CLI [TEST_NAME...]   or   index_test.py --list
"""

import calendar
import os
import random
import resource
import shutil
import signal
import sqlite3
import subprocess
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
from cli_harness import EXAMPLES, REPO, CliTestCase, main  # noqa: E402
import typed_model_files as models  # noqa: E402
from index_pages import edited_index  # noqa: E402

REALDATA = Path(os.environ.get("WURLO_REALDATA", REPO.parent / "shared" / "realdata"))
HOUR_AGO = time.time() - 3600

# The generated models: relative path -> (string values, components, real parameter).
TREE = {
    "welle.prt.1": ([("BENENNUNG", "Antriebswelle"), ("MATERIAL", "42CrMo4")], [], "LAENGE"),
    "zahnrad.prt.3": ([("BENENNUNG", "Zahnrad z51"), ("MATERIAL", "Stahl verzinkt")], [], None),
    "lager/kugellager.prt.1": ([("BENENNUNG", "Kugellager 6206"), ("MATERIAL", "100Cr6")], [], None),
    "lager/deckel.prt.2": ([("BENENNUNG", "Deckel"), ("MATERIAL", "GG-25")], [], None),
    "lager/oelschraube.prt.1": ([("BENENNUNG", "Ölschraube M16"), ("MATERIAL", "ST 5.8 VERZINKT")], [], "LAENGE"),
    "baugruppen/getriebe.asm.1": ([("BENENNUNG", "Getriebe")], ["WELLE", "KUGELLAGER", "KUGELLAGER", "ZAHNRAD"], None),
    "baugruppen/antrieb.asm.1": ([("BENENNUNG", "Antrieb")], ["GETRIEBE", "DECKEL"], None),
    "anlage.asm.1": ([("BENENNUNG", "Anlage")], ["ANTRIEB"], None),
}


def write_model(path, strings, components=(), real=None, when=HOUR_AGO):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(models.model_file(strings, components, real))
    os.utime(path, (when, when))


def counts(stderr):
    """The figures of the scan's last line: found, read, unchanged, removed."""
    line = stderr.decode().strip().splitlines()[-1]
    words = line.replace("wurlo-cli: ", "").replace(",", "").split()
    return {words[i + 1]: int(words[i]) for i in range(0, len(words), 2)}


def without_scan_times(rows):
    """Rows without the moment of their scan, for indexes scanned at other moments."""
    for row in rows:
        row.pop("Zeit", None)
    return rows


class IndexCase(CliTestCase):
    temp_prefix = "wurlo-index-test-"

    def setUp(self):
        super().setUp()
        self.tree = self.tmp / "tree"
        self.db = self.tmp / "vault.db"

    def make_tree(self, with_examples=True, with_real=False):
        for relative, (strings, components, real) in TREE.items():
            write_model(self.tree / relative, strings, components, real)
        if with_examples:
            shutil.copytree(EXAMPLES, self.tree / "beispiele", ignore=shutil.ignore_patterns("README*"))
        if with_real and REALDATA.is_dir():
            shutil.copytree(REALDATA, self.tree / "real", ignore=shutil.ignore_patterns("*.md"))
        for root, _, files in os.walk(self.tree):
            for f in files:
                os.utime(os.path.join(root, f), (HOUR_AGO, HOUR_AGO))

    def scan(self, *extra, db=None, expect_code=0, env=None, as_nobody=False):
        code, out, err = self.run_cli("--index", db or self.db, "--batch", self.tree, *extra, env=env,
                                      as_nobody=as_nobody)
        self.assertEqual(code, expect_code, err.decode())
        self.assertEqual(out, b"")
        return counts(err) if code == 0 else err.decode()

    def ask(self, *args, db=None):
        code, out, err = self.run_cli("--index", db or self.db, *args, "--json")
        self.assertEqual((code, err), (0, b""), err.decode())
        rows = self.json_lines(out)
        # Paths below the tree as relative ones, "/" between folders.
        for row in rows:
            for key in ("Datei", "Baugruppe"):
                if key in row:
                    row[key] = self.local(row[key]).relative_to(self.tree).as_posix()
        return rows


class Scanning(IndexCase):
    def test_rescans_read_only_what_changed(self):
        self.make_tree()
        first = self.scan()
        self.assertEqual(first, {"found": 21, "read": 21, "unchanged": 0, "removed": 0})
        self.assertEqual(self.scan(), {"found": 21, "read": 0, "unchanged": 21, "removed": 0})

        # A changed value: that file alone is read, and the change is told.
        write_model(self.tree / "lager/deckel.prt.2", [("BENENNUNG", "Deckel"), ("MATERIAL", "AlMg3")])
        self.assertEqual(self.scan(), {"found": 21, "read": 1, "unchanged": 20, "removed": 0})
        self.assertEqual(self.ask("--changes"), [
            {"Zeit": self.ask("--changes")[0]["Zeit"], "Änderung": "changed", "Datei": "lager/deckel.prt.2",
             "Parameter": "MATERIAL", "Alt": "GG-25", "Neu": "AlMg3"}])
        self.assertEqual(self.ask("--query", "MATERIAL=AlMg3", "-p", "BENENNUNG"),
                         [{"Datei": "lager/deckel.prt.2", "BENENNUNG": "Deckel", "Bauteile": None}])

        # A removed file and a renamed folder.
        (self.tree / "zahnrad.prt.3").unlink()
        (self.tree / "lager").rename(self.tree / "lagerung")
        self.assertEqual(self.scan(), {"found": 20, "read": 3, "unchanged": 17, "removed": 4})
        changes = [(c["Änderung"], c["Datei"]) for c in self.ask("--changes")]
        self.assertEqual(sorted(changes), sorted([
            ("removed", "zahnrad.prt.3"), ("removed", "lager/deckel.prt.2"),
            ("removed", "lager/kugellager.prt.1"), ("removed", "lager/oelschraube.prt.1"),
            ("added", "lagerung/deckel.prt.2"), ("added", "lagerung/kugellager.prt.1"),
            ("added", "lagerung/oelschraube.prt.1")]))
        self.assertEqual([r["Datei"] for r in self.ask("--query", "MATERIAL~verzinkt")],
                         ["lagerung/oelschraube.prt.1"])

        # --full reads everything again; nothing changed, so no change is told.
        self.assertEqual(self.scan("--full"), {"found": 20, "read": 20, "unchanged": 0, "removed": 0})
        self.assertEqual(self.ask("--changes"), [])

    def test_a_rewrite_within_the_timestamp_tick_is_caught_by_its_hash(self):
        if self.windows:
            self.skipTest("the figures are written from this machine's stat, not Windows' own")
        self.make_tree(with_examples=False)
        self.scan()
        path = self.tree / "welle.prt.1"
        # The same size, the same figures: as on a file system whose clock
        # did not move between the read and the rewrite.
        write_model(path, [("BENENNUNG", "Antriebswelle"), ("MATERIAL", "42CrMo5")], real="LAENGE")
        st = os.stat(path)
        with edited_index(self.db) as c:
            c.execute("UPDATE files SET size=?, mtime_ns=?, ctime_ns=?, inode=?, device=? WHERE path='welle.prt.1'",
                      (st.st_size, st.st_mtime_ns, st.st_ctime_ns, st.st_ino, st.st_dev))
            # Read less than two seconds after the file's modification time:
            # the figures cannot be trusted, the file is read and its hash decides.
            c.execute("UPDATE files SET read_ns = mtime_ns + 1000000000 WHERE path='welle.prt.1'")
        c.close()
        self.assertEqual(self.scan()["read"], 1)
        self.assertEqual(self.ask("--query", "MATERIAL=42CrMo5")[0]["Datei"], "welle.prt.1")
        # Read long after: trusted, not read again.
        write_model(path, [("BENENNUNG", "Antriebswelle"), ("MATERIAL", "42CrMo6")], real="LAENGE")
        st = os.stat(path)
        with edited_index(self.db) as c:
            c.execute("UPDATE files SET size=?, mtime_ns=?, ctime_ns=?, inode=?, device=?, read_ns=? "
                      "WHERE path='welle.prt.1'",
                      (st.st_size, st.st_mtime_ns, st.st_ctime_ns, st.st_ino, st.st_dev, st.st_mtime_ns + 3 * 10**9))
        c.close()
        self.assertEqual(self.scan()["read"], 0)

    def test_a_file_written_just_now_is_read_again_on_the_next_scan(self):
        self.make_tree(with_examples=False)
        # Its time a minute ahead: however slowly the scan starts, the file
        # counts as written within the tick of its read.
        write_model(self.tree / "neu.prt.1", [("BENENNUNG", "Neu")], when=time.time() + 60)
        self.scan()
        self.assertEqual(self.scan(), {"found": 9, "read": 1, "unchanged": 8, "removed": 0})

    def test_an_unreadable_file_keeps_its_entry_and_fails_the_run(self):
        self.make_tree(with_examples=False)
        # The index is user nobody's when the tests run as root: root reads every file.
        self.share_with_nobody(self.tmp)
        self.scan(as_nobody=True)
        path = self.tree / "welle.prt.1"
        write_model(path, [("BENENNUNG", "Andere")])
        path.chmod(0)
        err = self.scan(expect_code=1, as_nobody=True)
        self.assertIn("welle.prt.1", err)
        self.assertEqual(self.ask("--query", "BENENNUNG=Antriebswelle")[0]["Datei"], "welle.prt.1")

    def test_a_missing_folder_removes_nothing(self):
        self.make_tree(with_examples=False)
        self.scan()
        shutil.move(self.tree, self.tmp / "away")
        code, _, err = self.run_cli("--index", self.db, "--batch", self.tree)
        self.assertEqual(code, 1)
        self.assertIn(b"no such folder", err)
        shutil.move(self.tmp / "away", self.tree)
        self.assertEqual(len(self.ask("--query", "BENENNUNG~")), 8)
        # A mistyped folder leaves no new index behind.
        code, _, _ = self.run_cli("--index", self.tmp / "new.db", "--batch", self.tmp / "typo")
        self.assertEqual(code, 1)
        self.assertFalse((self.tmp / "new.db").exists())

    def test_progress_line_only_on_a_terminal(self):
        if self.windows:
            self.skipTest("Wine redraws a terminal's output with escape sequences of its own")
        self.make_tree(with_examples=False)
        code, text = self.run_cli_on_terminal("--index", self.db, "--batch", self.tree)
        self.assertEqual(code, 0)
        self.assertIn("8 of 8 files, ", text)
        self.assertTrue(text.rstrip().endswith("wurlo-cli: 8 found, 8 read, 0 unchanged, 0 removed"))
        # Not on a pipe: the counts alone.
        code, _, err = self.run_cli("--index", self.db, "--batch", self.tree)
        self.assertEqual(err, b"wurlo-cli: 8 found, 0 read, 8 unchanged, 0 removed\n")

    def test_a_file_too_large_for_the_typed_reader_is_indexed_without_values(self):
        self.make_tree(with_examples=False)
        big = self.tree / "gross.prt.1"
        with open(big, "wb") as f:
            f.truncate(200 << 20)  # sparse: no disk space taken
        os.utime(big, (HOUR_AGO, HOUR_AGO))
        self.assertEqual(self.scan(), {"found": 9, "read": 9, "unchanged": 0, "removed": 0})
        with sqlite3.connect(self.db) as c:
            row = c.execute("SELECT size, complete, problem, kind FROM files WHERE path = 'gross.prt.1'").fetchone()
        c.close()
        self.assertEqual(row, (200 << 20, 0, "too large for the typed reader (more than 160 MiB)", "part"))
        self.assertEqual(self.scan()["read"], 0)

    def test_latest_takes_the_newest_version_of_each_model(self):
        write_model(self.tree / "welle.prt.9", [("BENENNUNG", "Welle neu")])
        write_model(self.tree / "welle.prt.10", [("BENENNUNG", "Welle neuer")])
        write_model(self.tree / "sub/welle.prt.2", [("BENENNUNG", "Andere Welle")])
        self.scan("--latest")
        self.assertEqual([r["Datei"] for r in self.ask("--query", "BENENNUNG~welle")],
                         ["sub/welle.prt.2", "welle.prt.10"])
        # A newer version makes the older one leave the index.
        write_model(self.tree / "welle.prt.11", [("BENENNUNG", "Welle neueste")])
        self.assertEqual(self.scan("--latest"), {"found": 2, "read": 1, "unchanged": 1, "removed": 1})

    def test_an_index_of_another_folder_or_shard_is_refused(self):
        self.make_tree(with_examples=False)
        self.scan()
        other = self.tmp / "other"
        other.mkdir()
        for args in (["--batch", other], ["--batch", self.tree, "--shard", "0/2"], ["--batch", self.tree, "--latest"]):
            with self.subTest(args=args):
                code, _, err = self.run_cli("--index", self.db, *args)
                self.assertEqual(code, 1)
                self.assertIn(b"use another index", err)
        self.assertEqual(len(self.ask("--query", "BENENNUNG~")), 8)


class Questions(IndexCase):
    def setUp(self):
        super().setUp()
        self.make_tree(with_real=True)
        self.scan()

    def test_query_equal_contains_numbers_and_columns(self):
        cases = [
            (["--query", "MATERIAL=100Cr6"], [
                {"Datei": "lager/kugellager.prt.1", "MATERIAL": "100Cr6", "BENENNUNG": "Kugellager 6206",
                 "Bauteile": None}]),
            # Equal is exact: case matters, a part of the value is not enough.
            (["--query", "MATERIAL=100cr6"], []),
            (["--query", "MATERIAL=Stahl"], []),
            # Contains ignores case, umlauts included; several queries are "and".
            (["--query", "BENENNUNG~ÖLSCHRAUBE", "-p", "MATERIAL"], [
                {"Datei": "lager/oelschraube.prt.1", "MATERIAL": "ST 5.8 VERZINKT", "Bauteile": None}]),
            (["--query", "MATERIAL~verzinkt", "-p", "BENENNUNG"], [
                {"Datei": "lager/oelschraube.prt.1", "BENENNUNG": "Ölschraube M16", "Bauteile": None},
                {"Datei": "zahnrad.prt.3", "BENENNUNG": "Zahnrad z51", "Bauteile": None}]),
            (["--query", "MATERIAL~verzinkt", "--query", "LAENGE=50.8", "-p", "BENENNUNG"], [
                {"Datei": "lager/oelschraube.prt.1", "BENENNUNG": "Ölschraube M16", "Bauteile": None}]),
            # Numbers as numbers; names in any case; a missing column is null.
            (["--query", "laenge=50.80", "-p", "BENENNUNG", "-p", "LAENGE", "-p", "GEWICHT"], [
                {"Datei": "lager/oelschraube.prt.1", "BENENNUNG": "Ölschraube M16", "LAENGE": 50.8,
                 "GEWICHT": None, "Bauteile": None},
                {"Datei": "welle.prt.1", "BENENNUNG": "Antriebswelle", "LAENGE": 50.8, "GEWICHT": None,
                 "Bauteile": None}]),
            (["--query", "LAENGE=50.9"], []),
            # An assembly shows its number of components.
            (["--query", "BENENNUNG=Getriebe", "-p", "BENENNUNG"], [
                {"Datei": "baugruppen/getriebe.asm.1", "BENENNUNG": "Getriebe", "Bauteile": 4}]),
        ]
        for args, rows in cases:
            with self.subTest(args=args):
                self.assertEqual(self.ask(*args), rows)

    def test_query_on_real_files(self):
        if not REALDATA.is_dir():
            self.skipTest("no real model files")
        rows = self.ask("--query", "MATL=AL", "-p", "DESCRIPTION", "-p", "MATL")
        self.assertEqual(rows, [{"Datei": row["Datei"], "DESCRIPTION": "Standard Part", "MATL": "AL",
                                 "Bauteile": None} for row in rows])
        self.assertIn("shaft.prt", [Path(r["Datei"]).name for r in rows])

    def test_search_finds_words_and_their_beginnings(self):
        self.assertEqual(self.ask("--search", "verzink"), [
            {"Datei": "lager/oelschraube.prt.1", "Parameter": "MATERIAL", "Wert": "ST 5.8 VERZINKT"},
            {"Datei": "zahnrad.prt.3", "Parameter": "MATERIAL", "Wert": "Stahl verzinkt"}])
        self.assertEqual(self.ask("--search", "kugellager 6206"), [
            {"Datei": "lager/kugellager.prt.1", "Parameter": "BENENNUNG", "Wert": "Kugellager 6206"}])
        # Search syntax in the text is taken as text.
        self.assertEqual(self.ask("--search", 'NEAR("x" OR'), [])
        self.assertEqual([r["Datei"] for r in self.ask("--search", "oelschraube")], [])
        self.assertEqual([r["Datei"] for r in self.ask("--search", "olschraube")], ["lager/oelschraube.prt.1"])

    def test_where_used_goes_up_to_the_top(self):
        self.assertEqual(self.ask("--where-used", "kugellager"), [
            {"Ebene": 1, "Baugruppe": "baugruppen/getriebe.asm.1", "Bauteil": "KUGELLAGER", "Menge": 2},
            {"Ebene": 2, "Baugruppe": "baugruppen/antrieb.asm.1", "Bauteil": "GETRIEBE", "Menge": 1},
            {"Ebene": 3, "Baugruppe": "anlage.asm.1", "Bauteil": "ANTRIEB", "Menge": 1}])
        # A file name names its model. The example gearbox also holds a
        # DECKEL, and it is a GETRIEBE model, which the drive holds: each way
        # up is shown, every assembly is followed further once.
        self.assertEqual(self.ask("--where-used", str(self.tree / "lager/deckel.prt.2")), [
            {"Ebene": 1, "Baugruppe": "baugruppen/antrieb.asm.1", "Bauteil": "DECKEL", "Menge": 1},
            {"Ebene": 1, "Baugruppe": "beispiele/getriebe.asm.3", "Bauteil": "DECKEL", "Menge": 1},
            {"Ebene": 2, "Baugruppe": "anlage.asm.1", "Bauteil": "ANTRIEB", "Menge": 1},
            {"Ebene": 2, "Baugruppe": "baugruppen/antrieb.asm.1", "Bauteil": "GETRIEBE", "Menge": 1}])
        self.assertEqual(self.ask("--where-used", "anlage"), [])

    def test_where_used_ends_in_a_loop_of_assemblies(self):
        write_model(self.tree / "loop/a.asm.1", [("BENENNUNG", "A")], ["B"])
        write_model(self.tree / "loop/b.asm.1", [("BENENNUNG", "B")], ["A"])
        self.scan()
        self.assertEqual(self.ask("--where-used", "a"), [
            {"Ebene": 1, "Baugruppe": "loop/b.asm.1", "Bauteil": "A", "Menge": 1},
            {"Ebene": 2, "Baugruppe": "loop/a.asm.1", "Bauteil": "B", "Menge": 1}])

    def test_changes_since_a_time(self):
        self.assertEqual(len(self.ask("--changes")), len(self.ask("--changes", "--since", "2000-01-01")))
        later = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(time.time() + 2))
        time.sleep(2.1)
        write_model(self.tree / "neu.prt.1", [("BENENNUNG", "Neu")])
        (self.tree / "welle.prt.1").unlink()
        self.scan()
        rows = self.ask("--changes", "--since", later)
        # The scan's start in UTC, to the second.
        for row in rows:
            started = calendar.timegm(time.strptime(row["Zeit"], "%Y-%m-%dT%H:%M:%SZ"))
            self.assertLess(abs(started - time.time()), 60, row["Zeit"])
        self.assertEqual([(r["Änderung"], r["Datei"], r["Parameter"]) for r in rows],
                         [("added", "neu.prt.1", None), ("removed", "welle.prt.1", None)])
        code, _, err = self.run_cli("--index", self.db, "--changes", "--since", "gestern")
        self.assertEqual(code, 2)
        self.assertIn(b"--since needs a time", err)

    def test_text_and_csv_forms(self):
        code, out, _ = self.run_cli("--index", self.db, "--query", "BENENNUNG=Getriebe", "-p", "BENENNUNG")
        self.assertEqual(code, 0)
        path = self.absolute(self.tree / "baugruppen/getriebe.asm.1")
        self.assertEqual(out.decode(), f"{'Datei'.ljust(len(path))}  BENENNUNG  Bauteile\n"
                                       f"{path}  Getriebe   4\n")
        table = self.tmp / "rows.csv"
        code, out, _ = self.run_cli("--index", self.db, "--search", "Antrieb", "--csv", table)
        self.assertEqual((code, out), (0, b""))
        self.assertEqual(table.read_bytes().decode("utf-8"),
                         "\ufeffDatei,Parameter,Wert\r\n"
                         f"{self.absolute(self.tree / 'baugruppen/antrieb.asm.1')},BENENNUNG,Antrieb\r\n"
                         f"{self.absolute(self.tree / 'welle.prt.1')},BENENNUNG,Antriebswelle\r\n")


    def test_workbook_form(self):
        book = self.tmp / "rows.xlsx"
        code, out, err = self.run_cli("--index", self.db, "--query", "MATERIAL~verzinkt", "--xlsx", book)
        if code == 1 and b"not built" in err:
            self.skipTest("this build writes no workbooks")
        self.assertEqual((code, out, err), (0, b"", b""))
        self.assertEqual(book.read_bytes()[:2], b"PK")


class Refusals(IndexCase):
    def test_databases_that_are_no_index_are_left_as_they_were(self):
        self.make_tree(with_examples=False)
        garbage = self.tmp / "garbage.db"
        garbage.write_bytes(b"\x00\x01 not a database " * 40)
        newer = self.tmp / "newer.db"
        self.scan(db=newer)
        with edited_index(newer) as c:
            c.execute("PRAGMA user_version = 99")
        c.close()
        other = self.tmp / "other.db"
        with sqlite3.connect(other) as c:
            c.execute("CREATE TABLE notes(text)")
        c.close()
        for db, reason in ((garbage, b"is not a WURLO index"), (newer, b"newer schema"),
                           (other, b"is not a WURLO index")):
            before = db.read_bytes()
            for args in (["--batch", self.tree], ["--search", "x"], ["--changes"]):
                with self.subTest(db=db.name, args=args):
                    code, out, err = self.run_cli("--index", db, *args)
                    self.assertEqual((code, out), (1, b""))
                    self.assertIn(reason, err)
            self.assertEqual(db.read_bytes(), before)

    def test_model_file_names_and_missing_indexes(self):
        self.make_tree(with_examples=False)
        model = self.tree / "welle.prt.1"
        before = model.read_bytes()
        for db in (model, self.tmp / "index.asm", self.tmp / "index.PRT.3"):
            code, _, err = self.run_cli("--index", db, "--batch", self.tree)
            self.assertEqual(code, 1)
            self.assertIn(b"name form of a model file", err)
        self.assertEqual(model.read_bytes(), before)
        self.assertFalse((self.tmp / "index.asm").exists())
        code, _, err = self.run_cli("--index", self.tmp / "none.db", "--search", "x")
        self.assertEqual(code, 1)
        self.assertIn(b"no index at", err)
        self.assertFalse((self.tmp / "none.db").exists())

    def test_usage_errors(self):
        db = self.tmp / "i.db"
        for args in (["--index", db], ["--index", db, "--batch", "d", "--query", "A=1"],
                     ["--index", db, "--query", "A"], ["--index", db, "--search", "x", "--changes"],
                     ["--index", db, "--search", "x", "-p", "A"], ["--index", db, "--query", "A=1", "--json", "--csv", "f"],
                     ["--index", db, "--since", "2020-01-01"], ["--index", db, "--full", "--changes"],
                     ["--index", db, "--batch", "d", "--shard", "4/4"], ["--index", db, "--batch", "d", "--shard", "x"],
                     ["--query", "A=1"], ["--merge", db], ["--merge", db, "a.db", "--full"], ["--index", db, "x.prt.1"]):
            with self.subTest(args=args):
                code, out, err = self.run_cli(*args)
                self.assertEqual((code, out), (2, b""))
                self.assertIn(b"Usage:", err)


class Safety(IndexCase):
    def big_tree(self, count, seed):
        rng = random.Random(seed)
        for i in range(count):
            write_model(self.tree / f"g{i % 20:02d}" / f"teil{i}.prt.1",
                        [("BENENNUNG", f"Teil {i}"), ("MATERIAL", rng.choice(["S235", "C45", "AlMg3"]))])

    def contents(self, db):
        """What an index holds, without row ids and moments of reading."""
        # Read only: a connection of another program that wrote (or took the
        # log into the file) would leave pages without their checksums.
        with sqlite3.connect(f"file:{db}?mode=ro", uri=True) as c:
            files = c.execute("SELECT path, size, mtime_ns, hash, model_type, release, kind, complete, problem "
                              "FROM files ORDER BY path").fetchall()
            params = c.execute("SELECT f.path, p.position, p.name, p.type, p.value, p.number FROM params p "
                               "JOIN files f ON f.id = p.file_id ORDER BY 1, 2").fetchall()
            components = c.execute("SELECT f.path, k.position, k.name, k.kind, k.quantity FROM components k "
                                   "JOIN files f ON f.id = k.file_id ORDER BY 1, 2").fetchall()
            fts = c.execute("SELECT count(*) FROM params_fts WHERE params_fts MATCH 'teil'").fetchone()
        c.close()
        return files, params, components, fts

    def integrity(self, db):
        # On a copy: the check's connection takes the log of a killed scan
        # into the file, as wurlo-cli's own connections would not, without
        # page checksums.
        copy = self.tmp / "integrity-copy.db"
        for suffix in ("", "-wal"):
            Path(str(copy) + suffix).unlink(missing_ok=True)
            if Path(str(db) + suffix).exists():
                shutil.copyfile(str(db) + suffix, str(copy) + suffix)
        with sqlite3.connect(copy) as c:
            result = c.execute("PRAGMA integrity_check").fetchall()
            fts = c.execute("INSERT INTO params_fts(params_fts, rank) VALUES ('integrity-check', 1)").fetchall()
        c.close()
        return result, fts

    def test_a_scan_killed_at_random_moments_leaves_a_sound_index(self):
        self.big_tree(3000, 1)
        start = time.monotonic()
        self.scan("--jobs", "2", db=self.tmp / "timing.db")
        whole = time.monotonic() - start
        rng = random.Random(7)
        for round_ in range(6):
            with self.subTest(round=round_):
                # Something to do for every scan: changed, removed and new files.
                for i in rng.sample(range(3000), 200):
                    path = self.tree / f"g{i % 20:02d}" / f"teil{i}.prt.1"
                    if rng.random() < 0.2:
                        path.unlink(missing_ok=True)
                    else:
                        write_model(path, [("BENENNUNG", f"Teil {i}"), ("MATERIAL", f"R{round_}")])
                argv = self.runner + [self.cli, "--index", str(self.db), "--batch", str(self.tree), "--jobs", "2"]
                if round_ % 2:
                    argv.append("--full")
                process = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                           env=self.environment())
                time.sleep(rng.uniform(0, whole))
                process.send_signal(signal.SIGKILL)
                process.wait()
                self.assertEqual(self.integrity(self.db), ([("ok",)], []))
        self.scan()
        clean = self.tmp / "clean.db"
        self.scan(db=clean)
        self.assertEqual(self.contents(self.db), self.contents(clean))
        self.assertEqual(self.scan()["read"], 0)

    def interrupt_after_first_commit(self, stderr):
        """Starts a scan of the tree on one thread and interrupts it once its first batch is committed."""
        process = subprocess.Popen(self.runner + [self.cli, "--index", str(self.db), "--batch", str(self.tree), "--jobs", "1"],
                                   stdout=subprocess.DEVNULL, stderr=stderr, env=self.environment())
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            time.sleep(0.02)
            try:
                with sqlite3.connect(f"file:{self.db}?mode=ro", uri=True) as c:
                    if c.execute("SELECT count(*) FROM files").fetchone()[0] > 0:
                        break
                c.close()
            except sqlite3.Error:
                pass
        process.send_signal(signal.SIGINT)
        return process

    def scan_finished(self, db):
        """Whether the last scan ran to its end (an interrupt that came after
        the reads, while the lookup indexes were made, ends no scan)."""
        with sqlite3.connect(f"file:{db}?mode=ro", uri=True) as c:
            finished = c.execute("SELECT finished_ns FROM scans ORDER BY id DESC LIMIT 1").fetchone()
        c.close()
        return finished is not None and finished[0] is not None

    def test_an_interrupted_scan_keeps_what_it_stored_and_the_next_one_goes_on(self):
        self.big_tree(3000, 3)
        process = self.interrupt_after_first_commit(stderr=subprocess.PIPE)
        _, err = process.communicate(timeout=60)
        if process.returncode == 0 or self.scan_finished(self.db):
            self.skipTest("the scan ended before the interrupt")
        self.assertEqual(process.returncode, 130, err)
        self.assertIn(b"stopped after", err)
        self.assertEqual(self.integrity(self.db), ([("ok",)], []))
        with sqlite3.connect(self.db) as c:
            stored = c.execute("SELECT count(*) FROM files").fetchone()[0]
        c.close()
        self.assertGreater(stored, 0)
        rest = self.scan()
        self.assertEqual((rest["found"], rest["removed"]), (3000, 0))
        self.assertLess(rest["read"], 3000)
        self.scan(db=self.tmp / "clean.db")
        self.assertEqual(self.contents(self.db), self.contents(self.tmp / "clean.db"))

    def lookups(self, db):
        """The lookup indexes an index has, and whether it is marked as still lacking some."""
        with sqlite3.connect(db) as c:
            names = {r[0] for r in c.execute("SELECT name FROM sqlite_schema WHERE type = 'index' "
                                             "AND name NOT LIKE 'sqlite_%'")}
            marked = c.execute("SELECT count(*) FROM meta WHERE key = 'lookup_indexes_pending'").fetchone()[0]
        c.close()
        return names, marked

    def test_a_stopped_first_scan_answers_rightly_and_the_next_scan_completes_it(self):
        self.big_tree(3000, 5)
        rng = random.Random(5)
        material = {f"g{i % 20:02d}/teil{i}.prt.1": rng.choice(["S235", "C45", "AlMg3"]) for i in range(3000)}
        process = self.interrupt_after_first_commit(stderr=subprocess.DEVNULL)
        process.wait(timeout=60)
        if process.returncode == 0 or self.scan_finished(self.db):
            self.skipTest("the scan ended before the interrupt")
        self.assertEqual(self.integrity(self.db), ([("ok",)], []))
        # Loaded without its lookup indexes, and marked so.
        names, marked = self.lookups(self.db)
        self.assertNotIn("params_by_value", names)
        self.assertEqual(marked, 1)
        with sqlite3.connect(self.db) as c:
            stored = sorted(r[0] for r in c.execute("SELECT path FROM files"))
        c.close()
        # Every question is answered from the rows stored so far, exactly.
        rows = self.ask("--query", "MATERIAL=C45")
        self.assertEqual(sorted(r["Datei"] for r in rows), [p for p in stored if material[p] == "C45"])
        self.assertEqual(sorted(r["Datei"] for r in self.ask("--changes")), stored)
        some = stored[len(stored) // 2]
        hits = self.ask("--search", "Teil " + some.split("teil")[1].split(".")[0])
        self.assertIn(some, [h["Datei"] for h in hits])

        # The next scan makes the lookup indexes before it changes anything.
        rest = self.scan()
        self.assertEqual(rest["read"], 3000 - len(stored))
        names, marked = self.lookups(self.db)
        self.assertEqual(marked, 0)
        clean = self.tmp / "clean.db"
        self.scan(db=clean)
        self.assertEqual(self.lookups(clean), (names, 0))
        self.assertIn("params_by_value", names)
        self.assertEqual(self.contents(self.db), self.contents(clean))
        self.assertEqual(self.ask("--query", "MATERIAL=C45"), self.ask("--query", "MATERIAL=C45", db=clean))

    def test_a_first_scan_stopped_between_its_lookup_indexes_is_completed_by_the_next(self):
        # A first scan commits its rows, then each lookup index on its own:
        # stopped in between, the rows are all there, some indexes are
        # missing and the mark says so.
        self.make_tree(with_examples=False)
        clean = self.tmp / "clean.db"
        self.scan(db=clean)
        self.scan()
        with edited_index(self.db) as c:
            c.execute("INSERT INTO meta(key, value) VALUES ('lookup_indexes_pending', '1')")
            c.execute("DROP INDEX params_by_value")
            c.execute("DROP INDEX changes_by_scan")
        c.close()
        questions = [["--query", "MATERIAL~verzinkt"], ["--query", "LAENGE=50.8"], ["--search", "getriebe"],
                     ["--where-used", "kugellager"], ["--changes"]]
        for question in questions:
            self.assertEqual(without_scan_times(self.ask(*question)),
                             without_scan_times(self.ask(*question, db=clean)), question)
        self.assertEqual(self.scan()["read"], 0)
        self.assertEqual(self.lookups(self.db), self.lookups(clean))
        self.assertEqual(self.lookups(self.db)[1], 0)

    def test_a_full_disk_keeps_the_previous_index(self):
        if self.windows:
            self.skipTest("a file size limit (POSIX) stands in for the full disk")
        self.big_tree(800, 2)
        self.scan()
        before = self.contents(self.db)
        for i in range(800):
            write_model(self.tree / f"g{i % 20:02d}" / f"teil{i}.prt.1", [("BENENNUNG", f"Teil {i}"),
                                                                         ("MATERIAL", "X" * 40)])

        def small_disk():
            # Writes beyond 48 KiB fail as on a full disk (EFBIG, with the
            # signal that would end the process ignored).
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (48 * 1024, 48 * 1024))

        done = subprocess.run(self.runner + [self.cli, "--index", str(self.db), "--batch", str(self.tree)], capture_output=True,
                              env=self.environment(), preexec_fn=small_disk, timeout=120)
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn(b"wurlo-cli: ", done.stderr)
        self.assertEqual(self.integrity(self.db), ([("ok",)], []))
        self.assertEqual(self.contents(self.db), before)
        self.assertEqual(self.scan()["read"], 800)

    def test_a_second_scan_waits_then_gives_up_and_readers_go_on(self):
        self.make_tree(with_examples=False)
        self.scan()
        holder = sqlite3.connect(str(self.db) + ".lock", isolation_level=None)
        holder.execute("PRAGMA locking_mode = EXCLUSIVE")
        holder.execute("BEGIN EXCLUSIVE")
        try:
            start = time.monotonic()
            code, _, err = self.run_cli("--index", self.db, "--batch", self.tree,
                                        env={"WURLO_INDEX_WAIT_SECONDS": "1"})
            self.assertEqual(code, 1)
            self.assertIn(b"is being written by another run", err)
            self.assertGreaterEqual(time.monotonic() - start, 0.9)
            self.assertEqual(len(self.ask("--query", "BENENNUNG~")), 8)
        finally:
            holder.close()
        # A reader in the middle of a read does not hold up a scan.
        reader = sqlite3.connect(self.db, isolation_level=None)
        reader.execute("BEGIN")
        self.assertEqual(reader.execute("SELECT count(*) FROM files").fetchone(), (8,))
        write_model(self.tree / "neu.prt.1", [("BENENNUNG", "Neu")])
        self.assertEqual(self.scan(env={"WURLO_INDEX_WAIT_SECONDS": "2"})["read"], 1)
        self.assertEqual(reader.execute("SELECT count(*) FROM files").fetchone(), (8,))
        reader.close()


class Shards(IndexCase):
    QUESTIONS = [
        ["--query", "MATERIAL~verzinkt"], ["--query", "LAENGE=50.8", "-p", "BENENNUNG"],
        ["--query", "BENENNUNG~e", "--query", "MATERIAL~r"], ["--query", "MATL=AL"],
        ["--search", "getriebe"], ["--search", "standard part"], ["--where-used", "kugellager"],
        ["--where-used", "DECKEL"], ["--changes"],
        ["--query", "model.mass>0", "-p", "model.mass", "-p", "model.material", "-p", "model.units"],
    ]

    def answers(self, db):
        out = {}
        for q in self.QUESTIONS:
            out[" ".join(q)] = without_scan_times(self.ask(*q, db=db))
        return out

    def test_four_shards_through_parallel_answer_as_one_run(self):
        if shutil.which("parallel") is None:
            self.skipTest("GNU parallel is not installed")
        self.make_tree(with_real=True)
        joblog = self.tmp / "jobs.log"
        done = subprocess.run(["parallel", "--will-cite", "--jobs", "4", "--joblog", str(joblog),
                               *self.runner, self.cli, "--index", str(self.tmp / "shard{}.db"), "--batch", str(self.tree),
                               "--shard", "{}/4", ":::", "0", "1", "2", "3"],
                              capture_output=True, env=self.environment(), timeout=300)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(len(joblog.read_text().splitlines()), 5)
        shards = [self.tmp / f"shard{k}.db" for k in range(4)]
        found = sum(counts(line.encode())["found"] for line in done.stderr.decode().splitlines()
                    if "found" in line)
        code, _, err = self.run_cli("--merge", self.tmp / "joined.db", *shards)
        self.assertEqual(code, 0, err)
        one = self.scan(db=self.tmp / "one.db")
        self.assertEqual(found, one["found"])
        self.assertEqual(self.answers(self.tmp / "joined.db"), self.answers(self.tmp / "one.db"))
        # The pictures are joined too.
        for db in ("joined", "one"):
            code, _, err = self.run_cli("--thumbnail", self.tmp / f"pictures-{db}", "--index", self.tmp / f"{db}.db")
            self.assertEqual(code, 0, err)
        joined = sorted(p.relative_to(self.tmp / "pictures-joined") for p in (self.tmp / "pictures-joined").rglob("*.jpg"))
        self.assertEqual(joined, sorted(p.relative_to(self.tmp / "pictures-one")
                                        for p in (self.tmp / "pictures-one").rglob("*.jpg")))
        if REALDATA.is_dir():
            self.assertGreater(len(joined), 20)
        # The joined index is an index of the whole folder: a rescan reads nothing.
        self.assertEqual(self.scan(db=self.tmp / "joined.db")["read"], 0)

    def test_joining_refuses_shards_that_do_not_belong_together(self):
        self.make_tree(with_examples=False)
        other = self.tmp / "other"
        write_model(other / "x.prt.1", [("BENENNUNG", "X")])
        for k in range(2):
            self.scan("--shard", f"{k}/2", db=self.tmp / f"s{k}.db")
        self.scan("--shard", "0/3", db=self.tmp / "t0.db")
        code, _, err = self.run_cli("--index", self.tmp / "o1.db", "--batch", other, "--shard", "1/2")
        self.assertEqual(code, 0, err)
        cases = [
            (["s0.db"], b"shard 1/2 of"),
            (["s0.db", "t0.db"], b"is one of 3 shards, not of 2"),
            (["s0.db", "o1.db"], b"is of the folder"),
            (["s0.db", "s0.db"], b"are both shard 0/2"),
            (["s0.db", "garbage.db"], b"not a WURLO index"),
        ]
        (self.tmp / "garbage.db").write_bytes(b"garbage" * 100)
        for shards, reason in cases:
            with self.subTest(shards=shards):
                code, _, err = self.run_cli("--merge", self.tmp / "joined.db", *[self.tmp / s for s in shards])
                self.assertEqual(code, 1)
                self.assertIn(reason, err)
        code, _, err = self.run_cli("--merge", self.tmp / "joined.db", self.tmp / "s0.db", self.tmp / "s1.db")
        self.assertEqual(code, 0, err)
        self.assertEqual(len(self.ask("--query", "BENENNUNG~", db=self.tmp / "joined.db")), 8)


if __name__ == "__main__":
    main([Scanning, Questions, Refusals, Safety, Shards])
