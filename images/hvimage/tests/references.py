"""Files made by Pillow and ImageMagick, and the pixels that both of them read from image files.

usage: references.py make DIRECTORY
       references.py decode DIRECTORY FILE...

`make` writes files of many layouts into the directory, each named for its maker and layout. `decode` reads each
file with both programs and writes, for the Nth file, N.pillow and N.magick into the directory: a line of the
width and height, then the first frame's pixels as 8-bit red, green, blue and alpha. A program that refuses the
file writes nothing.
"""

import io
import os
import subprocess
import sys

from PIL import Image

WIDTH, HEIGHT = 13, 7


def source():
    """A picture with every kind of content: ramps in each channel, a hard edge and alpha that varies."""
    image = Image.new("RGBA", (WIDTH, HEIGHT))
    for y in range(HEIGHT):
        for x in range(WIDTH):
            edge = 255 if x > WIDTH // 2 else 0
            image.putpixel((x, y), (x * 19 % 256, y * 37 % 256, edge ^ (x * y * 5 % 256), 255 - x * 17 % 256))
    return image


def opaque():
    return source().convert("RGB")


def pillow_files(directory):
    rgba, rgb = source(), opaque()
    grey = rgb.convert("L")
    palette = rgb.quantize(16)
    made = {
        "pillow-rgb.bmp": (rgb, {}),
        "pillow-grey.bmp": (grey, {}),
        "pillow-palette.bmp": (palette, {}),
        "pillow-one-bit.bmp": (rgb.convert("1"), {}),
        "pillow-rgb.tga": (rgb, {}),
        "pillow-rgba.tga": (rgba, {}),
        "pillow-grey.tga": (grey, {}),
        "pillow-palette.tga": (palette, {}),
        "pillow-rgb-rle.tga": (rgb, {"compression": "tga_rle"}),
        "pillow-rgba-rle.tga": (rgba, {"compression": "tga_rle"}),
        "pillow-rgb.png": (rgb, {}),
        "pillow-rgba.png": (rgba, {}),
        "pillow-grey.png": (grey, {}),
        "pillow-grey-alpha.png": (rgba.convert("LA"), {}),
        "pillow-palette.png": (palette, {}),
        "pillow-one-bit.png": (rgb.convert("1"), {}),
        "pillow-palette.gif": (palette, {}),
        "pillow-grey.gif": (grey, {}),
        "pillow-transparent.gif": (palette, {"transparency": 0}),
        "pillow-rgb.jpg": (rgb, {"quality": 90}),
        "pillow-grey.jpg": (grey, {"quality": 90}),
        "pillow-progressive.jpg": (rgb, {"quality": 90, "progressive": True}),
        "pillow-rgba.dds": (rgba, {}),
        "pillow-lossless.webp": (rgba, {"lossless": True}),
        "pillow-lossy.webp": (rgb, {"quality": 90}),
    }
    for name, (image, options) in made.items():
        image.save(os.path.join(directory, name), **options)


# The output and the options of ImageMagick's writer, from a PNG of the source picture.
MAGICK_FILES = {
    "magick-bmp3.bmp": ["BMP3:"],
    "magick-bmp4.bmp": ["BMP:"],
    "magick-opaque-bmp4.bmp": ["-alpha", "off", "BMP:"],
    "magick-rgb565.bmp": ["-alpha", "off", "-define", "bmp:subtype=RGB565", "BMP:"],
    "magick-rgb555.bmp": ["-alpha", "off", "-define", "bmp:subtype=RGB555", "BMP:"],
    "magick-argb1555.bmp": ["-define", "bmp:subtype=ARGB1555", "BMP:"],
    "magick-argb4444.bmp": ["-define", "bmp:subtype=ARGB4444", "BMP:"],
    "magick-rle8.bmp": ["-alpha", "off", "-colors", "16", "-type", "palette", "-compress", "RLE", "BMP3:"],
    "magick-rgba.tga": ["TGA:"],
    "magick-rgba-rle.tga": ["-compress", "RLE", "TGA:"],
    "magick-rgb.tga": ["-alpha", "off", "TGA:"],
    "magick-grey.tga": ["-alpha", "off", "-colorspace", "Gray", "TGA:"],
    "magick-87a.gif": ["-alpha", "off", "GIF87:"],
    "magick-89a.gif": ["-alpha", "off", "GIF:"],
    "magick-interlaced.gif": ["-alpha", "off", "-interlace", "GIF", "GIF:"],
    "magick-png8.png": ["PNG8:"],
    "magick-png24.png": ["PNG24:"],
    "magick-png32.png": ["PNG32:"],
    "magick-png48.png": ["PNG48:"],
    "magick-png64.png": ["PNG64:"],
    "magick-interlaced.png": ["-interlace", "PNG", "PNG32:"],
    "magick-grey.png": ["-alpha", "off", "-colorspace", "Gray", "PNG:"],
    "magick-444.jpg": ["-alpha", "off", "-quality", "92", "-sampling-factor", "4:4:4", "JPEG:"],
    "magick-420.jpg": ["-alpha", "off", "-quality", "92", "-sampling-factor", "4:2:0", "JPEG:"],
    "magick-progressive.jpg": ["-alpha", "off", "-quality", "92", "-interlace", "JPEG", "JPEG:"],
    "magick-grey.jpg": ["-alpha", "off", "-colorspace", "Gray", "-quality", "92", "JPEG:"],
    "magick-rgba.dds": ["-define", "dds:compression=none", "-define", "dds:mipmaps=0", "DDS:"],
    "magick-dxt1.dds": ["-alpha", "off", "-define", "dds:compression=dxt1", "-define", "dds:mipmaps=0", "DDS:"],
    "magick-dxt5.dds": ["-define", "dds:compression=dxt5", "-define", "dds:mipmaps=0", "DDS:"],
}


def magick_files(directory):
    start = os.path.join(directory, "source.png")
    source().save(start)
    for name, options in MAGICK_FILES.items():
        *settings, output = options
        subprocess.run(["convert", start, *settings, output + os.path.join(directory, name)], check=True)
    os.remove(start)


def pillow_pixels(path):
    with Image.open(path) as image:
        image.load()
        return image.size, image.convert("RGBA").tobytes()


def magick_pixels(path):
    facts = subprocess.run(["identify", "-format", "%w %h %[colorspace]\n", path + "[0]"], capture_output=True, text=True)
    if facts.returncode or not facts.stdout.strip():
        raise ValueError(facts.stderr)
    width, height, colour_space = facts.stdout.split("\n")[0].split()
    # It takes a file's gamma of 1 for linear light, which it turns into sRGB on the way out; the stored values are
    # what other readers give. It also leaves the rows in the file's order unless asked.
    stored_as = {"RGB": "sRGB", "LinearGray": "Gray"}.get(colour_space)
    settings = ["-set", "colorspace", stored_as] if stored_as else []
    pixels = subprocess.run(["convert", path + "[0]", "-auto-orient", *settings, "-depth", "8", "RGBA:-"],
                            capture_output=True)
    if pixels.returncode:
        raise ValueError(pixels.stderr)
    return (int(width), int(height)), pixels.stdout


def decode(directory, *paths):
    for number, path in enumerate(paths):
        for reader, suffix in ((pillow_pixels, "pillow"), (magick_pixels, "magick")):
            try:
                (width, height), pixels = reader(path)
            except Exception:  # every kind of refusal counts alike
                continue
            with open(os.path.join(directory, f"{number}.{suffix}"), "wb") as out:
                out.write(f"{width} {height}\n".encode() + pixels)


def make(directory):
    pillow_files(directory)
    magick_files(directory)


{"make": make, "decode": decode}[sys.argv[1]](*sys.argv[2:])
