"""A second opinion on XML for the tests: writes binary XML with struct, and reads text XML with xml.etree.

usage: xml_peer.py build EXPRESSION | xml_peer.py tree TEXT
"""

import struct
import sys
from xml.etree import ElementTree


def string(text):
    return b"\1" + text.encode() + b"\0"


def _number(tag, code):
    return lambda value: struct.pack("<B" + code, tag, value)


i32, flag, u32, f32 = _number(2, "i"), _number(3, "B"), _number(4, "I"), _number(5, "f")
u64, i64 = _number(7, "Q"), _number(8, "q")


def floats(*values):
    return struct.pack(f"<Bi{len(values)}f", 6, len(values), *values)


def node(tag, /, *children, text=string(""), **attributes):
    return tag, attributes, text, children


def _varint(value):
    return bytes([value]) if value < 128 else bytes([value & 127 | 128]) + _varint(value >> 7)


def _table(names):
    return _varint(len(names)) + b"".join(name.encode() + b"\0" for name in names)


def build(root):
    nodes = [root]
    for *_, children in nodes:
        nodes.extend(children)
    tags = sorted({tag for tag, *_ in nodes})
    keys = sorted({key for _, attributes, *_ in nodes for key in attributes})

    records, values = _varint(len(nodes)), b""
    for tag, attributes, text, children in nodes:
        records += _varint(tags.index(tag)) + _varint(len(children))
        values += _varint(len(attributes))
        values += b"".join(_varint(keys.index(key)) + value for key, value in attributes.items()) + text

    tables, gap = _table(tags) + _table(keys), b"a gap"
    offset = struct.pack("<Q", len(tables) + 8 + len(records) + len(gap))
    return b"\xc1\x59\x41\x0dreserved" + tables + offset + records + gap + values


# Every value type, on a tree whose breadth-first and depth-first orders differ.
SAMPLE = node(
    "root",
    node("first", node("leaf", text=f32(0.25)), node("leaf", text=floats(1, 2.5)), id=i32(1)),
    node("second", text=string("a < b")),
    node("third", node("leaf", text=i32(42), on=flag(0))),
    name=string('x "&" y'), int=i32(-7), on=flag(2), uint=u32(4000000000), float=f32(1.5), list=floats(1, 2.5),
    big=u64(2**64 - 1), low=i64(-(2**63)),
)


def _tree(element):
    text = element.text if element.text and element.text.strip() else ""
    return element.tag, list(element.attrib.items()), text, [_tree(child) for child in element]


if __name__ == "__main__":
    if sys.argv[1] == "build":
        sys.stdout.buffer.write(build(eval(sys.argv[2])))
    else:
        print(ascii(_tree(ElementTree.fromstring(sys.argv[2]))))
