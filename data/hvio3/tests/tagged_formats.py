"""Writers of binary data and ebf that share nothing with the library, and the text that tree_text.h gives for a tree.

tagged_formats.py samples DIR    writes sample.bin and sample.ebf, each with its text beside it (.txt)
tagged_formats.py binary IN OUT  turns a JSON file into binary data
tagged_formats.py json IN OUT    writes the text of a JSON file as Python reads it
"""

import json
import struct
import sys
from pathlib import Path


class Single(float):
    """Stored as a 32-bit float."""


class Shared(str):
    """Stored in the string table of binary data."""


def sized(number):
    """The width code and the bytes of the narrowest field that holds the number."""
    code = next(code for code in range(4) if number < 256 ** 2**code)
    return code, struct.pack("<" + "BHIQ"[code], number)


def zigzag(number):
    return number * 2 if number >= 0 else -number * 2 - 1


def key(number):
    for more, marks in enumerate((0x00, 0x80, 0xC0, 0xE0)):
        if number < 128 ** (more + 1):
            return (marks << 8 * more | number).to_bytes(more + 1, "big")
    return b"\xf0" + struct.pack(">I", number)


def binary_data(root):
    table = {}

    def long(kind, number):
        code, field = sized(number)
        return bytes([code << 4 | kind]) + field

    def encode(value):
        match value:
            case None: return b"\x10"
            case bool(): return b"\x30" if value else b"\x20"
            case int() if -32 <= value < 32: return bytes([0x80 | zigzag(value)])
            case int(): return long(1, zigzag(value)) if value < 0 else long(2, value)
            case Single(): return b"\x23" + struct.pack("<f", value)
            case float(): return b"\x33" + struct.pack("<d", value)
            case Shared(): return long(10, table.setdefault(str(value), len(table)))
            case str():
                data = value.encode()
                return (bytes([0x40 | len(data)]) if len(data) < 64 else long(4, len(data))) + data
            case list(): return long(8, len(value)) + b"".join(map(encode, value))
        head = bytes([0xC0 | len(value)]) if len(value) < 64 else long(9, len(value))
        return head + b"".join(key(table.setdefault(name, len(table))) + encode(item) for name, item in value.items())

    data = encode(root)
    return b"\xc2" + key(1) + data + key(0) + encode(list(table))


def ebf(value):
    def long(kind, number):
        code, field = sized(number)
        return bytes([kind | code]) + field

    def counted(short_kind, kind, data):
        is_short = short_kind and len(data) < 64
        return (bytes([short_kind | len(data)]) if is_short else long(kind, len(data))) + data

    match value:
        case bool(): return b"\xc4" if value else b"\xc0"
        case int() if -32 <= value < 32: return bytes([zigzag(value)])
        case int(): return long(0xCC, zigzag(value)) if value < 0 else long(0xC8, value)
        case Single(): return long(0xD4, zigzag(int(value))) if value.is_integer() else b"\xd2" + struct.pack("<f", value)
        case float(): return long(0xDC, zigzag(int(value))) if value.is_integer() else b"\xdb" + struct.pack("<d", value)
        case str(): return counted(0x40, 0xE0, value.encode())
        case bytes(): return counted(None, 0xE8, value)
        case list(): return counted(None, 0xF8, b"".join(map(ebf, value)))
    return counted(0x80, 0xF0, b"".join(key(number) + ebf(item) for number, item in value.items()))


def text(value, single_mark=""):
    match value:
        case None: return "null"
        case bool(): return "true" if value else "false"
        case int(): return f"{value}i"
        case float(): return f"{value:.17g}" + (single_mark if isinstance(value, Single) else "")
        case str(): return f"'{value}'"
        case bytes(): return f"<{value.decode()}>"
        case list(): return "[" + ",".join(text(item, single_mark) for item in value) + "]"
    return "{" + ",".join(f"{name}:{text(item, single_mark)}" for name, item in value.items()) + "}"


def letters(count):
    return "".join(chr(ord("a") + i * i % 23) for i in range(count))


SCALARS = [True, False, 0, 31, -32, 32, -33, 300, -300, 70000, -70000, 2**40, -(2**63), 2**64 - 1,
           0.1, -1e-300, -7.0, Single(1.5), Single(-300), "", "a\0b", "café", letters(63), letters(64)]

# The long texts carry both samples across the edges of the readers' 16 KiB windows.
BINARY_DATA_SAMPLE = {"scalars": SCALARS + [None, Shared("scalars"), Shared("only shared")], "long": letters(15900),
                      "empty": [{}, []], "wide": {f"key{i}": i * 1.25 for i in range(140)}}
EBF_SAMPLE = {1: SCALARS, 2**7: {}, 2**14: [[], {3: b""}], 2**21: letters(4096).encode(), 2**28: letters(4097).encode(),
              2**32 - 1: letters(17000).encode(), 5: {i: i * 1.25 for i in range(20)}, 6: letters(5000).encode()}


def main(command, *paths):
    source, target = Path(paths[0]), Path(paths[-1])
    if command == "samples":
        (target / "sample.bin").write_bytes(binary_data(BINARY_DATA_SAMPLE))
        (target / "sample.bin.txt").write_bytes(text(BINARY_DATA_SAMPLE).encode())
        (target / "sample.ebf").write_bytes(ebf(EBF_SAMPLE))
        (target / "sample.ebf.txt").write_bytes(text(EBF_SAMPLE, "f").encode())
    else:
        value = json.loads(source.read_bytes())
        target.write_bytes(binary_data(value) if command == "binary" else text(value).encode())


if __name__ == "__main__":
    main(*sys.argv[1:])
