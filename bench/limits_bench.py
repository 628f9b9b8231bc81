#!/usr/bin/env python3
"""The four speed limits of wurlo-cli, measured side by side in one run.

    python3 bench/limits_bench.py --cli build/src/cli/wurlo-cli \
        --replace-limit build/bench/wurlo_replace_limit [--before OTHER_CLI] \
        [--realdata ../shared/realdata] [--runs 5] [--work DIR]

Each line is a whole wurlo-cli process against its limit, started in turn
(A B A B ...), and the ratio printed is the median of the run-by-run ratios:

1. a batch with reports into a folder on the disk, default jobs, against the
   faster of the safe-replace loop with one thread and with all threads;
2. the same with the reports in /dev/shm;
3. twenty names spread through a 64 MiB part file (every name is searched to
   late in the file) against one `cat` of the file;
4. fourteen names, mostly absent, over copies of the real files against one
   `cat` of all of them.

With --before, a second wurlo-cli (an older build) is measured in the same
runs, so the two columns compare like with like. The script measures and
prints; it never fails on a time.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BATCH_NAMES = ["BENENNUNG", "WERKSTOFF", "GEWICHT"]
# Real parameter names of the sample files and names no file holds.
ABSENT_NAMES = ["BENENNUNG", "DESCRIPTION", "MATERIAL"] + ["ABSENT_NAME_%02d" % i for i in range(11)]
SPREAD_NAMES = ["PARAM_%d" % (100 + i) for i in range(20)]


def model_files(folder):
    found = []
    for root, _, names in os.walk(folder):
        for name in sorted(names):
            if ".prt." in name or ".asm." in name:
                found.append(os.path.join(root, name))
    return sorted(found)


def copy_tree(files, target, count):
    """`count` copies of the model files, each with a report name of its own."""
    os.makedirs(target, exist_ok=True)
    made = []
    k = 0
    while len(made) < count:
        folder = os.path.join(target, "copy%04d" % k)
        os.makedirs(folder, exist_ok=True)
        for f in files:
            if len(made) == count:
                break
            path = os.path.join(folder, "k%d_%s" % (k, os.path.basename(f)))
            shutil.copyfile(f, path)
            made.append(path)
        k += 1
    return made


def spread_part(path):
    """A 64 MiB part file whose twenty string parameters are spread through
    it, the last one near the end."""
    rng = random.Random(2024)
    size = 64 << 20
    head = b"#UGC:2 PART 1420 780 800 1 1 15 2900 2007450 00000786\n" + rng.randbytes(8000)
    head += b"#BasicData\n"
    step = (size - len(head)) // len(SPREAD_NAMES)
    with open(path, "wb") as out:
        out.write(head)
        written = len(head)
        for name in SPREAD_NAMES:
            value = b"VALUE OF " + name.encode()
            record = (name.encode() + b"\x00\x27\x88\x00\xe3\x33" + value + b"\x00\xf7\x14\xe3\x33" + value +
                      b"\x00\xf7\x15\xf6\xf6\x00\xe1\xe1\xe1\xe3")
            filler = step - len(record)
            out.write(rng.randbytes(filler))
            out.write(record)
            written += filler + len(record)
        out.write(rng.randbytes(size - written))


def timed(command, **kwargs):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kwargs)
    return time.perf_counter() - start


def cat(paths):
    # exec, so that the shell's own start and a pipe are not in the figure.
    return ["sh", "-c", 'exec cat "$@" >/dev/null', "cat"] + paths


def report_bytes(folder):
    sizes = [os.path.getsize(os.path.join(folder, n)) for n in os.listdir(folder)]
    return (sum(sizes) // len(sizes), len(sizes)) if sizes else (400, 1)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--cli", required=True)
    p.add_argument("--before")
    p.add_argument("--replace-limit", required=True)
    p.add_argument("--realdata", default=os.path.join(os.path.dirname(__file__), "..", "..", "shared", "realdata"))
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--batch-files", type=int, default=3000)
    p.add_argument("--absent-files", type=int, default=1100)
    p.add_argument("--threads", type=int, default=os.cpu_count())
    p.add_argument("--work", help="folder on the disk for the trees and reports (default: a temporary one)")
    p.add_argument("--shm", default="/dev/shm")
    o = p.parse_args()

    real = model_files(o.realdata)
    if not real:
        print("no model files in %s" % o.realdata)
        return 1
    work = o.work or tempfile.mkdtemp(prefix="wurlo-limits-")
    shm = tempfile.mkdtemp(prefix="wurlo-limits-", dir=o.shm)
    clis = [("after", os.path.abspath(o.cli))]
    if o.before:
        clis.append(("before", os.path.abspath(o.before)))
    try:
        batch_tree = os.path.join(work, "batch")
        batch_paths = copy_tree(real, batch_tree, o.batch_files)
        absent_tree = os.path.join(work, "absent")
        absent_paths = copy_tree(real, absent_tree, o.absent_files)
        part = os.path.join(work, "spread.prt.1")
        spread_part(part)
        total = sum(os.path.getsize(f) for f in absent_paths)
        print("batch tree: %d files; absent-name tree: %d files, %.0f MiB; part file 64 MiB" %
              (len(batch_paths), len(absent_paths), total / 2**20))

        def batch(cli, out):
            args = [cli, "--batch", batch_tree, "-o", out]
            for n in BATCH_NAMES:
                args += ["-p", n]
            return timed(args)

        def reference(out, threads, size, names):
            return timed([o.replace_limit, "--reports", out, "--files", str(len(batch_paths)), "--names",
                          str(names), "--bytes", str(size), "--threads", str(threads)])

        def absent(cli):
            args = [cli, "--batch", absent_tree, "--values", "text", "-o", os.path.join(shm, "absent")]
            for n in ABSENT_NAMES:
                args += ["-p", n]
            return timed(args)

        def spread(cli):
            args = [cli, "--values", "text", "-o", os.path.join(shm, "spread"), part]
            for n in SPREAD_NAMES:
                args += ["-p", n]
            return timed(args)

        disk_out = os.path.join(work, "reports")
        disk_ref = os.path.join(work, "reference")
        shm_out = os.path.join(shm, "reports")
        shm_ref = os.path.join(shm, "reference")
        for d in (disk_out, disk_ref, shm_out, shm_ref, os.path.join(shm, "absent"), os.path.join(shm, "spread")):
            os.makedirs(d, exist_ok=True)
        # A first round fills the page cache and the report folders, so that
        # every measured run replaces reports as a repeated batch does.
        for _, cli in clis:
            batch(cli, disk_out)
            batch(cli, shm_out)
            absent(cli)
            spread(cli)
        size, names = report_bytes(disk_out)
        for out in (disk_ref, shm_ref):
            reference(out, 1, size, names)
        timed(cat([part]))
        timed(cat(absent_paths))

        ratios = {label: {k: [] for k in ("disk", "shm", "spread", "absent")} for label, _ in clis}
        for run in range(o.runs):
            for label, cli in clis:
                r = ratios[label]
                for kind, out, ref in (("disk", disk_out, disk_ref), ("shm", shm_out, shm_ref)):
                    one = reference(ref, 1, size, names)
                    mine = batch(cli, out)
                    many = reference(ref, o.threads, size, names)
                    r[kind].append((mine / min(one, many), mine, one, many))
                c = timed(cat([part]))
                s = spread(cli)
                r["spread"].append((s / c, s, c))
                c = timed(cat(absent_paths))
                a = absent(cli)
                r["absent"].append((a / c, a, c))
            print("run %d done" % (run + 1), file=sys.stderr)

        def med(values, i):
            return statistics.median(v[i] for v in values)

        print("\nmedian of %d runs (ratio = median of the run-by-run ratios)" % o.runs)
        for label, _ in clis:
            r = ratios[label]
            print("\n[%s] %s" % (label, dict(clis)[label]))
            for kind, where in (("disk", "disk " + work), ("shm", o.shm)):
                v = r[kind]
                print("batch with reports, %-28s %6.3f s vs loop 1 thread %6.3f s, %d threads %6.3f s: %5.2f "
                      "(target <= %s)" % (where, med(v, 1), med(v, 2), o.threads, med(v, 3), med(v, 0),
                                          "1.2" if kind == "disk" else "2"))
            v = r["spread"]
            print("20 names spread through 64 MiB            %6.3f s vs cat %6.3f s: %5.2f (target <= 1.5)" %
                  (med(v, 1), med(v, 2), med(v, 0)))
            v = r["absent"]
            print("14 names mostly absent, %4d real files    %6.3f s vs cat %6.3f s: %5.2f" %
                  (len(absent_paths), med(v, 1), med(v, 2), med(v, 0)))
    finally:
        if not o.work:
            shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(shm, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
