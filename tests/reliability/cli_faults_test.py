#!/usr/bin/env python3
"""wurlo-cli under faults a hostile user or a busy machine brings: signals at
random moments of a real batch, a pipe that closes, stdout on a full device,
resource limits, output targets that are inputs, names that begin with a dot
or hold control characters, trees deeper than the system's path limit, and
temporary files left by killed runs. Each case runs the built binary as a
process and checks the exit status, stderr, and what the output folder holds.

Usage: cli_faults_test.py WURLO_CLI [TEST_NAME...]   or   --list
"""

import os
import random
import re
import resource
import signal
import socket
import subprocess
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
from cli_harness import CliTestCase, command_line_argument, main
import typed_model_files

# Above the largest process id Linux hands out: no process has it.
DEAD_PID = 4194304 + 17
TEMPORARY = re.compile(r"^\.wurlo-[0-9a-f]{8}-\d+-\d+\.tmp")


def computer_tag():
    """The eight hex digits the writer puts for this computer (FNV-1a)."""
    value = 2166136261
    for byte in socket.gethostname().encode():
        value = ((value ^ byte) * 16777619) & 0xFFFFFFFF
    return f"{value:08x}"


def temporary_name(pid, number, tag=None):
    return f".wurlo-{tag or computer_tag()}-{pid}-{number}.tmp"


def model_bytes(value=b"WELLE_40"):
    """A small part file whose BENENNUNG is `value`."""
    return b"#UGC:2 PART 1200 0\n#BasicData\n" + b"." * 5000 + b"BENENNUNG\x00x" + value + b"\xf7\x13" + b"\x01" * 16 + b"\n"


def sanitizer_build(binary):
    """AddressSanitizer reserves terabytes of address space and its leak
    check needs a thread of its own, so limits on both mean nothing there."""
    with open(binary, "rb") as f:
        return b"__asan_init" in f.read()


def temporaries(folder):
    return sorted(name for name in os.listdir(folder) if TEMPORARY.match(name))


def make_tree(root, count, per_folder=100):
    root.mkdir(parents=True, exist_ok=True)
    for i in range(count):
        folder = root / f"f{i // per_folder:03d}"
        folder.mkdir(exist_ok=True)
        (folder / f"teil{i:05d}.prt.1").write_bytes(model_bytes(b"W%05d" % i))


class FaultCase(CliTestCase):
    temp_prefix = "wurlo-faults-"
    inherited_variables = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")

    def tearDown(self):
        # The deep trees are beyond what a walk in Python can remove.
        subprocess.run(["rm", "-rf", "--", str(self.tmp)], check=False)

    def start_cli(self, *args, **popen):
        argv = [self.cli] + [command_line_argument(a) for a in args]
        return subprocess.Popen(argv, env=self.environment(), cwd=self.tmp, **popen)

    def assert_reports_whole(self, folder):
        """Every report in the folder is complete: it ends with the footer."""
        for report in folder.glob("*__Parameter.txt"):
            lines = report.read_bytes().split(b"\r\n")
            self.assertTrue(lines[-3].startswith(b"WURLO "), f"{report.name} is cut short")


class StopSignals(FaultCase):
    def test_a_signal_at_a_random_moment_ends_the_batch_cleanly(self):
        # The signal arrives after the first file is out, at a random moment
        # of the run; every run must end with a status that tells which, a
        # line saying how far it came, whole reports, no temporary file, and
        # the older table untouched.
        make_tree(self.tmp / "tree", 1500)
        expected = {signal.SIGINT: 130, signal.SIGTERM: 143, signal.SIGHUP: 129}
        table = self.tmp / "summe.csv"
        rng = random.Random(2024)
        for attempt in range(9):
            sig = list(expected)[attempt % 3]
            with self.subTest(signal=sig.name, attempt=attempt):
                table.write_bytes(b"older table")
                for report in self.out.iterdir():
                    report.unlink()
                run = self.start_cli("--batch", self.tmp / "tree", "-o", self.out, "--jobs", "2", "--csv", table,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                run.stdout.readline()
                time.sleep(rng.uniform(0.0, 0.15))
                run.send_signal(sig)
                out, err = run.communicate(timeout=60)
                lines = err.decode("utf-8", "replace").splitlines()
                if run.returncode == 0:
                    # The run was done before the signal came.
                    self.assertRegex(lines[-1], r"^wurlo-cli: 1500 files processed, 0 problems$")
                    continue
                self.assertEqual(run.returncode, expected[sig], lines[-3:])
                match = re.match(r"^wurlo-cli: stopped \((interrupted|terminated|hung up)\) after (\d+) of 1500 files$",
                                 lines[-1])
                self.assertIsNotNone(match, lines[-3:])
                done = int(match.group(2))
                self.assertGreaterEqual(len(list(self.out.glob("*__Parameter.txt"))), done)
                self.assertEqual(temporaries(self.out), [])
                self.assertEqual(temporaries(self.tmp), [])
                self.assertEqual(table.read_bytes(), b"older table")
                self.assert_reports_whole(self.out)

    def test_a_later_run_removes_what_killed_runs_left_and_only_that(self):
        make_tree(self.tmp / "tree", 300)
        for _ in range(3):
            run = self.start_cli("--batch", self.tmp / "tree", "-o", self.out, stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL)
            run.stdout.readline()
            run.kill()
            run.wait(timeout=60)
        stale = self.out / temporary_name(DEAD_PID, 7)
        stale.write_bytes(b"left by a power cut")
        live = self.out / temporary_name(os.getpid(), 7)  # this test's own process is running
        live.write_bytes(b"being written")
        elsewhere = self.out / temporary_name(DEAD_PID, 8, "ffffffff" if computer_tag() != "ffffffff" else "00000000")
        elsewhere.write_bytes(b"another computer writes into this share")
        other = self.out / ".teil__Parameter.txt.tmp123"
        other.write_bytes(b"not ours")
        code, _, err = self.run_cli("-o", self.out, self.tmp / "tree" / "f000" / "teil00000.prt.1")
        self.assertEqual(code, 0, err)
        self.assertEqual(temporaries(self.out), sorted([live.name, elsewhere.name]))
        self.assertTrue(other.exists())

    def test_a_file_size_limit_fails_the_write_and_keeps_the_previous_report(self):
        model = self.tmp / "teil.prt.1"
        model.write_bytes(model_bytes())
        report = self.out / "teil__Parameter.txt"
        report.write_bytes(b"the previous report")

        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (0, resource.RLIM_INFINITY))

        done = subprocess.run([self.cli, "-o", self.out, model], capture_output=True, env=self.environment(),
                              cwd=self.tmp, preexec_fn=limit, timeout=60)
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn(b'cannot write report "', done.stderr)
        self.assertEqual(report.read_bytes(), b"the previous report")
        self.assertEqual(temporaries(self.out), [])


class ClosedOutput(FaultCase):
    def test_a_pipe_closed_by_the_reader_stops_the_batch(self):
        make_tree(self.tmp / "tree", 1500)
        run = self.start_cli("--batch", self.tmp / "tree", "-o", self.out, "--json", stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        run.stdout.readline()  # as `| head -n1` does
        run.stdout.close()
        err = run.stderr.read()
        run.wait(timeout=60)
        self.assertEqual(run.returncode, 141, err)
        self.assertRegex(err.decode().splitlines()[-1], r"^wurlo-cli: stopped \(output closed\) after \d+ of 1500 files$")
        self.assertEqual(temporaries(self.out), [])
        self.assert_reports_whole(self.out)

    def test_stdout_on_a_full_device_fails_in_every_mode(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full")
        model = self.tmp / "teil.prt.1"
        model.write_bytes(model_bytes())
        make_tree(self.tmp / "tree", 3)
        modes = {
            "files": ["--json", "-o", self.out, model],
            "batch": ["--batch", self.tmp / "tree", "-o", self.out],
            "table": ["--csv", "-", "-o", self.out, model],
            "typed": ["--typed", "--no-report", model],
            "survey": ["--typed", "--survey", self.tmp / "tree"],
            "help": ["--help"],
        }
        for mode, args in modes.items():
            with self.subTest(mode=mode), open("/dev/full", "wb") as full:
                done = subprocess.run([self.cli] + [command_line_argument(a) for a in args], stdout=full,
                                      stderr=subprocess.PIPE, env=self.environment(), cwd=self.tmp, timeout=60)
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertEqual(done.stderr.decode().splitlines()[-1],
                                 "wurlo-cli: cannot write to stdout: no space left on the device")


class Resources(FaultCase):
    def test_more_jobs_than_four_per_core_is_a_usage_error(self):
        make_tree(self.tmp / "tree", 3)
        code, out, err = self.run_cli("--batch", self.tmp / "tree", "-o", self.out, "--jobs", "40000")
        self.assertEqual(code, 2)
        self.assertEqual(out, b"")
        self.assertRegex(err.decode().splitlines()[0], r"^wurlo-cli: --jobs is at most \d+ \(4 per core\)$")
        self.assertEqual(list(self.out.iterdir()), [])

    def test_threads_the_system_refuses_leave_every_run_on_fewer(self):
        # A process limit of 1 leaves the process itself and no thread: every
        # start of a thread is refused. Root is not bound by it, so the runs
        # go as nobody then.
        if sanitizer_build(self.cli):
            self.skipTest("the leak check of a sanitizer build needs a thread of its own")
        make_tree(self.tmp / "tree", 40)
        typed = self.tmp / "typed"
        for i in range(40):
            folder = typed / f"f{i // 10}"
            folder.mkdir(parents=True, exist_ok=True)
            (folder / f"teil{i:02d}.prt.1").write_bytes(typed_model_files.model_file([("BENENNUNG", f"W{i:02d}")]))
        assembly = self.tmp / "bom" / "rahmen.asm.1"
        assembly.parent.mkdir()
        assembly.write_bytes(typed_model_files.model_file([("BENENNUNG", "Rahmen")], ["WELLE", "BOLZEN", "WELLE"]))
        for name in ("welle.prt.1", "bolzen.prt.2"):
            (assembly.parent / name).write_bytes(typed_model_files.model_file([("BENENNUNG", name.upper())]))
        self.share_with_nobody(self.tmp, self.out)
        tree = str(self.tmp / "tree")
        cases = [
            ("--batch", ["--batch", tree, "-o", self.out, "--jobs", "8"], "wurlo-cli: 40 files processed, 0 problems"),
            ("--typed --batch", ["--typed", "--json", "--batch", typed, "-o", self.out], None),
            ("--index", ["--index", self.tmp / "vault.db", "--batch", typed, "--jobs", "8"],
             "wurlo-cli: 40 found, 40 read, 0 unchanged, 0 removed"),
            ("--index again", ["--index", self.tmp / "vault.db", "--batch", typed, "--jobs", "8", "--full"],
             "wurlo-cli: 40 found, 40 read, 0 unchanged, 0 removed"),
            ("--index --query", ["--index", self.tmp / "vault.db", "--query", "BENENNUNG~W", "--json"], None),
            ("--bom", ["--bom", assembly, "--json", "--jobs", "8"], None),
        ]
        for label, args, last_line in cases:
            with self.subTest(label):
                code, out, err = self.run_cli(*args, process_limit=1)
                self.assertEqual(code, 0, err[-500:])
                if last_line:
                    self.assertEqual(err.decode().splitlines()[-1], last_line)
                else:
                    self.assertEqual(err, b"")
                if label == "--batch":
                    self.assertEqual(len(list(self.out.glob("*__Parameter.txt"))), 40)
                if label == "--index --query":
                    self.assertEqual(len(self.json_lines(out)), 40)
                if label == "--typed --batch":
                    lines = self.json_lines(out)
                    self.assertEqual([l["parameters"][0]["value"] for l in lines], [f"W{i:02d}" for i in range(40)])
                if label == "--bom":
                    rows = [(r["name"], r["quantity"], r["problem"]) for r in self.json_lines(out)]
                    self.assertEqual(rows, [("RAHMEN", 1, None), ("WELLE", 2, None), ("BOLZEN", 1, None)])
        # The window's folder run, through the record as the window drives it.
        probe = os.environ.get("WURLO_FOLDER_RUN_PROBE")
        if not probe:
            self.skipTest("WURLO_FOLDER_RUN_PROBE does not name the folder run's program")
        with self.subTest("the window's folder run"):
            window_out = self.tmp / "fenster"
            window_out.mkdir()
            self.share_with_nobody(window_out)
            code, out, err = self.run_cli(tree, window_out, program=probe, process_limit=1)
            self.assertEqual((code, err), (0, b""))
            self.assertEqual(out.decode().splitlines(),
                             ["40 files", "Wollen Sie jetzt das gesamte Verzeichnis nach Parametern durchsuchen lassen ?",
                              str(tree)])
            self.assertEqual(len(list(window_out.glob("*__Parameter.txt"))), 40)

    def test_a_file_larger_than_the_memory_left_fails_alone(self):
        if sanitizer_build(self.cli):
            self.skipTest("a sanitizer build cannot start with its address space limited")
        big = self.tmp / "a_gross.prt.1"
        with open(big, "wb") as f:
            f.write(b"#UGC:2 PART 1200 0\n#BasicData\n")
            f.truncate(3 * 2**30)
        small = self.tmp / "b_klein.prt.1"
        small.write_bytes(model_bytes())
        (self.out / "a_gross__Parameter.txt").write_bytes(b"the previous report")

        def little_memory():
            resource.setrlimit(resource.RLIMIT_AS, (1 << 30, resource.RLIM_INFINITY))

        done = subprocess.run([self.cli, "--json", "-o", self.out, big, small], capture_output=True,
                              env=self.environment(), cwd=self.tmp, preexec_fn=little_memory, timeout=120)
        lines = done.stdout.decode().splitlines()
        self.assertEqual(len(lines), 2, done.stderr)
        self.assertIn('"value":"WELLE_40"', lines[1])
        if done.returncode == 0:
            return  # a reader that needs less memory than the file's size
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertEqual(done.stderr.decode().splitlines(),
                         [f'wurlo-cli: cannot read "{big}": not enough memory'])
        self.assertEqual((self.out / "a_gross__Parameter.txt").read_bytes(), b"the previous report")


class OutputTargets(FaultCase):
    def test_a_table_never_takes_the_place_of_an_input(self):
        first = self.tmp / "eins.prt.1"
        second = self.tmp / "zwei.prt.2"
        for model in (first, second):
            model.write_bytes(model_bytes())
        tree = self.tmp / "baum"
        make_tree(tree, 2)
        link = self.tmp / "summe.csv"
        link.symlink_to(second)
        out = ["-o", self.out]
        rows = [
            ("the shell's glob put a model file after --csv", out + ["--csv", first, second]),
            ("a model file's name that is not there yet", out + ["--csv", self.tmp / "neu.asm.3", first]),
            ("a name without version", out + ["--csv", self.tmp / "neu.PRT", first]),
            ("a link to a model file of the run", out + ["--csv", link, first, second]),
            ("a name the batch would collect", out + ["--batch", tree, "--csv", tree / "summe.prt.csv"]),
            ("typed mode", out + ["--typed", "--csv", first, second]),
            ("a merge into one of its shards", ["--merge", self.tmp / "a.db", self.tmp / "a.db", self.tmp / "b.db"]),
        ]
        for name, args in rows:
            with self.subTest(name):
                code, out, err = self.run_cli(*args)
                self.assertEqual(code, 2, err)
                self.assertEqual(out, b"")
                self.assertRegex(err.decode().splitlines()[0], r"^wurlo-cli: --(csv|merge) \".*\" (has the name "
                                 r"of a model file|is an input of this run|would be read as a model file by this run)")
                self.assertEqual(first.read_bytes(), model_bytes())
                self.assertEqual(second.read_bytes(), model_bytes())
                self.assertEqual(list(self.out.iterdir()), [])
        self.assertFalse((self.tmp / "neu.asm.3").exists())
        code, _, err = self.run_cli("-o", self.out, "--csv", self.tmp / "summe.prt.csv", first)
        self.assertEqual(code, 0, err)


class Names(FaultCase):
    def test_names_that_begin_with_a_dot_get_reports_of_their_own(self):
        parts = self.tmp / "parts"
        parts.mkdir()
        (parts / ".bracket.prt.1").write_bytes(model_bytes(b"BRACKET"))
        (parts / ".gear.asm.1").write_bytes(model_bytes(b"GEAR"))
        code, _, err = self.run_cli("-o", self.out, parts / ".bracket.prt.1", parts / ".gear.asm.1")
        self.assertEqual(code, 0, err)
        self.assertEqual(sorted(os.listdir(self.out)), [".bracket__Parameter.txt", ".gear__Parameter.txt"])
        self.assertIn(b"BRACKET", (self.out / ".bracket__Parameter.txt").read_bytes())

    def test_control_characters_stay_on_one_stderr_line_and_are_refused_in_names(self):
        missing = os.fsencode(self.tmp) + b"/zwei\nzeilen\x1b[2J.prt.1"
        code, _, err = self.run_cli("-o", self.out, missing)
        self.assertEqual(code, 1)
        self.assertEqual(err.decode().splitlines(),
                         [f'wurlo-cli: cannot read "{self.tmp}/zwei\\nzeilen\\x1b[2J.prt.1": no such file'])
        reports = sorted(os.listdir(self.out))
        for name in ("A\nB", "TAB\tNAME", "ESC\x1b"):
            with self.subTest(name=name):
                code, out, err = self.run_cli("-p", name, "-o", self.out, missing)
                self.assertEqual(code, 2)
                self.assertEqual(err.decode().splitlines()[0], "wurlo-cli: -p NAME may not hold control characters")
        self.assertEqual(sorted(os.listdir(self.out)), reports, "a usage error writes nothing")

    def test_long_base_names_fit_while_their_report_name_does(self):
        fits = "f" * (255 - len("__Parameter.txt"))
        too_long = "t" * (256 - len("__Parameter.txt"))
        for base in (fits, too_long):
            (self.tmp / f"{base}.prt.1").write_bytes(model_bytes())
        code, _, err = self.run_cli("-o", self.out, self.tmp / f"{fits}.prt.1", self.tmp / f"{too_long}.prt.1")
        self.assertEqual(code, 1)
        self.assertEqual(err.decode().splitlines(),
                         [f'wurlo-cli: cannot write report "{self.out}/{too_long}__Parameter.txt": invalid file name'])
        self.assertEqual(os.listdir(self.out), [f"{fits}__Parameter.txt"])


class DeepTrees(FaultCase):
    def test_two_thousand_levels_are_walked(self):
        fd = os.open(self.tmp, os.O_RDONLY)
        try:
            for _ in range(2000):
                os.mkdir("d", dir_fd=fd)
                inner = os.open("d", os.O_RDONLY, dir_fd=fd)
                os.close(fd)
                fd = inner
            with open(os.open("tief.prt.1", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd), "wb") as f:
                f.write(model_bytes(b"TIEF"))
        finally:
            os.close(fd)
        code, out, err = self.run_cli("--batch", self.tmp / "d", "-o", self.out, "--json")
        self.assertEqual(code, 0, err[-300:])
        self.assertIn(b'"value":"TIEF"', out)

    def test_folders_beyond_the_path_limit_are_reported_not_skipped(self):
        # 20 folders of 250 characters: the files of the first 15 are
        # reachable, the folders beyond 4,096 characters are not.
        root = self.tmp / "baum"
        root.mkdir()
        fd = os.open(root, os.O_RDONLY)
        depth_of_file = {}
        try:
            for level in range(1, 21):
                os.mkdir("x" * 250, dir_fd=fd)
                inner = os.open("x" * 250, os.O_RDONLY, dir_fd=fd)
                os.close(fd)
                fd = inner
                if level in (2, 19):
                    name = f"ebene{level}.prt.1"
                    with open(os.open(name, os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd), "wb") as f:
                        f.write(model_bytes())
                    depth_of_file[level] = name
        finally:
            os.close(fd)
        code, out, err = self.run_cli("--batch", root, "-o", self.out)
        self.assertEqual(code, 1)
        lines = err.decode().splitlines()
        self.assertTrue(any(re.match(r'^wurlo-cli: cannot enter folder ".*": path too long$', line) for line in lines),
                        lines)
        self.assertTrue((self.out / "ebene2__Parameter.txt").exists())
        self.assertRegex(lines[-1], r"^wurlo-cli: 1 file processed, [1-9]\d* problems?$")
        # Each folder once, although both passes (parts, assemblies) meet it,
        # and counted once.
        unreachable = [line for line in lines if line.startswith("wurlo-cli: cannot enter folder")]
        self.assertEqual(len(unreachable), len(set(unreachable)), unreachable)
        self.assertEqual(lines[-1], f"wurlo-cli: 1 file processed, {len(unreachable)} "
                                    f"{'problem' if len(unreachable) == 1 else 'problems'}")

    def test_a_model_file_only_beyond_the_path_limit_is_not_none_found(self):
        root = self.tmp / "tief"
        root.mkdir()
        fd = os.open(root, os.O_RDONLY)
        try:
            for _ in range(19):
                os.mkdir("x" * 250, dir_fd=fd)
                inner = os.open("x" * 250, os.O_RDONLY, dir_fd=fd)
                os.close(fd)
                fd = inner
            with open(os.open("ebene19.prt.1", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd), "wb") as f:
                f.write(model_bytes())
        finally:
            os.close(fd)
        for mode in ([], ["--typed", "--no-report"]):
            with self.subTest(mode=mode):
                code, _, err = self.run_cli(*mode, "--batch", root, *([] if mode else ["-o", self.out]))
                lines = err.decode().splitlines()
                self.assertEqual(code, 1, lines)
                self.assertNotIn("no model files found", err.decode())
                unreachable = [line for line in lines if line.startswith("wurlo-cli: cannot enter folder")]
                self.assertEqual(len(unreachable), 1, lines)
                self.assertRegex(unreachable[0], r'^wurlo-cli: cannot enter folder ".*": path too long$')
                if not mode:
                    self.assertEqual(lines[-1], "wurlo-cli: 0 files processed, 1 problem")


if __name__ == "__main__":
    main([StopSignals, ClosedOutput, Resources, OutputTargets, Names, DeepTrees])
