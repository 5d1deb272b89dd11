"""Runs layers.py over small trees: a sound one passes, and each kind of wrong include fails, naming the include.

usage: layers_test.py
"""
import pathlib
import subprocess
import sys
import tempfile

LAYERS = pathlib.Path(__file__).resolve().parent / "layers.py"

# The sound tree: a library in base/, one in foundation/ that uses it, one in python/ over both, and a library whose
# subfolders read bottom-up (format/ below surface/, whose public header is defined in surface/).
SOUND = {
    "base/bytes/CMakeLists.txt": "",
    "base/bytes/include/bytes/reader.h": "",
    "foundation/hvlogbase/CMakeLists.txt": "",
    "foundation/hvlogbase/include/hvlogbase/log.h": '#include "bytes/reader.h"\n',
    "foundation/hvlogbase/src/log.cpp": '#include "hvlogbase/log.h"\n',
    "python/hvqt/CMakeLists.txt": "",
    "python/hvqt/include/hvqt/hvqt.h": '#include "hvlogbase/log.h"\n',
    "images/hvimage/CMakeLists.txt": "",
    "images/hvimage/include/hvimage/surface_data.h": '#include "hvimage/pixel_format.h"\n',
    "images/hvimage/include/hvimage/pixel_format.h": "",
    "images/hvimage/src/format/pixel_format.cpp": '#include "hvimage/pixel_format.h"\n',
    "images/hvimage/src/surface/surface_data.cpp": '#include "hvimage/surface_data.h"\n#include "format/table.h"\n',
    "images/hvimage/src/format/table.h": "",
    "images/hvimage/src/library.cpp": '#include "surface/helpers.h"\n',
    "images/hvimage/src/surface/helpers.h": '#include "../library.h"\n',
    "images/hvimage/src/library.h": "",
}

# Each wrong tree is the sound one with these files changed, and what the report has to name.
WRONG = [
    ("an include that points up a group",
     {"foundation/hvlogbase/src/log.cpp": '#include "hvqt/hvqt.h"\n'},
     "foundation/hvlogbase/src/log.cpp includes hvqt/hvqt.h"),
    ("two subfolders that include each other",
     {"images/hvimage/src/format/table.h": '#include "surface/helpers.h"\n'},
     "format, surface include each other"),
    ("a circle through a public header, which counts with the subfolder of its .cpp",
     {"images/hvimage/src/format/table.h": '#include "hvimage/surface_data.h"\n'},
     "format, surface include each other"),
    ("a circle through a file at the top of src/, which belongs to no subfolder",
     {"images/hvimage/src/format/table.h": '#include "library.h"\n',
      "images/hvimage/src/library.h": '#include "surface/helpers.h"\n',
      "images/hvimage/src/surface/helpers.h": '#include "format/table.h"\n'},
     "format, surface include each other"),
    ("a library outside the groups",
     {"extras/hvextra/CMakeLists.txt": "", "extras/hvextra/include/hvextra/extra.h": ""},
     "extras/hvextra lies in extras/, which is not one of the groups"),
]


def run(files):
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        result = subprocess.run([sys.executable, str(LAYERS), folder], capture_output=True, text=True)
        return result.returncode, result.stdout + result.stderr


def main():
    failures = []
    status, report = run(SOUND)
    if status != 0:
        failures.append(f"the sound tree failed:\n{report}")
    for what, changes, expected in WRONG:
        status, report = run({**SOUND, **changes})
        if status == 0 or expected not in report:
            failures.append(f"{what}: status {status}, expected a report naming \"{expected}\", got:\n{report}")
    print("\n".join(failures) or f"the sound tree passes, and {len(WRONG)} wrong ones fail")
    return 1 if failures else 0


sys.exit(main())
