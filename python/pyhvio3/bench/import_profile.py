"""Imports the benchmark's 1,000 compiled modules ROUNDS times, for counting instructions: through the script importer
over the launcher's four loaders (WAY "hpk"), or through the least importer of compressed entries (WAY "limit").

usage: python3.11 -I pyhvio3/bench/import_profile.py BIN WAY ROUNDS

BIN is the folder of the built extension module, such as build/release/bin. What one import takes is the difference
between callgrind's counts of a run with ROUNDS and one with 0, divided by 1,000 ROUNDS:

  valgrind --tool=callgrind python3.11 -I pyhvio3/bench/import_profile.py BIN hpk 10
"""
import importlib
import importlib.machinery
import importlib.util
import marshal
import os
import sys
import tempfile

COUNT = 1000


def compiled(i, name):
    code = compile(f'value = {i}\ndef twice():\n    return 2 * value\n', f'{name}.py', 'exec')
    return importlib.util.MAGIC_NUMBER + b'\0' * 12 + marshal.dumps(code)


class MemoryFinder:
    """The least that imports the modules as an importer of compressed entries must, here and in the benchmark: each
    entry held compressed with zstd at the hpk's level (19, what the hpk writer uses unless told otherwise),
    decompressed by one reused decoder, unmarshalled and run, with a `__file__`."""

    def __init__(self, entries, folder):
        import zstandard
        self.entries = {name: zstandard.ZstdCompressor(level=19).compress(data) for name, data in entries.items()}
        self.decoder = zstandard.ZstdDecompressor()
        self.folder = folder

    def find_spec(self, name, path=None, target=None):
        if name not in self.entries:
            return None
        spec = importlib.machinery.ModuleSpec(name, self, origin=os.path.join(self.folder, name + '.pyc'))
        spec.has_location = True
        return spec

    def create_module(self, spec):
        return None

    def exec_module(self, module):
        data = self.decoder.decompress(self.entries[module.__name__])
        exec(marshal.loads(memoryview(data)[16:]), module.__dict__)


def main(binaries, way, rounds, folder):
    sys.path.insert(0, binaries)
    import hvio3

    names = [f'bench_module_{i:04}' for i in range(COUNT)]
    if way == 'hpk':
        for root in ('Documents/patch', 'launcher', 'update', 'script'):
            os.makedirs(os.path.join(folder, root))
        writers = {root: hvio3.HpkWriter() for root in ('Documents/patch', 'launcher', 'update')}
        for root, writer in writers.items():
            assert writer.open(os.path.join(folder, root + '.hpk'), COUNT)
        for i, name in enumerate(names):
            assert writers['launcher'].add_file(name + '.pyc', compiled(i, name), 4, 0)
        for writer in writers.values():
            assert writer.flush()
        hvio3.setup_filesystem(
            [{'type': 'bench', 'loader': 'hpk', 'opener': 'os', 'root': os.path.join(folder, root), 'depth': 0}
             for root in ('Documents/patch', 'launcher', 'update')] +
            [{'type': 'bench', 'loader': 'discrete', 'opener': 'os', 'root': os.path.join(folder, 'script'),
              'depth': 0}])
        finder = hvio3.HvioImporter('bench:/')
    else:
        finder = MemoryFinder({name: compiled(i, name) for i, name in enumerate(names)}, folder)
    path_finder = next(f for f in sys.meta_path if getattr(f, '__name__', '') == 'PathFinder')
    sys.meta_path.insert(sys.meta_path.index(path_finder), finder)

    for _ in range(rounds):
        for name in names:
            sys.modules.pop(name, None)
        assert sum(importlib.import_module(name).twice() for name in names) == COUNT * (COUNT - 1)
        assert all(sys.modules[name].__file__.endswith(name + '.pyc') for name in names)


if __name__ == '__main__':
    with tempfile.TemporaryDirectory() as directory:
        main(sys.argv[1], sys.argv[2], int(sys.argv[3]), directory)
