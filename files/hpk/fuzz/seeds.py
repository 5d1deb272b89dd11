"""Writes the first inputs of the fuzz targets into the directory that is named on the command line."""
import pathlib
import struct
import subprocess
import sys
import zlib

TEXT = b"The quick brown fox jumps over the lazy dog"
TEXT_HASH = 0x2E4FF723
STORED_BY_CODEC = [
    TEXT,
    zlib.compress(TEXT),
    bytes([0xF0, len(TEXT) - 15]) + TEXT,
    subprocess.run(["zstd", "-c"], input=TEXT, capture_output=True, check=True).stdout,
]


def write(target, name, contents):
    folder = pathlib.Path(sys.argv[1], target)
    folder.mkdir(exist_ok=True)
    (folder / name).write_bytes(contents)


def archive(codec, stored):
    """Four entries, one for each cipher. The target fills in the hashes of the tables."""
    index = b"".join(struct.pack("<6IHBB", cipher, 64, len(stored), len(TEXT), 0, TEXT_HASH, codec, cipher, 0)
                     for cipher in range(4))
    names = b"a\0b\0"
    body = stored + index + names
    return struct.pack("<4s7I2Q16x", b"HVPK", 1, 2, 0, 0, 0, 4, len(names), 64 + len(stored), 64 + len(body)) + body


for codec, stored in enumerate(STORED_BY_CODEC):
    write("archive", f"codec{codec}", archive(codec, stored))
    for kind, signature in ("open", b"CCZ!"), ("enciphered", b"CCZp"):
        write("ccz", f"{kind}{codec}", struct.pack("<4sHHII", signature, 1, codec, TEXT_HASH, len(TEXT)) + stored)
write("conflicts", "two", struct.pack("<4sII", b"HVCF", 1, 2) + b"\1\0\0\0patch\0" + b"\2\0\0\0update\0")
