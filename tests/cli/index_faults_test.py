#!/usr/bin/env python3
"""wurlo-cli --index under attack, run as a process: model files swapped for
FIFOs by a second thread while a scan reads them, an index that its user may
read but not write, byte-flipped copies of an index asked beside the clean
one, merges killed into a new index, and moments far in the future.

Usage: index_faults_test.py WURLO_CLI [TEST_NAME...]   or   index_faults_test.py --list
"""

import hashlib
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import threading
import time
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
from cli_harness import CliTestCase, main  # noqa: E402
import typed_model_files as models  # noqa: E402

HOUR_AGO = time.time() - 3600
NOBODY = 65534
MATERIALS = ["S235", "C45", "AlMg3", "42CrMo4"]


def write_model(path, strings, components=(), when=HOUR_AGO):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(models.model_file(strings, components))
    os.utime(path, (when, when))


def nobody_prefix():
    """The command prefix that drops root to nobody; None when that is not possible."""
    setpriv = shutil.which("setpriv")
    if os.geteuid() != 0 or not setpriv:
        return None
    return [setpriv, f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]


class FaultCase(CliTestCase):
    temp_prefix = "wurlo-index-faults-"
    temp_mode = 0o755  # the cases run as nobody must reach into it
    inherited_variables = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")

    def setUp(self):
        super().setUp()
        self.tree = self.tmp / "tree"
        self.db = self.tmp / "vault.db"

    def make_tree(self, count, seed=1, assemblies=0):
        rng = random.Random(seed)
        paths = []
        for i in range(count):
            path = self.tree / f"g{i % 20:02d}" / f"teil{i}.prt.1"
            write_model(path, [("BENENNUNG", f"Teil {i}"), ("MATERIAL", rng.choice(MATERIALS))])
            paths.append(path)
        for i in range(assemblies):
            parts = ["TEIL3"] + [f"TEIL{rng.randrange(count)}" for _ in range(2)]
            write_model(self.tree / "bg" / f"bg{i}.asm.1", [("BENENNUNG", f"Baugruppe {i}")], parts)
        return paths

    def scan(self, *extra, db=None):
        code, out, err = self.run_cli("--index", db or self.db, "--batch", self.tree, *extra)
        self.assertEqual((code, out), (0, b""), err.decode())

    def argv(self, *args):
        return self.runner + [self.cli] + [os.fsencode(str(a)) for a in args]


class BlockingFiles(FaultCase):
    """Readers must never block: a name that is a regular file when the scan
    looks at it may be a FIFO without a writer when it is opened."""

    def swap_fifos_until(self, paths, stop):
        """Swaps random files of `paths` for FIFOs and back until `stop` is set,
        then puts every file back."""
        rng = random.Random(5)
        content = {p: p.read_bytes() for p in paths}
        fifos = set()
        while not stop.is_set():
            path = rng.choice(paths)
            spare = path.with_name(path.name + ".swap")
            if path in fifos:
                spare.write_bytes(content[path])
                os.utime(spare, (HOUR_AGO, HOUR_AGO))
                fifos.discard(path)
            else:
                os.mkfifo(spare)
                fifos.add(path)
            os.rename(spare, path)
        for path in fifos:
            path.unlink()
            path.write_bytes(content[path])

    def test_a_fifo_swapped_in_during_a_scan_is_a_read_error_and_never_blocks(self):
        paths = self.make_tree(3000)
        stop = threading.Event()
        swapper = threading.Thread(target=self.swap_fifos_until, args=(paths, stop))
        swapper.start()
        time.sleep(0.2)  # the swaps are under way before the scan looks at the files
        process = subprocess.Popen(self.argv("--index", self.db, "--batch", self.tree, "--jobs", "4"),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=self.environment())
        try:
            try:
                _, err = process.communicate(timeout=30)
            except subprocess.TimeoutExpired:
                # A reader blocks: the first interrupt must still end the scan.
                process.send_signal(signal.SIGINT)
                try:
                    process.communicate(timeout=10)
                    self.fail("the scan blocked on a FIFO until it was interrupted")
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.communicate()
                    self.fail("the scan blocked on a FIFO, and the first interrupt did not end it")
        finally:
            stop.set()
            swapper.join()
        err = err.decode()
        # Files swapped between the look and the open are read errors; any
        # other file is read or, as a FIFO at the look, not a model file.
        problems = [line for line in err.splitlines() if "cannot read" in line]
        self.assertEqual(process.returncode, 1 if problems else 0, err)
        for line in problems:
            self.assertRegex(line, r'cannot read ".*teil\d+\.prt\.1": (read error|no such file)$')


class ReadOnlyIndex(FaultCase):
    """A user who may read an index but not write it, nor its folder, can ask
    every question, and nothing is written."""

    QUESTIONS = [["--query", "MATERIAL=C45"], ["--query", "MATERIAL~a", "-p", "BENENNUNG"],
                 ["--search", "teil"], ["--where-used", "teil7"], ["--changes"],
                 ["--changes", "--since", "2000-01-01"]]

    def answers(self, prefix=()):
        out = {}
        for q in self.QUESTIONS:
            code, stdout, err = self.run_cli("--index", self.db, *q, "--json", prefix=prefix)
            out[" ".join(q)] = (code, stdout, err)
        return out

    def folder_state(self, folder):
        return {p.name: hashlib.sha256(p.read_bytes()).hexdigest() if p.is_file() else None
                for p in sorted(folder.iterdir())}

    def test_every_question_on_an_index_that_cannot_be_written(self):
        if self.windows:
            self.skipTest("another user's permissions: Wine runs a program only for the owner of its prefix")
        prefix = nobody_prefix()
        if prefix is None:
            self.skipTest("not root, or no setpriv: permissions cannot be tested")
        self.make_tree(400, assemblies=20)
        folder = self.tmp / "index"
        folder.mkdir()
        self.db = folder / "vault.db"
        self.scan()
        clean = self.answers()
        for answer in clean.values():
            self.assertEqual(answer[0], 0, answer[2])
        self.tree.chmod(0o755)
        holder = None
        cases = [("read-only folder and file", 0o555, 0o444, False),
                 ("read-only folder, a writer's log beside it", 0o555, 0o444, True),
                 ("writable folder, read-only file", 0o777, 0o444, False)]
        try:
            for name, folder_mode, file_mode, with_log in cases:
                with self.subTest(case=name):
                    folder.chmod(0o755)
                    if with_log:
                        # Another user's connection keeps the log and the
                        # shared memory (root's, 0644) beside the index.
                        holder = sqlite3.connect(f"file:{self.db}?mode=ro", uri=True)
                        holder.execute("BEGIN")
                        holder.execute("SELECT count(*) FROM files").fetchall()
                        self.assertTrue(Path(str(self.db) + "-shm").exists())
                    self.db.chmod(file_mode)
                    folder.chmod(folder_mode)
                    before = self.folder_state(folder)
                    self.assertEqual(self.answers(prefix), clean)
                    self.assertEqual(self.folder_state(folder), before)
                    folder.chmod(0o755)
                    self.db.chmod(0o644)
                    if holder is not None:
                        holder.close()
                        holder = None
        finally:
            folder.chmod(0o755)
            if holder is not None:
                holder.close()


class DamagedIndex(FaultCase):
    """A byte flipped anywhere in an index either leaves every answer as it
    was or makes the question fail: no damaged copy answers differently with
    exit 0."""

    QUESTIONS = [["--query", "MATERIAL=C45"], ["--query", "BENENNUNG~teil 1", "-p", "MATERIAL"],
                 ["--search", "almg3"], ["--where-used", "teil3"], ["--changes"]]

    def ask_all(self, db):
        answers = []
        for q in self.QUESTIONS:
            done = subprocess.run(self.argv("--index", db, *q, "--json"), capture_output=True,
                                  env=self.environment(), timeout=60)
            answers.append((done.returncode, done.stdout))
        return answers

    def test_byte_flipped_copies_never_answer_differently_with_exit_0(self):
        self.make_tree(1000, assemblies=40)
        self.scan()
        self.assertFalse(Path(str(self.db) + "-wal").exists())
        clean = self.ask_all(self.db)
        self.assertTrue(all(code == 0 and out for code, out in clean))
        image = self.db.read_bytes()
        rng = random.Random(11)
        copy = self.tmp / "flipped.db"
        differing, refused, same = [], 0, 0
        for round_ in range(150):
            offset = rng.randrange(len(image))
            flipped = bytearray(image)
            flipped[offset] ^= rng.randrange(1, 256)
            copy.write_bytes(bytes(flipped))
            for question, (code, out), (clean_code, clean_out) in zip(self.QUESTIONS, self.ask_all(copy), clean):
                if code != 0:
                    refused += 1
                elif out == clean_out:
                    same += 1
                else:
                    differing.append((offset, " ".join(question)))
            for extra in ("-wal", "-shm"):
                Path(str(copy) + extra).unlink(missing_ok=True)
        print(f"flipped copies: {refused} answers refused, {same} the same, {len(differing)} different",
              file=sys.stderr)
        self.assertEqual(differing, [])


class KilledMerge(FaultCase):
    def test_a_merge_killed_into_a_new_index_leaves_no_index_that_answers(self):
        self.make_tree(3000)
        shards = [self.tmp / f"shard{k}.db" for k in range(2)]
        for k, shard in enumerate(shards):
            self.scan("--shard", f"{k}/2", db=shard)
        whole_db = self.tmp / "whole.db"
        started = time.monotonic()
        code, _, err = self.run_cli("--merge", whole_db, *shards)
        whole = time.monotonic() - started
        self.assertEqual(code, 0, err)
        expected = self.run_cli("--index", whole_db, "--query", "MATERIAL=C45", "--json")
        self.assertEqual(expected[0], 0)
        target = self.tmp / "joined.db"
        rng = random.Random(3)
        for round_ in range(8):
            with self.subTest(round=round_):
                process = subprocess.Popen(self.argv("--merge", target, *shards), stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL, env=self.environment())
                time.sleep(rng.uniform(0, whole))
                process.send_signal(signal.SIGKILL)
                process.wait()
                code, out, err = self.run_cli("--index", target, "--query", "MATERIAL=C45", "--json")
                if code == 0:
                    self.assertEqual((code, out), expected[:2], "a killed merge left an index that answers")
                else:
                    self.assertEqual(code, 1, err)
                    self.assertIn(b"no index at", err)
                # The next merge completes whatever the killed one left.
                code, _, err = self.run_cli("--merge", target, *shards)
                self.assertEqual(code, 0, err)
                self.assertEqual(self.run_cli("--index", target, "--query", "MATERIAL=C45", "--json")[:2],
                                 expected[:2])
                for leftover in self.tmp.iterdir():
                    self.assertNotIn("merging", leftover.name)
                for suffix in ("", "-wal", "-shm", ".lock"):
                    Path(str(target) + suffix).unlink(missing_ok=True)


class FarMoments(FaultCase):
    def test_since_compares_every_date_it_accepts_and_refuses_the_rest(self):
        self.make_tree(20)
        self.scan()
        every = self.run_cli("--index", self.db, "--changes", "--since", "1970-01-01", "--json")
        self.assertEqual(every[0], 0)
        self.assertEqual(len(self.json_lines(every[1])), 20)
        cases = [("2262-04-11", 0), ("2262-04-12", 0), ("3000-01-01", 0), ("9999-12-31", 0),
                 ("9999-12-31T23:59:59Z", 0), ("9999-12-31 23:59", 0), ("1970-01-01T00:00Z", 20),
                 ("0001-01-01", 20), ("2024-02-29", 20)]
        for moment, rows in cases:
            with self.subTest(since=moment):
                code, out, err = self.run_cli("--index", self.db, "--changes", "--since", moment, "--json")
                self.assertEqual((code, err), (0, b""))
                self.assertEqual(len(self.json_lines(out)), rows)
        for moment in ("10000-01-01", "2026-02-29", "2026-04-31", "2026-13-01", "2026-00-10", "-001-01-01",
                       "2026-01-01T24:00", "2026-01-01T12:60", "2026-1-1", "9999-12-31T23:59:61Z", " 2026-01-01"):
            with self.subTest(since=moment):
                code, out, err = self.run_cli("--index", self.db, "--changes", "--since", moment)
                self.assertEqual((code, out), (2, b""))
                self.assertIn(b"--since needs a time", err)


if __name__ == "__main__":
    main([BlockingFiles, ReadOnlyIndex, DamagedIndex, KilledMerge, FarMoments])
