#!/usr/bin/env python3
"""Every thread of the program starts through base/thread_start.h, where a
refusal by the system is answered instead of thrown: no file below src/
constructs a std::thread (or starts one by another way) itself.

Usage: thread_starts_test.py SRC_DIR
"""

import re
import sys
from pathlib import Path

sys.dont_write_bytecode = True

GUARDED = Path("base/thread_start.h")

# Ways to start a thread that bypass the guard.
DIRECT = [
    (re.compile(r"\bstd::thread\s*[({]"), "constructs a std::thread"),
    (re.compile(r"\bstd::thread\s+\w+\s*[({]"), "constructs a std::thread"),
    (re.compile(r"\bstd::jthread\b"), "uses std::jthread"),
    (re.compile(r"\bstd::async\b"), "uses std::async"),
    (re.compile(r"\bpthread_create\b"), "calls pthread_create"),
    (re.compile(r"\bQThread::create\b|\bQtConcurrent\b|\bQThreadPool\b"), "starts a Qt thread"),
]
# Containers of threads, whose emplace builds a thread in place.
HOLDERS = re.compile(r"std::(?:vector|optional|deque|list)<std::thread>\s*(?:&\s*)?(\w+)")


def problems(source_dir):
    sources = {path: path.read_text(encoding="utf-8", errors="replace")
               for path in sorted(source_dir.rglob("*"))
               if path.suffix in (".h", ".cpp") and path.relative_to(source_dir) != GUARDED}
    found = []
    for path, text in sources.items():
        # A member declared in the header is filled in its .cpp.
        header = sources.get(path.with_suffix(".h"), "")
        holders = set(HOLDERS.findall(text)) | set(HOLDERS.findall(header))
        emplace = re.compile(r"\b(?:" + "|".join(map(re.escape, sorted(holders))) +
                             r")\s*(?:\.|->)\s*emplace(?:_back|_front)?\s*\(") if holders else None
        for number, line in enumerate(text.splitlines(), 1):
            code = line.split("//", 1)[0]
            for pattern, what in DIRECT:
                if pattern.search(code):
                    found.append(f"{path.relative_to(source_dir)}:{number}: {what}: {line.strip()}")
            if emplace and emplace.search(code):
                found.append(f"{path.relative_to(source_dir)}:{number}: builds a thread in place: {line.strip()}")
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    source_dir = Path(sys.argv[1])
    if not (source_dir / GUARDED).is_file():
        sys.exit(f"{source_dir / GUARDED} not found")
    found = problems(source_dir)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} thread starts outside {GUARDED}: start them with tryStartThread")
        sys.exit(1)
    print("every thread starts through", GUARDED)


if __name__ == "__main__":
    main()
