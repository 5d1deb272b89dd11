"""Packs every file under a folder, modules and data alike, into a package that the launcher reads.

Only the interpreter's caches in __pycache__ folders are left out: the launcher reads no module from them.

usage: python3.11 pack.py FOLDER PACKAGE, with the folder of the hvio3 module (build/release/bin) on PYTHONPATH
"""
import pathlib
import sys

try:
    import hvio3
except ImportError:
    sys.exit("pack.py: hvio3 is not found; put the build's bin folder, such as build/release/bin, on PYTHONPATH")

ZSTD, NO_CIPHER = 4, 0


def pack(folder, package):
    if not pathlib.Path(folder).is_dir():
        sys.exit(f"pack.py: there is no folder {folder}")
    files = sorted(
        path
        for path in pathlib.Path(folder).rglob("*")
        if path.is_file() and "__pycache__" not in path.relative_to(folder).parts
    )
    if not files:
        sys.exit(f"pack.py: {folder} holds no file, so there is nothing to pack")
    pathlib.Path(package).parent.mkdir(parents=True, exist_ok=True)
    writer = hvio3.HpkWriter()
    if not writer.open(package, len(files)):  # room for one index record a file
        sys.exit(f"cannot create {package}")
    for file in files:
        # An entry is found by its name exactly as written here: relative, with backslashes.
        name = str(file.relative_to(folder)).replace("/", "\\")
        if not writer.add_file(name, file.read_bytes(), ZSTD, NO_CIPHER):
            sys.exit(f"cannot add {name}")
    ok = writer.flush()  # close() alone does not write the index
    writer.close()
    sys.exit(0 if ok else f"cannot finish {package}")


if len(sys.argv) != 3:
    sys.exit(__doc__)
pack(sys.argv[1], sys.argv[2])
