"""Checks that the house reads bottom-up, between the groups of libraries and inside each library.

usage: layers.py SOURCE_ROOT

The libraries lie in groups, the top-level folders of GROUPS, from the bottom up. A library's own code is what lies in
its src/, include/ and the folders that it compiles beside them (tests, benchmarks and fuzz targets stand on the test
kit, above everything). Two rules:

- An include of another library's header points to the same group or to one below: never up.
- Inside a library, no two subfolders include each other, directly or around a circle. The subfolders are those of
  src/ and the folders that the library compiles beside it, such as serialize/. A public header belongs to the
  subfolder that holds the .cpp of its name. The files at the top of src/, and headers without a .cpp, belong to
  none: an include of one counts as the includes that it makes.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
SOURCES = {".h", ".hpp", ".cpp", ".c", ".inc"}
# The groups from the bottom up. A library uses only its own group and those below it.
GROUPS = ["base", "platform", "foundation", "files", "data", "crash", "images", "opengl", "memory", "plugin", "python",
          "program"]
# Folders that hold no library of the product.
OUTSIDE = {"build", "cmake", "docs", "examples", "tests", "tools"}


def library_folders(root):
    """The folder of every library of the product: a folder with a CMakeLists.txt and an include/ or src/."""
    found = []
    for listing in sorted(root.glob("**/CMakeLists.txt")):
        folder = listing.parent
        parts = folder.relative_to(root).parts
        if parts and parts[0] not in OUTSIDE and ((folder / "include").is_dir() or (folder / "src").is_dir()):
            found.append(folder)
    return found


def own_sources(folder):
    """A library's own files: everything but its tests, benchmarks, fuzz targets and generators."""
    for source in sorted(folder.rglob("*")):
        inner = source.relative_to(folder).parts
        if source.suffix in SOURCES and inner[0] not in {"tests", "bench", "fuzz", "generate"}:
            yield source


class Library:
    def __init__(self, root, folder):
        self.root, self.folder = root, folder
        self.group = folder.relative_to(root).parts[0]
        self.names = sorted(p.name for p in (folder / "include").glob("*/") if p.is_dir())
        self.sources = list(own_sources(folder))
        self.definitions = {}
        for source in self.sources:
            if source.suffix in {".cpp", ".c"} and "include" not in source.relative_to(folder).parts[:1]:
                self.definitions.setdefault(source.stem, source)

    def part(self, source):
        """The subfolder of the library that a file belongs to, or None."""
        inner = source.relative_to(self.folder).parts
        if inner[0] == "include":
            defined = self.definitions.get(source.stem)
            return self.part(defined) if defined else None
        if inner[0] == "src":
            return inner[1] if len(inner) > 2 else None
        return inner[0] if len(inner) > 1 else None

    def resolve(self, source, included):
        """The file of this library that an include names, if it is one."""
        candidates = [source.parent / included, self.folder / "src" / included, self.folder / "include" / included,
                      self.folder / included]
        return next((c for c in candidates if c.is_file()), None)


def group_rank(library):
    return GROUPS.index(library.group) if library.group in GROUPS else None


def upward_includes(root, libraries):
    by_name = {name: library for library in libraries for name in library.names}
    wrong = []
    for library in libraries:
        for source in library.sources:
            for included in INCLUDE.findall(source.read_text(errors="replace")):
                used = by_name.get(included.split("/")[0])
                if used and used is not library and group_rank(used) > group_rank(library):
                    wrong.append(f"{source.relative_to(root)} includes {included}, of {used.folder.relative_to(root)}, "
                                 f"which lies in a group above {library.group}/")
    return wrong


def circles(graph):
    """Every set of subfolders that reach each other (Tarjan's strongly connected components), of two parts or more."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for target in sorted(graph.get(node, ())):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def part_circles(root, library):
    includes = {}
    for source in library.sources:
        for included in INCLUDE.findall(source.read_text(errors="replace")):
            target = library.resolve(source, included)
            if target is not None:
                includes.setdefault(source, []).append((included, target))

    def reached(source, seen):
        """The subfolders that a file's includes reach, through the files that belong to none."""
        for included, target in includes.get(source, ()):
            if target not in seen:
                seen.add(target)
                there = library.part(target)
                if there is None:
                    yield from ((reach, included) for reach, _ in reached(target, seen))
                else:
                    yield there, included

    graph, why = {}, {}
    for source in library.sources:
        here = library.part(source)
        if here is None:
            continue
        for there, included in reached(source, set()):
            if there != here:
                graph.setdefault(here, set()).add(there)
                why.setdefault((here, there), f"{source.relative_to(root)} includes {included}")
    lines = []
    for component in circles(graph):
        edges = [why[(a, b)] for a in component for b in sorted(graph.get(a, ())) if b in component]
        lines.append(f"{library.folder.relative_to(root)}: {', '.join(component)} include each other: "
                     + "; ".join(edges))
    return lines


def main(root):
    libraries = [Library(root, folder) for folder in library_folders(root)]
    wrong = [f"{library.folder.relative_to(root)} lies in {library.group}/, which is not one of the groups"
             for library in libraries if group_rank(library) is None]
    if not any(library.group == GROUPS[0] for library in libraries):
        wrong.append(f"no library lies in {GROUPS[0]}/")
    if not wrong:
        wrong += upward_includes(root, libraries)
        for library in libraries:
            wrong += part_circles(root, library)
    print("\n".join(wrong) or f"{len(libraries)} libraries in {len(GROUPS)} groups: every include points down or "
                               "sideways, and no library's subfolders include each other")
    return 1 if wrong else 0


sys.exit(main(pathlib.Path(sys.argv[1]).resolve()))
