"""A game's first script. The launcher imports the module `init` and calls its function `init`."""
import ctypes
import os

import game3d
import hvio3


def mounted_packages():
    """The packages that scripts are looked for in, first one first."""
    loaders = hvio3.get_filesystem_config("script")
    files = [loader["root"] + ".hpk" for loader in loaders if loader["loader"] == "hpk"]
    return [os.path.relpath(file) for file in files if os.path.isfile(file)]


def display_answers():
    """Whether the X display that DISPLAY names lets this program in."""
    try:
        xlib = ctypes.CDLL("libX11.so.6")
    except OSError:
        return True  # Then Qt finds out for itself.
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    if display:
        xlib.XCloseDisplay(display)
    return bool(display)


def init(_argument):
    facts = {
        "Game id": game3d.get_game_id(),
        "Root directory": game3d.get_root_dir(),
        "Documents": game3d.get_doc_dir(),
        "Program directory": hvio3.get_app_dir(),
        "Packages": ", ".join(mounted_packages()),
    }
    for name, value in facts.items():
        print(f"{name}: {value}")  # What a script prints goes to the log.

    if not os.environ.get("DISPLAY"):
        print("There is no display, so there is no window.")
        return
    if not display_answers():
        # Qt would end the process over it, with advice that does not fit.
        print(f"Display {os.environ['DISPLAY']} does not answer, so there is no window: start it, or unset DISPLAY.")
        return

    import window  # Also from launcher.hpk.

    window.show(facts)
    print("The window was closed.")
