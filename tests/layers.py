"""Checks that the folders read bottom-up: what base/ builds includes only base/, and platform/ only base/ and itself.

usage: layers.py SOURCE_ROOT

A library is a folder with include/<name>/; its own code is what lies in its src/ and include/ (tests, benchmarks and
fuzz targets stand on the test kit, above everything).
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([A-Za-z0-9_]+)/', re.MULTILINE)
SOURCES = {".h", ".hpp", ".cpp", ".c", ".inc"}
# The rooms from the bottom up; every other folder lies above them.
ROOMS = ["base", "platform"]


def libraries(root):
    """Each library's name and folder."""
    found = {}
    for headers in root.glob("**/include/*/"):
        folder = headers.parent.parent
        if "build" not in folder.relative_to(root).parts and headers.is_dir():
            found[headers.name] = folder
    return found


def room(root, folder):
    top = folder.relative_to(root).parts[0]
    return ROOMS.index(top) if top in ROOMS else len(ROOMS)


def main(root):
    found = libraries(root)
    if not any(room(root, folder) == 0 for folder in found.values()):
        sys.exit(f"layers.py: no library lies in {ROOMS[0]}/")
    wrong = []
    for name, folder in sorted(found.items()):
        level = room(root, folder)
        for part in ("src", "include"):
            for source in sorted((folder / part).rglob("*")):
                if source.suffix not in SOURCES:
                    continue
                for used in INCLUDE.findall(source.read_text(errors="replace")):
                    if used in found and room(root, found[used]) > level:
                        wrong.append(f"{source.relative_to(root)} includes {used}/, which lies in "
                                     f"{found[used].relative_to(root)}, above {folder.relative_to(root)}")
    print("\n".join(wrong) or "every include points down or sideways")
    return 1 if wrong else 0


sys.exit(main(pathlib.Path(sys.argv[1]).resolve()))
