"""What the command-line test scripts share: a temporary folder per test with
HOME and XDG_CONFIG_HOME inside it, wurlo-cli run as a process in a clean
environment (LC_ALL=C) with stdout, stderr and the exit code kept apart, and
the entry point that lists the test methods or runs the chosen ones, and
runs as user nobody (with a limit on processes) for the cases that need an
ordinary user.

A script imports this module, derives its cases from CliTestCase and ends in
`main([CaseA, CaseB, ...])`. It is called as

    script.py WURLO_CLI [Class.method...]   to run the tests (all without names)
    script.py --list                        to print one "Class.method" a line
"""

import atexit
import json
import os
import pty
import resource
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
EXAMPLES = REPO / "examples"


NOBODY = 65534
_reachable_copies = {}


def reachable_copy(program):
    """A copy of `program` that another user can run: in a fresh folder of
    mode 755 outside the clone, since the clone may lie in a folder only
    its owner can enter (a `mktemp -d` folder). The project's libraries are
    linked in statically, so the program is all there is to copy. One copy
    per program and test process, removed when the process ends."""
    program = os.path.abspath(program)
    if program not in _reachable_copies:
        folder = tempfile.mkdtemp(prefix="wurlo-program-")
        os.chmod(folder, 0o755)
        atexit.register(shutil.rmtree, folder, True)
        target = os.path.join(folder, os.path.basename(program))
        shutil.copy2(program, target)
        os.chmod(target, 0o755)
        _reachable_copies[program] = target
    return _reachable_copies[program]


def run_as_nobody_possible():
    """Root runs the programs as nobody; anyone else already has no
    privileges and runs them as they are."""
    return os.geteuid() == 0


def _child_setup(drop_to_nobody, process_limit):
    def setup():
        if drop_to_nobody:
            os.setgroups([])
            os.setgid(NOBODY)
            os.setuid(NOBODY)
        if process_limit is not None:
            resource.setrlimit(resource.RLIMIT_NPROC, (process_limit, process_limit))
    return setup


def command_line_argument(argument):
    """Paths and texts go to the binary as their file-system bytes, so names
    that are not UTF-8 arrive unchanged; bytes go as they are."""
    if isinstance(argument, bytes):
        return argument
    if isinstance(argument, (str, os.PathLike)):
        return os.fsencode(argument)
    return os.fsencode(str(argument))


class CliTestCase(unittest.TestCase):
    """One temporary folder per test: self.tmp, with self.home (holding an
    empty .config) and an empty output folder self.out."""

    cli = None  # the binary under test, set by main()
    # What runs the binary where it cannot run by itself (a Windows build
    # under Wine): WURLO_CLI_RUNNER, its words separated by "|".
    runner = [word for word in os.environ.get("WURLO_CLI_RUNNER", "").split("|") if word]
    # A Windows build (run through a runner) joins folder and file name with
    # "\\" and writes its reports in Windows-1252; file names there are
    # UTF-16 text, never arbitrary bytes.
    windows = bool(runner)
    separator = "\\" if windows else "/"
    report_encoding = "cp1252" if windows else "utf-8"
    temp_prefix = "wurlo-cli-test-"
    temp_mode = None  # permissions of self.tmp when mkdtemp's 0700 is too tight
    # Variables handed on from the caller's environment when set there.
    inherited_variables = ()

    def setUp(self):
        self.tmp = Path(tempfile.mkdtemp(prefix=self.temp_prefix))
        if self.temp_mode is not None:
            self.tmp.chmod(self.temp_mode)
        self.home = self.tmp / "home"
        (self.home / ".config").mkdir(parents=True)
        self.out = self.tmp / "out"
        self.out.mkdir()

    def tearDown(self):
        # Tests take permissions away from folders; without them back the
        # folder could not be removed.
        for root, dirs, _ in os.walk(self.tmp):
            for d in dirs:
                try:
                    os.chmod(os.path.join(root, d), 0o700)
                except OSError:
                    pass
        shutil.rmtree(self.tmp, ignore_errors=True)

    def environment(self, extra=None):
        """Only what the binary needs, so the caller's settings and locale
        cannot change the results."""
        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(self.home),
                       "XDG_CONFIG_HOME": str(self.home / ".config"), "LC_ALL": "C"}
        if self.windows:
            # Wine turns this machine's file names and arguments into UTF-16
            # by the locale's code page: UTF-8 keeps every name whole.
            environment["LC_ALL"] = "C.UTF-8"
        for name in self.inherited_variables:
            if name in os.environ:
                environment[name] = os.environ[name]
        environment.update(extra or {})
        return environment

    def shown(self, path):
        """A path as the program shows what it found by itself (a folder
        run's files, a bill's components): with the system's separators."""
        return str(path).replace("/", self.separator)

    def in_report_code_page(self, text):
        """Text as a report shows it: on Windows, "?" for each character that
        Windows-1252 lacks."""
        return text.encode(self.report_encoding, errors="replace").decode(self.report_encoding)

    def absolute(self, path):
        """An absolute path as the program makes it (a vault index holds
        them): under Wine on drive Z:, with "\\"."""
        return "Z:" + self.shown(path) if self.windows else str(path)

    def local(self, shown):
        """A path the program printed, as this machine names it (under Wine
        this machine's "/" is drive Z:)."""
        if not self.windows:
            return Path(shown)
        text = str(shown)
        if text[1:3] == ":\\":
            text = text[2:]
        return Path(text.replace("\\", "/"))

    def run_cli(self, *args, env=None, cwd=None, timeout=120, prefix=(), as_nobody=False, process_limit=None,
                program=None):
        """Runs the binary (or `program`) in self.tmp (or cwd) with `args`;
        `env` adds to or overrides the environment, `prefix` comes before the
        binary. `as_nobody` runs it without privileges: as user nobody from
        a reachable copy when the tests run as root, else as the caller.
        `process_limit` sets RLIMIT_NPROC for it (the user's processes and
        threads), which binds only a user without privileges, so it implies
        `as_nobody`. Returns (code, stdout, stderr)."""
        if (as_nobody or process_limit is not None) and self.windows:
            self.skipTest("POSIX permissions, another user and process limits: not under Wine")
        binary = program or self.cli
        drop = (as_nobody or process_limit is not None) and run_as_nobody_possible()
        if drop:
            binary = reachable_copy(binary)
        argv = list(prefix) + self.runner + [binary] + [command_line_argument(a) for a in args]
        done = subprocess.run(argv, capture_output=True, env=self.environment(env), cwd=cwd or self.tmp,
                              timeout=timeout, preexec_fn=_child_setup(drop, process_limit))
        return done.returncode, done.stdout, done.stderr

    def share_with_nobody(self, *writable):
        """Lets user nobody into self.tmp and its home, and write into the
        `writable` folders (self.out among them when none are named)."""
        for folder in (self.tmp, self.home, self.home / ".config"):
            folder.chmod(0o755)
        for folder in writable or (self.out,):
            folder.chmod(0o777)

    def run_cli_on_terminal(self, *args, timeout=120):
        """Runs the binary in self.tmp with stderr on a pseudo-terminal (stdout
        thrown away), as a person at a terminal would see it. Returns (code,
        what stderr showed, decoded)."""
        argv = self.runner + [self.cli] + [command_line_argument(a) for a in args]
        controller, terminal = pty.openpty()
        try:
            done = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=terminal, env=self.environment(),
                                  cwd=self.tmp, timeout=timeout)
            os.close(terminal)
            terminal = None
            seen = b""
            while True:
                try:
                    chunk = os.read(controller, 4096)
                except OSError:
                    break
                if not chunk:
                    break
                seen += chunk
        finally:
            if terminal is not None:
                os.close(terminal)
            os.close(controller)
        return done.returncode, seen.decode()

    def json_lines(self, stdout):
        # Strict UTF-8 and strict JSON: one object per line.
        return [json.loads(line) for line in stdout.decode("utf-8").splitlines()]


def test_names(cases):
    loader = unittest.TestLoader()
    return [f"{case.__name__}.{name}" for case in cases for name in loader.getTestCaseNames(case)]


def main(cases):
    """Lists the test methods of `cases` or runs the chosen ones (all when
    none are named) against the binary given first; exits 0 when they pass."""
    module = sys.modules[cases[0].__module__]
    arguments = sys.argv[1:]
    if arguments == ["--list"]:
        print("\n".join(test_names(cases)))
        sys.exit(0)
    if not arguments:
        sys.exit(module.__doc__)
    CliTestCase.cli = os.path.abspath(arguments[0])
    selected = arguments[1:] or test_names(cases)
    suite = unittest.TestLoader().loadTestsFromNames(selected, module)
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
