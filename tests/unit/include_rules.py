#!/usr/bin/env python3
"""Keeps the floors of src/: reads every #include of every source file and checks it against the
rule table (DEPS) of the including file's folder. Fails, naming the file, the line and the rule, on
an include that climbs a floor, crosses into a folder its table does not allow, reaches past a
folder's public headers, or names Qt where Qt is not allowed; and on any include circle among the
files (a header and its source count as one piece). The tables are checked too: every source folder has one, and none allows a folder above it.

A DEPS file holds lines of the form (anything after '#' is a comment):

    floor: <number> <name>   where the folder stands; higher numbers are higher floors
    allow: <folder> ...      folders (relative to src/) whose headers may be included
    except: <file> ...       single headers allowed although they stand on a higher floor
    public: <header> ...     the only headers other folders may include (all, when absent)
    circle: <piece> ...      a circle of this folder's pieces that is known and not yet cut
    qt: yes                  Qt headers may be included here
    win32: yes | <file> ...  Windows API headers may be included here (in the folder or the files)

Usage: include_rules.py SRC_DIR
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".cpp", ".inc")
QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ANGLED = re.compile(r"^\s*#\s*include\s*<([^>]+)>")
QT_HEADER = re.compile(r"^Q[A-Za-z]|^Qt[A-Za-z]*/|^q[a-z]+\.h$")
WIN32_HEADER = re.compile(r"^(windows|win[a-z0-9]*|ws2[a-z0-9]*|commctrl|commdlg|shellapi|shlobj|shlwapi|"
                          r"objbase|ole2|mmsystem|timeapi|dwmapi|uxtheme|cderr)\.h$", re.IGNORECASE)
# The core is one library cut by subject, not layered: its folders may know each other's tables
# (the parameter file holds a parameter set, the parameter set names registers). Circles between
# folders are refused on every other floor.
FLOORS_WITHOUT_ORDER = {"core"}


class Table:
    def __init__(self, folder, path):
        self.folder = folder
        self.path = path
        self.floor = None
        self.floor_name = ""
        self.allow = {}  # folder -> line
        self.exceptions = {}  # file -> line
        self.public = None
        self.qt = False
        self.win32 = set()  # file names, or "yes" for the whole folder
        self.circles = []  # (set of pieces, line)


def read_table(folder, path, shown, errors):
    table = Table(folder, shown)
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            key, _, value = line.partition(":")
            words = value.split()
            where = f"{shown}:{number}"
            if key == "floor" and words and words[0].isdigit():
                table.floor = int(words[0])
                table.floor_name = " ".join(words[1:])
            elif key == "allow":
                table.allow.update({w.strip("/"): where for w in words})
            elif key == "except":
                table.exceptions.update({w: where for w in words})
            elif key == "public":
                table.public = set(table.public or ()) | set(words)
            elif key == "circle" and len(words) > 1:
                table.circles.append(({f"{folder}/{w}" for w in words}, where))
            elif key == "qt" and words == ["yes"]:
                table.qt = True
            elif key == "win32" and words:
                table.win32.update(words)
            else:
                errors.append(f"{where}: not a rule: {raw.strip()}")
    if table.floor is None:
        errors.append(f"{shown}: no 'floor:' line")
        table.floor = 0
    return table


def source_files(src):
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(root, name), src).replace(os.sep, "/")


def folder_of(path):
    return path.rsplit("/", 1)[0] if "/" in path else ""


def piece_of(path):
    stem, dot, suffix = path.rpartition(".")
    return stem if suffix in ("h", "cpp") else path


def describe(table):
    return f"floor {table.floor} ({table.floor_name})"


def find_circles(graph):
    """Strongly connected components with more than one member, or a member that reaches itself
    (Tarjan's algorithm, iterative so that deep include chains do not hit the recursion limit)."""
    index, low, on_stack, stack, circles = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, edges = work[-1]
            advanced = False
            for nxt in edges:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter
                    counter += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(graph.get(nxt, ())))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                members = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    members.append(member)
                    if member == node:
                        break
                if len(members) > 1 or node in graph.get(node, ()):
                    circles.append(sorted(members))
    return circles


def check(src):
    errors = []
    files = list(source_files(src))
    folders = sorted({folder_of(f) for f in files})
    tables = {}
    for folder in folders:
        path = os.path.join(src, folder, "DEPS")
        if not os.path.exists(path):
            errors.append(f"src/{folder}: no rule table (src/{folder}/DEPS)")
            continue
        tables[folder] = read_table(folder, path, f"src/{folder}/DEPS", errors)

    # The tables themselves: they name real folders and never allow one above them.
    for table in tables.values():
        for target, where in sorted(table.allow.items()):
            other = tables.get(target)
            if other is None:
                errors.append(f"{where}: allows '{target}', which is no folder with a rule table")
            elif other.floor > table.floor:
                errors.append(f"{where}: '{table.folder}' on {describe(table)} allows '{target}' "
                              f"on {describe(other)}: a table may not climb; name single headers "
                              f"under 'except:'")
        for target, where in sorted(table.exceptions.items()):
            if not os.path.exists(os.path.join(src, target)):
                errors.append(f"{where}: excepts '{target}', which does not exist")
    folder_graph = {
        t.folder: {a for a in t.allow if a in tables and not (
            t.floor_name in FLOORS_WITHOUT_ORDER and tables[a].floor_name in FLOORS_WITHOUT_ORDER)}
        for t in tables.values()}
    for circle in find_circles(folder_graph):
        errors.append("rule tables: the folders " + " -> ".join(circle) +
                      " allow each other in a circle; one of them must give way")

    # Every include of every file.
    file_graph = {}
    for path in files:
        folder = folder_of(path)
        table = tables.get(folder)
        file_graph[path] = set()
        with open(os.path.join(src, path), encoding="utf-8", errors="replace") as f:
            lines = f.readlines()
        for number, line in enumerate(lines, 1):
            where = f"src/{path}:{number}"
            angled = ANGLED.match(line)
            if angled:
                if QT_HEADER.search(angled.group(1)) and table and not table.qt:
                    errors.append(f"{where}: #include <{angled.group(1)}>: Qt is not allowed in "
                                  f"'{folder}' (only where the rule table says 'qt: yes'; src/{folder}/DEPS)")
                name = path.rsplit("/", 1)[-1]
                if WIN32_HEADER.search(angled.group(1)) and table and not (
                        "yes" in table.win32 or name in table.win32):
                    errors.append(f"{where}: #include <{angled.group(1)}>: the Windows API is not allowed "
                                  f"in '{path}' (only where the rule table says 'win32:'; src/{folder}/DEPS)")
                continue
            quoted = QUOTED.match(line)
            if not quoted:
                continue
            name = quoted.group(1)
            target = name if "/" in name else (f"{folder}/{name}" if folder else name)
            if not os.path.exists(os.path.join(src, target)):
                if os.path.exists(os.path.join(src, folder, name)):
                    target = f"{folder}/{name}"
                else:
                    errors.append(f'{where}: #include "{name}": no such file under src/')
                    continue
            file_graph[path].add(target)
            to_folder = folder_of(target)
            if to_folder == folder or table is None:
                continue
            other = tables.get(to_folder)
            if target in table.exceptions:
                continue
            if to_folder not in table.allow:
                if other is not None and other.floor > table.floor:
                    why = f"climbs from {describe(table)} to {describe(other)}"
                elif other is not None and other.floor == table.floor:
                    why = f"crosses from '{folder}' into '{to_folder}' on the same floor"
                else:
                    why = f"'{to_folder}' is not among the folders '{folder}' may include"
                errors.append(f'{where}: #include "{name}": {why} (rule table src/{folder}/DEPS)')
            elif other is not None and other.public is not None and \
                    target.rsplit("/", 1)[1] not in other.public:
                errors.append(f'{where}: #include "{name}": not a public header of \'{to_folder}\' '
                              f'(public: {" ".join(sorted(other.public))}; rule table src/{to_folder}/DEPS)')

    # A header and its source are one piece: a.cpp including b.h while b.cpp includes a.h is a
    # circle as much as two headers including each other.
    pieces = {}
    for path, targets in file_graph.items():
        pieces.setdefault(piece_of(path), set()).update(piece_of(t) for t in targets if piece_of(t) != piece_of(path))
    tolerated = [(members, where) for t in tables.values() for members, where in t.circles]
    used = set()
    for circle in find_circles(pieces):
        # A known circle that grew still counts as seen, so that only the growth is reported.
        used.update(where for members, where in tolerated if members <= set(circle))
        if any(members == set(circle) for members, _ in tolerated):
            continue
        errors.append(f"include circle of {len(circle)}: " + ", ".join(f"src/{c}.*" for c in circle))
    for members, where in tolerated:
        if where not in used:
            errors.append(f"{where}: names a circle that is not there (any more): take the line out")
    return errors, len(files), len(used)


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    errors, count, known = check(argv[1])
    for error in errors:
        print(error)
    if errors:
        print(f"{len(errors)} broken include rule(s) in {count} files")
        return 1
    print(f"include rules kept: {count} files; no include circle but the {known} inside one folder "
          f"that its rule table names")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
