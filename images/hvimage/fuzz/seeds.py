"""Writes the first inputs of the fuzz targets into the given directory: one small valid file a format."""

import struct
import sys
from pathlib import Path

from raster_seeds import SEEDS as RASTER_SEEDS

KTX_IDENTIFIER = b"\xabKTX 11\xbb\r\n\x1a\n"


def dds(width, height, levels, four_cc, data):
    header = struct.pack("<4s7I44x", b"DDS ", 124, 0x21007, height, width, 0, 0, levels)
    pixel_format = struct.pack("<2I4s5I", 32, 0x4, four_cc, 0, 0, 0, 0, 0)
    return header + pixel_format + struct.pack("<5I", 0x401008, 0, 0, 0, 0) + data


def ktx(width, height, internal_format, keys, levels):
    key_bytes = b""
    for key, value in keys:
        pair = key + b"\0" + value
        key_bytes += struct.pack("<I", len(pair)) + pair + bytes(-len(pair) % 4)
    header = KTX_IDENTIFIER + struct.pack("<13I", 0x04030201, 0, 1, 0, internal_format, internal_format, width, height,
                                          0, 0, 1, len(levels), len(key_bytes))
    return header + key_bytes + b"".join(struct.pack("<I", len(level)) + level + bytes(-len(level) % 4)
                                         for level in levels)


def pvr(width, height, levels, data):
    orientation = struct.pack("<3I3B", 0x03525650, 3, 3, 0, 1, 0)
    header = struct.pack("<2I4s4B9I", 0x03525650, 0, b"rgba", 8, 8, 8, 8, 0, 0, height, width, 1, 1, 1, levels,
                         len(orientation))
    return header + orientation + data


SEEDS = {
    "dds": [dds(8, 8, 2, b"DXT1", bytes(range(40)))],
    "ktx": [ktx(4, 4, 0x8D64, [(b"KTXOrientation", b"S=r,T=u\0"), (b"AlChanl", bytes(8))], [bytes(range(8))])],
    "pkm": [b"PKM 10" + struct.pack(">5H", 0, 8, 8, 5, 5) + bytes(range(32))],
    "pvr": [pvr(4, 4, 3, bytes(range(84)))],
    "astc": [struct.pack("<I3B", 0x5CA1AB13, 6, 6, 1) + b"".join(side.to_bytes(3, "little") for side in (12, 12, 1))
             + bytes(range(64))],
    "compblks": [b"CompBlks" + struct.pack("<2I8H", 0x8D64, 0x803C, 8, 4, 4, 2, 2, 1, 1, 1) + bytes(10) + bytes(48),
                 b"CompBlks" + struct.pack("<3I", 11, 4, 4) + bytes(288)],
}

SEEDS.update(RASTER_SEEDS)

for target, inputs in SEEDS.items():
    folder = Path(sys.argv[1], target)
    folder.mkdir(exist_ok=True)
    for index, data in enumerate(inputs):
        (folder / f"seed{index}").write_bytes(data)
