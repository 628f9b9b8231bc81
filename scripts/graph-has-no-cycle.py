"""Fails when the target graph that cmake --graphviz wrote has a cycle."""
import re
import sys

names, edges = {}, {}
for line in open(sys.argv[1], encoding="utf-8"):
    node = re.match(r'\s*"(node\d+)" \[ label = "([^"]+)"', line)
    if node:
        names[node.group(1)] = node.group(2)
    edge = re.match(r'\s*"(node\d+)" -> "(node\d+)"', line)
    if edge:
        edges.setdefault(edge.group(1), []).append(edge.group(2))

state = {}  # 1 on the path, 2 done


def visit(n, path):
    state[n] = 1
    for m in edges.get(n, []):
        if state.get(m) == 1:
            cycle = path[path.index(m):] + [m]
            sys.exit("target cycle: " + " -> ".join(names.get(x, x) for x in cycle))
        if m not in state:
            visit(m, path + [m])
    state[n] = 2


for n in list(names):
    if n not in state:
        visit(n, [n])
print(f"{len(names)} targets, no cycle")
