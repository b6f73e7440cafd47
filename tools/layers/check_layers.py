#!/usr/bin/env python3
"""Refuses #include edges the layer table (layers.txt beside this file) does not allow, and any
two folders that include each other. Usage: check_layers.py [ROOT] (default: the checkout).
Prints one line per refused edge (file:line: FROM -> TO) and exits 1 when there is any."""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_table(path):
    layers, allow, only = {}, set(), {}
    for raw in open(path, encoding="utf-8"):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        if line.startswith("layer "):
            head, folders = line.split(":", 1)
            for f in folders.split():
                layers[f] = int(head.split()[1])
        elif line.startswith("allow "):
            src, dst = (s.strip() for s in line[6:].split("->"))
            allow.add((src, dst))
        elif line.startswith("only "):
            src, dsts = (s.strip() for s in line[5:].split("->"))
            only[src] = [d.strip() for d in dsts.split(",")]
        else:
            raise SystemExit(f"{path}: cannot read '{line}'")
    return layers, allow, only


def folder_of(rel, layers):
    """The deepest folder of the table that holds `rel` (a path below src/ or apps/)."""
    parts = rel.split("/")[:-1]
    while parts:
        name = "/".join(parts)
        if name in layers:
            return name
        parts.pop()
    return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", ".."))
    layers, allow, only = read_table(os.path.join(HERE, "layers.txt"))
    problems, edges = [], {}
    for top in ("src", "apps"):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".hpp", ".cpp", ".cc")):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, os.path.join(root, "src")) if top == "src" else "apps/" + name
                src = "apps" if top == "apps" else folder_of(rel, layers)
                if src is None:
                    problems.append(f"{top}/{rel}: its folder has no layer in the table")
                    continue
                for no, text in enumerate(open(path, encoding="utf-8", errors="replace"), 1):
                    m = INCLUDE.match(text)
                    if not m:
                        continue
                    inc = m.group(1)
                    dst = folder_of(inc, layers)
                    if dst is None or dst == src:
                        continue  # a file beside it, or outside src/ (a test helper, a library)
                    edges.setdefault((src, dst), f"{top}/{rel}:{no}")
                    if (src, inc) in allow or (src, dst) in allow:
                        continue
                    where = f"{top}/{rel}:{no}: {src} -> {dst} ({inc})"
                    if src in only and dst not in only[src]:
                        problems.append(f"{where}: {src} may include only {', '.join(only[src])}")
                    elif layers[dst] >= layers[src]:
                        kind = "a sibling" if layers[dst] == layers[src] else "a higher layer"
                        problems.append(f"{where}: {kind} (layer {layers[dst]} from layer {layers[src]})")
    for (a, b), where in sorted(edges.items()):
        if a < b and (b, a) in edges:
            problems.append(f"circle: {a} <-> {b} ({where} and {edges[(b, a)]})")
    for p in problems:
        print(p)
    if problems:
        print(f"layers: {len(problems)} refused", file=sys.stderr)
        return 1
    print("layers: every include follows the table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
