"""usage: write_zip.py ZIP COUNT

Writes a deflated zip of COUNT text files of 1 to 16 KiB, cut from the sources of the standard library.
"""
import pathlib
import random
import sys
import zipfile

text = b"".join(path.read_bytes() for path in sorted(pathlib.Path(zipfile.__file__).parent.glob("*.py")))
chance = random.Random(1)
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as archive:
    for number in range(int(sys.argv[2])):
        size = chance.randint(1024, 16 * 1024)
        start = chance.randrange(len(text) - size)
        archive.writestr(f"game/package{number // 100}/module{number}.py", text[start:start + size])
