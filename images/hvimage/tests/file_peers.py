"""Pillow's writers and readers of image files, for the tests to compare ours with.

usage: file_peers.py write PATH FORMAT MODE WIDTH HEIGHT RAW [OPTION=VALUE...]
       file_peers.py read PATH MODE
       file_peers.py time-read PATH
       file_peers.py time-write FORMAT MODE WIDTH HEIGHT RAW [OPTION=VALUE...]

`write` makes a file of the raw pixels, and `read` prints a file's pixels in the given mode. The `time` forms print
the seconds that the fastest of several decodes or encodes takes, in memory.
"""

import io
import sys
import timeit

from PIL import Image


def image_of(mode, width, height, raw):
    with open(raw, "rb") as file:
        image = Image.frombytes(mode, (int(width), int(height)), file.read())
    if mode == "P":
        image.putpalette(bytes(channel for i in range(256) for channel in (i, 255 - i, i * 7 % 256)))
    return image


def settings_of(options):
    settings = {}
    for option in options:
        key, value = option.split("=", 1)
        settings[key] = int(value) if value.isdigit() else value == "true" if value in ("true", "false") else value
    return settings


def write(path, file_format, mode, width, height, raw, *options):
    image_of(mode, width, height, raw).save(path, file_format, **settings_of(options))


def fastest(work):
    return min(timeit.repeat(work, number=1, repeat=15))


def time_read(path):
    with open(path, "rb") as file:
        data = file.read()

    def decode():
        with Image.open(io.BytesIO(data)) as image:
            image.load()

    print(fastest(decode))


def time_write(file_format, mode, width, height, raw, *options):
    image = image_of(mode, width, height, raw)
    settings = settings_of(options)
    print(fastest(lambda: image.save(io.BytesIO(), file_format, **settings)))


def read(path, mode):
    with Image.open(path) as image:
        image.load()
        sys.stdout.buffer.write(image.convert(mode).tobytes())


{"write": write, "read": read, "time-read": time_read, "time-write": time_write}[sys.argv[1]](*sys.argv[2:])
