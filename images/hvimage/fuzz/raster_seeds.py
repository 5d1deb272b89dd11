"""The first inputs of the raster formats' fuzz targets: one small valid file a format, put together by hand."""

import struct
import zlib


def bmp():
    pixels = bytes([1, 2, 3, 0, 4, 5, 6, 0])
    header = struct.pack("<2sI2HI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<I2i2H6I", 40, 1, 2, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    palette = bytes(range(64))
    rle = bytes([3, 1, 0, 0, 0, 3, 1, 2, 3, 0, 0, 2, 1, 0, 0, 1])
    indexed = struct.pack("<2sI2HI", b"BM", 54 + 64 + len(rle), 0, 0, 54 + 64)
    indexed += struct.pack("<I2i2H6I", 40, 4, 2, 1, 8, 1, len(rle), 0, 0, 16, 0) + palette + rle
    return [header + info + pixels, indexed]


def tga():
    plain = struct.pack("<3B2HB4H2B", 0, 0, 2, 0, 0, 0, 0, 0, 2, 2, 24, 0x20) + bytes(range(12))
    runs = struct.pack("<3B2HB4H2B", 0, 1, 9, 0, 2, 24, 0, 0, 2, 2, 8, 0) + bytes(range(6)) + bytes([0x81, 1, 0x01, 0, 1])
    return [plain, runs]


def hdr():
    header = b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 8\n"
    encoded = bytes([2, 2, 0, 8]) + b"".join(bytes([0x88, value]) for value in (128, 64, 32, 129))
    return [header + encoded + bytes([1, 2, 3, 128] * 8)]


def gif():
    screen = b"GIF89a" + struct.pack("<2H3B", 2, 2, 0x80, 1, 0) + bytes([0, 0, 0, 255, 255, 255])
    control = bytes([0x21, 0xF9, 4, 0, 5, 0, 0, 0])
    image = bytes([0x2C]) + struct.pack("<4HB", 0, 0, 2, 2, 0)
    # Clear, 1, 0, 0, 1, end in codes of 3 bits.
    data = bytes([2, 2, 0x4C, 0x01, 0, 0x3B])
    return [screen + control + image + data]


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png():
    files = []
    for colour_type, depth, channels in ((2, 8, 3), (3, 2, 1), (0, 16, 1), (6, 8, 4)):
        row = bytes(4 * channels * depth // 8 if depth >= 8 else 1)
        ihdr = struct.pack(">2I5B", 4, 4, depth, colour_type, 0, 0, 0)
        chunks = png_chunk(b"IHDR", ihdr)
        if colour_type == 3:
            chunks += png_chunk(b"PLTE", bytes(range(12))) + png_chunk(b"tRNS", bytes([0, 128]))
        chunks += png_chunk(b"IDAT", zlib.compress(b"".join(b"\0" + row for _ in range(4))))
        files.append(b"\x89PNG\r\n\x1a\n" + chunks + png_chunk(b"IEND", b""))
    return files


def pillow(file_format, mode, **options):
    try:
        import io

        from PIL import Image
    except ImportError:
        return []
    image = Image.frombytes(mode, (8, 8), bytes(range(64 * len(mode))))
    output = io.BytesIO()
    image.save(output, file_format, **options)
    return [output.getvalue()]


def exr():
    def attribute(name, kind, value):
        return name + b"\0" + kind + b"\0" + struct.pack("<i", len(value)) + value

    channels = b"Y\0" + struct.pack("<iB3x2i", 1, 0, 1, 1) + b"\0"
    window = struct.pack("<4i", 0, 0, 1, 0)
    header = (attribute(b"channels", b"chlist", channels) + attribute(b"compression", b"compression", b"\0")
              + attribute(b"dataWindow", b"box2i", window) + attribute(b"displayWindow", b"box2i", window)
              + attribute(b"lineOrder", b"lineOrder", b"\0")
              + attribute(b"pixelAspectRatio", b"float", struct.pack("<f", 1))
              + attribute(b"screenWindowCenter", b"v2f", struct.pack("<2f", 0, 0))
              + attribute(b"screenWindowWidth", b"float", struct.pack("<f", 1)) + b"\0")
    start = 8 + len(header) + 8
    chunk = struct.pack("<2i", 0, 4) + struct.pack("<2e", 0.5, 1.0)
    return [struct.pack("<2i", 20000630, 2) + header + struct.pack("<Q", start) + chunk]


SEEDS = {
    "bmp": bmp(),
    "tga": tga(),
    "hdr": hdr(),
    "gif": gif(),
    "png": png(),
    "jpg": pillow("JPEG", "RGB") + pillow("JPEG", "L", progressive=True),
    "webp": pillow("WEBP", "RGB") + pillow("WEBP", "RGBA", lossless=True),
    "exr": exr(),
}
