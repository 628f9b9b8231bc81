#!/usr/bin/env python3
"""The vault index against its yardsticks, side by side on one generated
tree of small model files (default 100,000, in /tmp):

  rescan      wurlo-cli --index DB --batch DIR with nothing changed,
              against  find DIR -type f -printf '%s %T@ %i\\n' > /dev/null
  first scan  wurlo-cli --index NEW --batch DIR,
              against  wurlo-cli --typed --batch DIR --no-report > /dev/null
  questions   wurlo-cli --index DB --query MATERIAL=C45 and the others in
              QUESTIONS (each the whole process)

Each pair runs in turn, A B A B ..., and the ratio is taken pair by pair;
the medians are printed. Nothing is asserted: a missed limit shows as a
ratio above it.

Usage: index_bench.py WURLO_CLI [--files N] [--runs R] [--tree DIR] [--jobs J]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "support"))
import typed_model_files as models  # noqa: E402

MATERIALS = ["S235", "C45", "42CrMo4", "AlMg3", "GG-25", "100Cr6", "Stahl verzinkt"]

# The questions timed on the index, each a whole process: a seventh of the
# vault in each output form, one model, and the other questions at their
# largest (every file has a BENENNUNG "Teil N"; the first scan added all).
QUESTIONS = [
    ("query", ["--query", "MATERIAL=C45"]),
    ("query 1 row", ["--query", "ZEICHNUNGSNR=Z-012345"]),
    ("query json", ["--query", "MATERIAL=C45", "--json"]),
    ("query and", ["--query", "MATERIAL~stahl", "--query", "LAENGE=50.8", "-p", "BENENNUNG"]),
    ("search", ["--search", "teil"]),
    ("where-used", ["--where-used", "TEIL12"]),
    ("changes", ["--changes"]),
]


def make_tree(root, count):
    stamp = root / ".complete"
    if stamp.exists() and stamp.read_text() == str(count):
        return
    shutil.rmtree(root, ignore_errors=True)
    past = time.time() - 3600
    for i in range(count):
        folder = root / f"f{i // 1000:03d}"
        if i % 1000 == 0:
            folder.mkdir(parents=True)
        strings = [("BENENNUNG", f"Teil {i}"), ("MATERIAL", MATERIALS[i % len(MATERIALS)]),
                   ("ZEICHNUNGSNR", f"Z-{i:06d}")]
        if i % 50 == 49:
            data = models.model_file(strings, [f"TEIL{i - k}" for k in range(1, 6)])
            path = folder / f"gruppe{i}.asm.1"
        else:
            data = models.model_file(strings, real_name="LAENGE")
            path = folder / f"teil{i}.prt.1"
        path.write_bytes(data)
        os.utime(path, (past, past))
    stamp.write_text(str(count))


def timed(argv, before=None):
    if before:
        before()
    start = time.monotonic()
    subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return time.monotonic() - start


def side_by_side(name, a, b, runs, before_a=None, before_b=None, limit=None):
    timed(a, before_a)
    timed(b, before_b)
    ta, tb, ratios = [], [], []
    for _ in range(runs):
        x = timed(a, before_a)
        y = timed(b, before_b)
        ta.append(x)
        tb.append(y)
        ratios.append(x / y)
    ratio = statistics.median(ratios)
    verdict = "" if limit is None else ("  (limit %.1f: %s)" % (limit, "met" if ratio <= limit else "MISSED"))
    print(f"{name:<12} {statistics.median(ta) * 1000:9.1f} ms  vs {statistics.median(tb) * 1000:9.1f} ms  "
          f"ratio {ratio:.2f}{verdict}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("--files", type=int, default=100_000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--tree", default="/tmp/wurlo-index-bench/tree")
    parser.add_argument("--jobs", type=int, default=0)
    args = parser.parse_args()
    tree = Path(args.tree)
    work = tree.parent
    make_tree(tree, args.files)
    db = work / "bench.db"
    fresh = work / "fresh.db"
    jobs = ["--jobs", str(args.jobs)] if args.jobs else []

    def remove_fresh():
        for suffix in ("", "-wal", "-shm", ".lock"):
            Path(str(fresh) + suffix).unlink(missing_ok=True)

    for suffix in ("", "-wal", "-shm", ".lock"):
        Path(str(db) + suffix).unlink(missing_ok=True)
    subprocess.run([args.cli, "--index", str(db), "--batch", str(tree)] + jobs, check=True,
                   stderr=subprocess.DEVNULL)
    print(f"{args.files} model files in {tree}, {os.cpu_count()} cores, median of {args.runs} pairs")
    side_by_side("rescan", [args.cli, "--index", str(db), "--batch", str(tree)] + jobs,
                 ["sh", "-c", f"find '{tree}' -type f -printf '%s %T@ %i\\n' > /dev/null"], args.runs, limit=1.5)
    side_by_side("first scan", [args.cli, "--index", str(fresh), "--batch", str(tree)] + jobs,
                 ["sh", "-c", f"'{args.cli}' --typed --batch '{tree}' --no-report > /dev/null"], args.runs,
                 before_a=remove_fresh, limit=1.5)
    questions = QUESTIONS + [("query csv", ["--query", "MATERIAL=C45", "--csv", str(work / "query.csv")])]
    for name, question in questions:
        times = [timed([args.cli, "--index", str(db)] + question) for _ in range(args.runs)]
        limit = ""
        if name == "query":
            limit = f"  (limit 50 ms: {'met' if statistics.median(times) < 0.05 else 'MISSED'})"
        print(f"{name:<12} {statistics.median(times) * 1000:9.1f} ms{limit}")


if __name__ == "__main__":
    main()
