"""Other people's decoders and resampler, for the tests and benchmarks to compare ours with.

usage: peers.py run|time INPUT JOB ARGUMENT...

`run` writes the job's pixels to standard output, and `time` the seconds that its fastest run takes.
"""

import ctypes
import os
import sys
import timeit

from PIL import Image

EGL_PLATFORM_SURFACELESS = 0x31DD
EGL_OPENGL_API = 0x30A2
GL_TEXTURE_2D = 0x0DE1
GL_PACK_ALIGNMENT = 0x0D05

# What to read back as: format, type and the bytes of a pixel.
GL_LAYOUTS = {
    "A8B8G8R8": (0x1908, 0x1401, 4),
    "R16": (0x1903, 0x1403, 2),
    "R16s": (0x1903, 0x1402, 2),
    "G16R16": (0x8227, 0x1403, 4),
    "G16sR16s": (0x8227, 0x1402, 4),
}


def open_gl():
    """Makes a context without a display current, and gives a function that calls OpenGL by name."""
    os.environ.update(LIBGL_ALWAYS_SOFTWARE="1", LP_NUM_THREADS="0")
    egl = ctypes.CDLL("libEGL.so.1")
    egl.eglGetPlatformDisplay.restype = egl.eglCreateContext.restype = egl.eglGetProcAddress.restype = ctypes.c_void_p
    display = ctypes.c_void_p(egl.eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS, None, None))
    assert egl.eglInitialize(display, None, None) and egl.eglBindAPI(EGL_OPENGL_API)
    context = ctypes.c_void_p(egl.eglCreateContext(display, None, None, None))
    assert egl.eglMakeCurrent(display, None, None, context)
    return lambda name, *arguments: ctypes.CFUNCTYPE(ctypes.c_int)(egl.eglGetProcAddress(name.encode()))(*arguments)


def mesa(data, width, height, internal_format, layout):
    gl = open_gl()
    gl_format, gl_type, pixel_bytes = GL_LAYOUTS[layout]
    pixels = ctypes.create_string_buffer(width * height * pixel_bytes)
    gl("glPixelStorei", GL_PACK_ALIGNMENT, 1)

    def upload_and_read_back():
        gl("glCompressedTexImage2D", GL_TEXTURE_2D, 0, int(internal_format, 0), width, height, 0, len(data), data)
        gl("glGetTexImage", GL_TEXTURE_2D, 0, gl_format, gl_type, pixels)
        assert gl("glGetError") == 0
        return memoryview(pixels)

    return upload_and_read_back


def pillow_decode(data, width, height, block_format):
    return lambda: Image.frombytes("RGBA", (width, height), data, "bcn", int(block_format))


def pillow_swap(data, width, height):
    return lambda: Image.frombytes("RGBA", (width, height), data, "raw", "BGRA")


def pillow_resize(data, width, height, mode, new_width, new_height, kernel):
    image = Image.frombytes(mode, (width, height), data)
    return lambda: image.resize((int(new_width), int(new_height)), Image.Resampling[kernel])


def main(action, path, job, width, height, *arguments):
    jobs = {"mesa": mesa, "decode": pillow_decode, "swap": pillow_swap, "resize": pillow_resize}
    with open(path, "rb") as file:
        work = jobs[job](file.read(), int(width), int(height), *arguments)
    if action == "time":
        print(min(timeit.repeat(work, number=1, repeat=15)))
    else:
        sys.stdout.buffer.write(work().tobytes())


main(*sys.argv[1:])
