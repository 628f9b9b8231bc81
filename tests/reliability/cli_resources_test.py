#!/usr/bin/env python3
"""wurlo-cli under tight resources, run as a process: a 4 GiB model file in
bounded memory (its peak resident memory read from the kernel's accounting
of the finished child), an address-space limit that leaves no room for the
read window (that file fails with "not enough memory", the run goes on),
a model file swapped for a FIFO while runs open it (no run hangs), and the
bill of materials of the "diamond" tree in bounded memory.

Usage: cli_resources_test.py WURLO_CLI [TEST_NAME...]   or   --list
"""

import csv
import importlib.util
import io
import os
import resource
import signal
import subprocess
import sys
import threading
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
from cli_harness import REPO, CliTestCase, command_line_argument, main
from diamond_tree import write_diamond_tree

MIB = 1024 * 1024


def part_bytes(value=b"WELLE_40"):
    """A small part file whose BENENNUNG is `value`, read in a later block."""
    return b"#UGC:2 PART 1200 0\n#BasicData\n" + b"." * 5000 + b"BENENNUNG\x00x" + value + b"\xf7\x13" + b"\n"


class ResourceCase(CliTestCase):
    temp_prefix = "wurlo-resources-"
    inherited_variables = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")

    def run_measured(self, *args, limit_address_space=None, timeout=600):
        """Runs the binary, with its address space limited when asked;
        returns (code, stdout, stderr)."""
        def limits():
            if limit_address_space:
                resource.setrlimit(resource.RLIMIT_AS, (limit_address_space, limit_address_space))
        argv = [self.cli] + [command_line_argument(a) for a in args]
        child = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.environment(),
                                 cwd=self.tmp, preexec_fn=limits)
        try:
            out, err = child.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            child.kill()
            child.communicate()
            raise
        return child.returncode, out, err


class BoundedMemory(ResourceCase):
    def sparse_file(self, name, size, position, record):
        path = self.tmp / name
        with open(path, "wb") as f:
            f.write(b"#UGC:2 PART 1200 0\n#BasicData\n")
            f.seek(position)
            f.write(record)
            f.truncate(size)
        if os.stat(path).st_blocks * 512 > 64 * MIB:
            self.skipTest("this file system does not keep sparse files")
        return path

    def test_four_gib_sparse_file_in_bounded_memory(self):
        big = self.sparse_file("vier.prt.1", 4 * 2**30, 2**32 - 4096, b"BENENNUNG\x00xWELLE_VIER\xf7\x13\n")
        # The format text is missing, so the search for it reads the whole
        # file; the name lies in the last window.
        modes = [("text", ["--values", "text", "--json", "-o", self.out, big]),
                 ("table by default, falling back to the text", ["--json", "-o", self.out, big]),
                 ("typed with the text-cut report", ["--typed", "--json", "-o", self.out, big])]
        for label, args in modes:
            with self.subTest(label):
                # Each mode in a child of its own, so that the peak is its own.
                script = ("import resource, subprocess, sys\n"
                          "done = subprocess.run(sys.argv[1:], capture_output=True)\n"
                          "sys.stdout.write(str(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss))\n"
                          "sys.stderr.buffer.write(done.stdout + b'\\0' + done.stderr)\n"
                          "sys.exit(done.returncode)\n")
                done = subprocess.run([sys.executable, "-c", script, self.cli] + [str(a) for a in args],
                                      capture_output=True, env=self.environment(), cwd=self.tmp, timeout=600)
                peak = int(done.stdout) * 1024
                out, err = done.stderr.split(b"\0", 1)
                self.assertLessEqual(peak, 256 * MIB, f"peak resident memory {peak // MIB} MiB")
                report = (self.out / "vier__Parameter.txt").read_bytes()
                self.assertIn(b"WELLE_VIER", report)
                if label == "text":
                    self.assertEqual((done.returncode, err), (0, b""))
                    result = self.json_lines(out)[0]
                    self.assertEqual(result["parameters"], [{"name": "BENENNUNG", "value": "WELLE_VIER"}])
                elif label.startswith("table"):
                    # Too large to hold whole for the table: cut from the text.
                    self.assertEqual((done.returncode, err), (0, b""))
                    result = self.json_lines(out)[0]
                    self.assertEqual(result["source"], "text")
                    self.assertEqual(result["parameters"], [{"name": "BENENNUNG", "value": "WELLE_VIER", "type": None}])
                else:
                    # Too large for the typed reader, which says so; the
                    # byte-cut report is still written.
                    self.assertEqual(done.returncode, 1)
                    self.assertIn(b"too large for the typed reader", err)

    def test_no_room_for_the_window_fails_that_file_and_the_run_goes_on(self):
        for name in ("a.prt.1", "b.prt.1"):
            (self.tmp / name).write_bytes(part_bytes())

        def runs_at(limit):
            try:
                code, _, _ = self.run_measured("--help", limit_address_space=limit, timeout=60)
            except (OSError, subprocess.SubprocessError):
                return False
            return code == 0

        # The smallest address space in which the program starts at all
        # (a sanitizer build needs terabytes and skips).
        if not runs_at(1024 * MIB):
            self.skipTest("the program does not start within 1 GiB of address space")
        low, high = 1 * MIB, 1024 * MIB
        while high - low > MIB // 4:
            middle = (low + high) // 2
            if runs_at(middle):
                high = middle
            else:
                low = middle
        code, out, err = self.run_measured("-o", self.out, "a.prt.1", "b.prt.1", limit_address_space=high + 2 * MIB)
        self.assertEqual(code, 1, err)
        lines = err.decode().splitlines()
        self.assertIn('wurlo-cli: cannot read "a.prt.1": not enough memory', lines)
        self.assertIn('wurlo-cli: cannot read "b.prt.1": not enough memory', lines)
        self.assertIn(b"b.prt.1", out)
        # With room again the same files are read.
        code, out, err = self.run_measured("-o", self.out, "a.prt.1", "b.prt.1")
        self.assertEqual((code, err), (0, b""))
        self.assertEqual(out.count(b"WELLE_40"), 2)


class BlockingFiles(ResourceCase):
    def test_a_model_file_swapped_for_a_fifo_never_blocks_a_run(self):
        path = self.tmp / "wechsel.prt.1"
        spare = self.tmp / "spare.prt.1"
        fifo = self.tmp / "rohr"
        os.mkfifo(fifo)
        spare.write_bytes(part_bytes())
        stop = threading.Event()

        def swap():
            # Puts the file and the FIFO under the name in turn, each by a rename.
            while not stop.is_set():
                os.link(spare, self.tmp / "next")
                os.replace(self.tmp / "next", path)
                os.link(fifo, self.tmp / "next")
                os.replace(self.tmp / "next", path)

        swapper = threading.Thread(target=swap)
        swapper.start()
        outcomes = set()
        try:
            for _ in range(150):
                code, out, err = self.run_measured("--json", "-o", self.out, path, timeout=20)
                result = self.json_lines(out)[0]
                values = [p["value"] for p in result["parameters"]]
                if code == 0:
                    self.assertEqual(values, ["WELLE_40"])
                    outcomes.add("read")
                else:
                    self.assertEqual(values, [])
                    self.assertIn(err.decode().splitlines()[0],
                                  [f'wurlo-cli: cannot read "{path}": read error',
                                   f'wurlo-cli: cannot read "{path}": no such file'])
                    outcomes.add("refused")
        finally:
            stop.set()
            swapper.join()
        self.assertIn("read", outcomes)


class BillMemory(ResourceCase):
    # The bill's stated bound, and the address space it must manage in.
    PEAK_BOUND = 256 * MIB
    ADDRESS_SPACE = 1024 * MIB

    def run_with_peak(self, args, stdout_to, limit=None):
        """Runs the binary in a child of its own, stdout into `stdout_to`,
        under an address-space limit when given; returns (code, peak
        resident bytes, stderr)."""
        script = ("import resource, subprocess, sys\n"
                  "limit = int(sys.argv[1])\n"
                  "def cap():\n"
                  "    if limit:\n"
                  "        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))\n"
                  "with open(sys.argv[2], 'wb') as out:\n"
                  "    done = subprocess.run(sys.argv[3:], stdout=out, stderr=subprocess.PIPE, preexec_fn=cap)\n"
                  "sys.stdout.write(str(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss))\n"
                  "sys.stderr.buffer.write(done.stderr)\n"
                  "sys.exit(done.returncode)\n")
        argv = [sys.executable, "-c", script, str(limit or 0), str(stdout_to), self.cli] + [str(a) for a in args]
        done = subprocess.run(argv, capture_output=True, env=self.environment(), cwd=self.tmp, timeout=600)
        return done.returncode, int(done.stdout or 0) * 1024, done.stderr.decode()

    def test_the_diamond_tree_in_bounded_memory(self):
        # A sanitizer build needs terabytes of address space.
        if self.run_measured("--help", limit_address_space=self.ADDRESS_SPACE, timeout=60)[0] != 0:
            self.skipTest("the program does not start within 1 GiB of address space")
        top = write_diamond_tree(self.tmp / "diamond")
        with self.subTest("multi-level, cut at the row limit"):
            # One parameter per row, or the output would be 200 GB: the rows
            # and the files are the same either way.
            code, peak, err = self.run_with_peak(["--bom", top, "-p", "P000", "--json"], os.devnull,
                                                 limit=self.ADDRESS_SPACE)
            lines = err.splitlines()
            self.assertEqual(code, 1, lines[-3:])
            self.assertIn("wurlo-cli: the bill was cut after 1000000 rows", err)
            self.assertRegex(lines[-1], r"^wurlo-cli: \d+ of 1000000 rows have problems$")
            self.assertLessEqual(peak, self.PEAK_BOUND, f"peak resident memory {peak // MIB} MiB")
        with self.subTest("flat, every parameter"):
            table = self.tmp / "flach.csv"
            code, peak, err = self.run_with_peak(["--bom", top, "--flat", "--csv", table], os.devnull,
                                                 limit=self.ADDRESS_SPACE)
            self.assertEqual((code, err), (0, ""))
            self.assertLessEqual(peak, self.PEAK_BOUND, f"peak resident memory {peak // MIB} MiB")
            rows = list(csv.reader(io.StringIO(table.read_bytes().decode("utf-8-sig"), newline="")))
            self.assertEqual(len(rows), 22)
            self.assertEqual(len(rows[0]), 6 + 100 + 3)  # and Masse, Werkstoff, Problem
            # The total over all 3^20 paths, not the paths walked, and whole.
            self.assertEqual(rows[1][2:5], ["TEIL20", "Teil", "3486784401"])
            self.assertEqual(rows[1][-1], "")
            self.assertEqual(rows[21][2:5], ["TEIL0", "Teil", "1"])

    def test_a_stop_signal_ends_the_output_of_a_large_bill(self):
        # Every parameter of every row: 200 GB would follow.
        top = write_diamond_tree(self.tmp / "diamond")
        argv = [self.cli, "--bom", str(top), "--json"]
        child = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.environment(),
                                 cwd=self.tmp)
        # The signal once the rows are being written, whatever the reads took.
        self.assertEqual(len(child.stdout.read(1 << 20)), 1 << 20)
        child.send_signal(signal.SIGINT)
        try:
            rest, err = child.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            child.kill()
            child.communicate()
            self.fail("the bill went on writing after the stop")
        self.assertEqual(child.returncode, 130, err[-300:])
        # It stops between rows: a row and a piece of output at most follow.
        self.assertLess(len(rest), 4 << 20)
        self.assertRegex(err.decode().splitlines()[-1],
                         r"^wurlo-cli: stopped \(interrupted\) after \d+ of 1000000 rows$")

    def test_a_cut_flat_bill_says_so_in_its_table(self):
        # Two sub-assemblies on each of 40 levels holding the same two of the
        # next, and the bottom holding the top again: a flat bill of a tree
        # with a cycle is walked path by path and cut at the row limit.
        spec = importlib.util.spec_from_file_location("make_examples", REPO / "scripts" / "make-examples.py")
        make_examples = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(make_examples)
        asm, part = make_examples.ASM, make_examples.PART
        tree = self.tmp / "zyklus"
        tree.mkdir()
        for level in range(40):
            for side in ("l", "r"):
                components = [(f"L{level + 1}", asm), (f"R{level + 1}", asm)]
                (tree / f"{side}{level}.asm.1").write_bytes(
                    make_examples.typed_model_file("ASSEMBLY", {"BENENNUNG": side}, components))
        for side, components in (("l", [("TEIL", part)]), ("r", [("TEIL", part), ("L0", asm)])):
            (tree / f"{side}40.asm.1").write_bytes(
                make_examples.typed_model_file("ASSEMBLY", {"BENENNUNG": side}, components))
        (tree / "teil.prt.1").write_bytes(make_examples.typed_model_file("PART", {"BENENNUNG": "Teil"}, []))
        code, out, err = self.run_measured("--bom", tree / "l0.asm.1", "--flat", "--depth", "100", "--csv", "-")
        self.assertEqual(code, 1, err[-300:])
        rows = list(csv.reader(io.StringIO(out.decode("utf-8-sig"), newline="")))
        self.assertEqual(rows[0][-1], "Problem")
        self.assertGreater(len(rows), 2)
        # Every total may lack paths: no row of the table looks whole.
        for row in rows[1:]:
            self.assertIn("abgeschnitten", row[-1], row)
        self.assertIn("TEIL", [row[2] for row in rows[1:]])


if __name__ == "__main__":
    main([BoundedMemory, BlockingFiles, BillMemory])
