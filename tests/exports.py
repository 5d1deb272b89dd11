"""Checks that each deliverable in BIN_DIR links the deliverables that it should, and exports nothing stray.

usage: exports.py BIN_DIR
"""
import re
import subprocess
import sys
from pathlib import Path

# The deliverables that each one links against.
LINKS = {
    "launcher": {"hvlogbase", "hvfoundation", "hvwin32", "hvio", "hvfilesystem", "hvio3", "hvfaultbay",
                 "pyhvfaultbay", "pyhvio3"},
    "hvlogbase": set(),
    "hvfoundation": set(),
    "hvwin32": {"hvlogbase"},
    "hvml": {"hvlogbase"},
    "hvio": {"hvlogbase"},
    "hvfilesystem": {"hvlogbase", "hvwin32", "hvio", "hpk_zstd"},
    "hpk_zstd": {"hvlogbase", "hvio"},
    "hvio3": {"hvio", "hvfilesystem"},
    "hvio2": {"hvio3"},
    "hvfaultbay": {"hvlogbase", "hvwin32"},
    "pyhvfaultbay": {"hvlogbase", "hvfaultbay"},
    "pyhvio3": {"hvio", "hvfilesystem", "hvio3"},
    "hvqt": set(),
    "hvimage": {"hvlogbase"},
    "hvgl": {"hvlogbase", "hvimage"},
    "hvmalloc": set(),
}

# Exports that belong to no interface, by the mangled name: the start of a typeinfo, vtable, guard variable, local
# static or thunk, then the namespace.
PREFIX = r"_Z(T[ISV]|GVZ?|Z|Th\w+_)?N?[KRO]*"
STRAY = {
    "type information of a function type": re.compile(r"_ZT[IS]P?(Do)?F"),
    "a symbol that the linker defines": re.compile(r"(__bss_start|_edata|_end)$"),
    "a symbol of a library that the engine libraries share": re.compile(PREFIX + r"5halvo(6common|7binding|5bytes|4http|6tagbin|9transcode"
                                                r"|8platform)\d"),
    "a symbol of the standard library": re.compile(PREFIX + r"(St|9__gnu_cxx\d)"),
    "a hidden representation": re.compile(r".*impl_t"),
}


def deliverable_of(file_name):
    if file_name == "launcher":
        return "launcher"
    if file_name.startswith("hvio3.cpython-"):
        return "pyhvio3"
    match = re.fullmatch(r"lib(\w+)\.so", file_name)
    return match[1] if match and match[1] in LINKS else None


def needed(path):
    dynamic = subprocess.run(["readelf", "-d", path], check=True, capture_output=True, text=True).stdout
    return {deliverable_of(name) for name in re.findall(r"\(NEEDED\).*\[(.+)\]", dynamic)} - {None}


def exports(path):
    table = subprocess.run(["nm", "-D", "--defined-only", path], check=True, capture_output=True, text=True).stdout
    return [line.split()[-1] for line in table.splitlines()]


def demangled(symbol):
    return subprocess.run(["c++filt", symbol], check=True, capture_output=True, text=True).stdout.strip()


def main(bin_dir):
    files = {deliverable_of(path.name): path for path in sorted(Path(bin_dir).iterdir()) if deliverable_of(path.name)}
    faults = [f"{name}: not built" for name in LINKS.keys() - files.keys()]
    owners = {}
    for name, path in sorted(files.items()):
        links = needed(path)
        faults += [f"{name}: does not link {other}" for other in sorted(LINKS[name] - links)]
        faults += [f"{name}: links {other}" for other in sorted(links - LINKS[name])]
        for symbol in exports(path):
            owners.setdefault(symbol, []).append(name)
            faults += [f"{name}: exports {what}: {demangled(symbol)}"
                       for what, pattern in STRAY.items() if pattern.match(symbol)]
    faults += [f"{', '.join(names)}: each export {demangled(symbol)}"
               for symbol, names in sorted(owners.items()) if len(names) > 1]
    print("\n".join(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
