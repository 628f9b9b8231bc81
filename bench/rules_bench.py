#!/usr/bin/env python3
"""The rules check on a vault index against one question of the same
index, side by side on the index benchmark's generated tree (default
100,000 small model files, in /tmp):

  check   wurlo-cli --check RULES --index DB   (50 rules, written below)
  query   wurlo-cli --index DB --query MATERIAL=C45   (a seventh of the vault,
          from the value index: the index benchmark's question)
  every   wurlo-cli --index DB --query BENENNUNG~teil   (a condition every
          file meets, so that it too looks at every file)

Both print their rows to /dev/null. Each pair runs in turn, A B A B ...,
the ratio is taken pair by pair and the medians are printed. Nothing is
asserted: a missed limit shows as a ratio above it.

With --before OTHER_CLI (an older build), each round runs the other
build's check, this one's check and the query in turn, so that both
builds' ratios come from the same minutes of a busy machine.

Usage: rules_bench.py WURLO_CLI [--files N] [--runs R] [--tree DIR] [--before OTHER_CLI]
"""

import argparse
import os
import statistics
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
import index_bench  # noqa: E402

# Fifty rules of every kind the index answers: presence, emptiness, types,
# values, lists, numbers, wildcards, regular expressions and components,
# some for every file, some for parts, assemblies, names or folders. About
# one file in seven has a material the list lacks.
RULES = """# Regeln für den Vergleich mit einer Abfrage
error BENENNUNG present
error BENENNUNG not-empty
error BENENNUNG is string
error BENENNUNG like "Teil *"
error BENENNUNG matches "^Teil [0-9]+$"
error BENENNUNG not-matches "^$"
warning BENENNUNG != "Teil"
error MATERIAL present
error MATERIAL not-empty
error MATERIAL one-of S235, C45, 42CrMo4, AlMg3, GG-25, 100Cr6
warning MATERIAL not-one-of "Stahl", "Alu" any-case
error MATERIAL matches "^[A-Za-z0-9 -]+$"
error MATERIAL like "*" any-case
error ZEICHNUNGSNR present
error ZEICHNUNGSNR like "Z-??????"
error ZEICHNUNGSNR matches "^Z-[0-9]{6}$"
error ZEICHNUNGSNR not-empty
warning ZEICHNUNGSNR != Z-000000
error ALT_NR absent
warning VERALTET absent
error FREIGABE absent
warning GEWICHT absent
[part]
error LAENGE present
error LAENGE is number
error LAENGE > 0
error LAENGE >= 10
error LAENGE < 1000
error LAENGE <= 500
error LAENGE in 1 .. 100
error LAENGE = 50.8
warning LAENGE != 0
error LAENGE not-matches "^-"
[assembly]
error BENENNUNG present
error model.component "TEIL*" present
error model.component "ALT_*" absent
warning model.component "NORM_*" absent
error LAENGE absent
[name=teil1*]
warning MATERIAL != Holz
error ZEICHNUNGSNR matches "^Z-0"
[folder=f00*]
error BENENNUNG like "Teil*"
warning MATERIAL one-of S235, C45, 42CrMo4, AlMg3, GG-25, 100Cr6, "Stahl verzinkt"
[folder=f09*]
error ZEICHNUNGSNR like "Z-09*"
[part release=1800..1899]
error MATERIAL not-empty
warning BENENNUNG not-like "*alt*"
[release=..1700]
error BENENNUNG present
[all]
error BENENNUNG not-like "*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*"
warning MATERIAL matches "(a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|p|q|r|s|t|u|v|w|x|y|z)*"
error ZEICHNUNGSNR not-matches "(Z-)+X"
warning BENENNUNG matches "^T"
error MATERIAL not-matches "^ "
"""


def before_and_after(before, after, query, runs):
    """Three commands in turn per round; each build's ratio to the query
    is taken round by round."""
    for argv in (before, after, query):
        index_bench.timed(argv)
    times = {"before": [], "after": [], "query": []}
    for _ in range(runs):
        for name, argv in (("before", before), ("after", after), ("query", query)):
            times[name].append(index_bench.timed(argv))
    for name in ("before", "after"):
        ratio = statistics.median(a / q for a, q in zip(times[name], times["query"]))
        print(f"{name:<7} check {statistics.median(times[name]) * 1000:7.1f} ms  query "
              f"{statistics.median(times['query']) * 1000:6.1f} ms  ratio {ratio:.2f}  "
              f"(limit 2.0: {'met' if ratio <= 2.0 else 'MISSED'})")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("--files", type=int, default=100_000)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--tree", default="/tmp/wurlo-rules-bench/tree")
    parser.add_argument("--before", help="an older build, timed in the same rounds")
    args = parser.parse_args()
    tree = Path(args.tree)
    work = tree.parent
    index_bench.make_tree(tree, args.files)
    db = work / "bench.db"
    if not db.exists():
        subprocess.run([args.cli, "--index", str(db), "--batch", str(tree)], check=True, stderr=subprocess.DEVNULL)
    rules = work / "bench.rules"
    rules.write_text(RULES, encoding="utf-8")
    count = sum(1 for line in RULES.splitlines() if line.startswith(("error", "warning")))
    done = subprocess.run([args.cli, "--check", str(rules), "--index", str(db)], capture_output=True)
    print(f"{args.files} indexed model files, {count} rules, {os.cpu_count()} cores, median of {args.runs} pairs")
    print("the check says: " + done.stderr.decode().strip().splitlines()[-1])
    check = [args.cli, "--check", str(rules), "--index", str(db)]
    query = [args.cli, "--index", str(db), "--query", "MATERIAL=C45"]
    if args.before:
        before_and_after([args.before] + check[1:], check, query, args.runs)
        return
    index_bench.side_by_side("vs query", check, [args.cli, "--index", str(db), "--query", "MATERIAL=C45"], args.runs,
                             limit=2.0)
    index_bench.side_by_side("vs every", check, [args.cli, "--index", str(db), "--query", "BENENNUNG~teil"],
                             args.runs, limit=2.0)


if __name__ == "__main__":
    main()
