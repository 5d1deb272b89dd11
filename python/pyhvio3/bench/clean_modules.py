"""Prints the pure-Python modules of this interpreter's standard library that import cleanly, one a line, in the order
that they were tried. Usage: clean_modules.py

Run it under a stock interpreter. The test suite is left out, and so are the modules that run a program or show
something when they are imported."""
import contextlib
import importlib
import io
import os
import sys
import sysconfig
import warnings

LEFT_OUT_FOLDERS = {'test', 'site-packages', 'dist-packages', '__pycache__', 'idlelib', 'turtledemo'}
RUN_WHEN_IMPORTED = {'antigravity', 'this'}


def candidates(root):
    for folder, folders, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        parts = [] if relative == '.' else relative.split(os.sep)
        folders[:] = sorted(name for name in folders if name not in LEFT_OUT_FOLDERS and name.isidentifier() and
                            os.path.exists(os.path.join(folder, name, '__init__.py')))
        for file in sorted(files):
            stem, extension = os.path.splitext(file)
            if extension != '.py' or not stem.isidentifier() or stem == '__main__':
                continue
            name = '.'.join(parts + ([] if stem == '__init__' else [stem]))
            if name not in RUN_WHEN_IMPORTED:
                yield name


def main():
    warnings.simplefilter('ignore')
    clean = []
    root = sysconfig.get_paths()['stdlib']
    for name in candidates(root):
        try:
            with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(io.StringIO()):
                module = importlib.import_module(name)
            # Some, such as distutils, are replaced at start-up by a package of the same name from elsewhere.
            if (os.path.dirname(getattr(module, '__file__', None) or '') + os.sep).startswith(root + os.sep):
                clean.append(name)
        except BaseException:  # Some end the interpreter, or need what this system lacks.
            pass
    sys.stdout.write(''.join(name + '\n' for name in clean))


main()
