#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that the folders of platform/ include each other only down the order that
platform/layering.txt declares (each folder and the folders below it that its library links), that
no include cycle joins two folders, and that each folder's CMakeLists.txt links the libraries of
the folders that the order names for it. Names every problem and exits with 1.
Usage: check-layering.py [PROJECT_ROOT]   (default: this script's project)"""

import pathlib
import re
import sys

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"platform/([^/"]+)/[^"]*"')


def read_order(file):
    """{folder: the folders it may include directly}, in the order the file names them."""
    below = {}
    for number, line in enumerate(file.read_text().splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        folder, colon, lower = line.partition(":")
        if not colon or not folder.strip():
            sys.exit(f"{file}:{number}: expected 'folder: lower folders...'")
        below[folder.strip()] = lower.split()
    for folder, lower in below.items():
        for name in lower:
            if name not in below:
                sys.exit(f"{file}: {folder} names {name}, which the file does not declare")
            if list(below).index(name) >= list(below).index(folder):
                sys.exit(f"{file}: {folder} names {name}, which must come before it")
    return below


def reachable(below):
    """Every folder below each folder, directly or through others."""
    closure = {}
    for folder in below:  # declared bottom-up, so each lower folder is done first
        closure[folder] = set(below[folder])
        for name in below[folder]:
            closure[folder] |= closure[name]
    return closure


def read_links(platform):
    """{folder: the other folders whose libraries its CMakeLists.txt links}."""
    owner, libraries = {}, {}
    for listing in sorted(platform.glob("*/CMakeLists.txt")):
        folder = listing.parent.name
        text = re.sub(r"#.*", "", listing.read_text())
        for match in re.finditer(r"add_library\(\s*(\w+)", text):
            owner[match.group(1)] = folder
        for match in re.finditer(r"target_link_libraries\(\s*\w+([^)]*)\)", text):
            libraries.setdefault(folder, set()).update(re.findall(r"\bplatform_\w+", match.group(1)))
    return {folder: {owner[name] for name in names if name in owner} - {folder}
            for folder, names in libraries.items()}


def read_includes(platform):
    """[(file, line number, including folder, included folder)] for every file under platform/."""
    includes = []
    for file in sorted(platform.rglob("*")):
        if file.suffix not in SOURCE_SUFFIXES or not file.is_file():
            continue
        folder = file.relative_to(platform).parts[0]
        for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if match and match.group(1) != folder:
                includes.append((file, number, folder, match.group(1)))
    return includes


def cycles(edges):
    """The strongly connected groups of more than one folder (Tarjan), each sorted."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(edges.get(node, ())):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return groups


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    platform = root / "platform"
    order_file = platform / "layering.txt"
    below = read_order(order_file)
    allowed = reachable(below)
    problems = []
    edges = {}
    where = {}
    for folder in sorted(p.name for p in platform.iterdir() if p.is_dir()):
        if folder not in below:
            problems.append(f"platform/{folder}/ is not declared in {order_file.relative_to(root)}")
    for folder, linked in sorted(read_links(platform).items()):
        if folder in below and linked != set(below[folder]):
            problems.append(f"platform/{folder}/CMakeLists.txt links {' '.join(sorted(linked)) or 'nothing'}"
                            f" of platform/, {order_file.relative_to(root)} names "
                            f"{' '.join(below[folder]) or 'nothing'}")
    for file, number, folder, included in read_includes(platform):
        shown = f"{file.relative_to(root)}:{number}"
        edges.setdefault(folder, set()).add(included)
        where.setdefault((folder, included), shown)
        if folder not in below or included not in below:
            continue  # told above, or an include of a folder that does not exist
        if included not in allowed[folder]:
            lower = below[folder]
            may = (f"{folder} may include only {' '.join(lower)} and the folders below them"
                   if lower else f"{folder} includes no other folder")
            problems.append(f"{shown}: {folder} includes {included}, against the order: {may}")
    for group in cycles(edges):
        links = [f"{a} -> {b} ({where[a, b]})" for a in group for b in sorted(edges[a])
                 if b in group]
        problems.append("include cycle between " + ", ".join(group) + ":\n    " +
                        "\n    ".join(links))
    if problems:
        print("\n".join(problems))
        return 1
    print(f"The {len(below)} folders of platform/ include each other down their order.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
