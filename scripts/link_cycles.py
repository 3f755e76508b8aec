#!/usr/bin/env python3
"""Reads a `cmake --graphviz=g.dot` file and reports cycles among the game's library targets
(executables are left out: CMake draws an edge from each test binary to itself).

    cmake --graphviz=/tmp/g.dot build && scripts/link_cycles.py /tmp/g.dot [vehicle_bench]

With target names after the file, also lists the quimo_* libraries each of them links."""
import re
import sys


def read(path):
    names, edges, programs = {}, {}, set()
    for line in open(path, encoding="utf-8"):
        m = re.match(r'\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)"\s*,\s*shape\s*=\s*(\w+)', line)
        if m:
            names[m.group(1)] = m.group(2)
            if m.group(3) == "egg":
                programs.add(m.group(2))
            continue
        m = re.match(r'\s*"(node\d+)"\s*->\s*"(node\d+)"', line)
        if m:
            edges.setdefault(m.group(1), set()).add(m.group(2))
    graph = {}
    for a, targets in edges.items():
        graph.setdefault(names[a], set()).update(names[b] for b in targets)
    return graph, programs


def cycles(graph, keep):
    found, state, stack = [], {}, []

    def visit(n):
        state[n] = 1
        stack.append(n)
        for m in sorted(graph.get(n, ())):
            if not keep(m):
                continue
            if state.get(m) == 1:
                found.append(stack[stack.index(m):] + [m])
            elif not state.get(m):
                visit(m)
        stack.pop()
        state[n] = 2

    for n in sorted(graph):
        if keep(n) and not state.get(n):
            visit(n)
    return found


def reach(graph, start):
    seen, todo = set(), [start]
    while todo:
        for m in graph.get(todo.pop(), ()):
            if m not in seen:
                seen.add(m)
                todo.append(m)
    return seen


def main():
    graph, programs = read(sys.argv[1])
    game = lambda n: (n.startswith("quimo_") or n.startswith("engine")) and n not in programs
    found = cycles(graph, game)
    for c in found:
        print("cycle: " + " -> ".join(c))
    if not found:
        print("no cycle among %d game targets" % len([n for n in graph if game(n)]))
    for target in sys.argv[2:]:
        libs = sorted(n for n in reach(graph, target) if n.startswith("quimo_"))
        print("%s links: %s" % (target, " ".join(libs) or "(none of quimo_*)"))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
