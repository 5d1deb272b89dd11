"""Pillow's writers and readers of image files, for the tests to compare ours with.

usage: file_peers.py write PATH FORMAT MODE WIDTH HEIGHT RAW [OPTION=VALUE...]
       file_peers.py read PATH MODE

`write` makes a file of the raw pixels, and `read` prints a file's pixels in the given mode.
"""

import sys

from PIL import Image


def write(path, file_format, mode, width, height, raw, *options):
    with open(raw, "rb") as file:
        image = Image.frombytes(mode, (int(width), int(height)), file.read())
    if mode == "P":
        image.putpalette(bytes(channel for i in range(256) for channel in (i, 255 - i, i * 7 % 256)))
    settings = {}
    for option in options:
        key, value = option.split("=", 1)
        settings[key] = int(value) if value.isdigit() else value == "true" if value in ("true", "false") else value
    image.save(path, file_format, **settings)


def read(path, mode):
    with Image.open(path) as image:
        image.load()
        sys.stdout.buffer.write(image.convert(mode).tobytes())


{"write": write, "read": read}[sys.argv[1]](*sys.argv[2:])
