"""Writes the first inputs of the fuzz targets into the directory that is named on the command line."""
import io
import pathlib
import struct
import sys
import zipfile
import zlib

TEXT = b"some text, some text, and some more text"


def write(target, contents):
    folder = pathlib.Path(sys.argv[1], target)
    folder.mkdir(exist_ok=True)
    (folder / "seed").write_bytes(contents)


def zip_archive():
    file = io.BytesIO()
    with zipfile.ZipFile(file, "w") as archive:
        archive.writestr("a/stored", TEXT)
        archive.writestr("a/b/deflated", TEXT, zipfile.ZIP_DEFLATED)
        archive.writestr("c/", b"")
    return file.getvalue()


def patch_package():
    def record(letter, offset, stored, size, codec):
        name_hash = (0x811C9DC5 * 0x01000193 & 0xFFFFFFFF) ^ ord(letter)
        return struct.pack("<4I4xH", name_hash, offset, len(stored), size, codec)

    index = struct.pack("<4s20xi4s4x", b"HVPP", 1, b"1234")
    plain, packed = zip_archive(), zlib.compress(TEXT)
    records = record("a", 48, plain, len(plain), 0) + record("b", 48 + len(plain), packed, len(TEXT), 1)
    return bytes([len(index)]) + index + struct.pack("<i", 2) + records + plain + packed


write("zip", zip_archive())
write("ppk", patch_package())
