#!/usr/bin/env python3
"""wurlo-cli under tight resources, run as a process: a 4 GiB model file in
bounded memory (its peak resident memory read from the kernel's accounting
of the finished child), an address-space limit that leaves no room for the
read window (that file fails with "not enough memory", the run goes on),
and a model file swapped for a FIFO while runs open it (no run hangs).

Usage: cli_resources_test.py WURLO_CLI [TEST_NAME...]   or   --list
"""

import os
import resource
import subprocess
import sys
import threading
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
from cli_harness import CliTestCase, command_line_argument, main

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


if __name__ == "__main__":
    main([BoundedMemory, BlockingFiles])
