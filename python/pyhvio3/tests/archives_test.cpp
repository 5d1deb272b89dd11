/*
 * Writes archives with HpkWriter and reads them back with HpkReader, all from Python snippets that
 * the fixture runs. The constructor defines two helpers that the tests call by name: pack() writes
 * a whole archive and gives its path, and opened() gives a reader for it. Tests then compare
 * contents, index fields, return values and the text of exceptions. Some drive a writer or reader
 * directly, where the order of calls or a refused argument is itself the subject.
 */
#include "namehash/namehash.h"
#include "python_test.h"

namespace halvo::hvio3 {
namespace {

class Archives : public PythonTest {
 protected:
  // pack() sets the key and the hash type before it adds an entry, and flushes before it closes.
  // An entry named by a string goes through add_file, one named by a number through
  // add_file_by_id, so a test picks the path by the type of the first item.
  Archives() {
    EXPECT_TRUE(Runs(R"(
import hvio3

def pack(name, entries, key=None, hash_type=None):
    """Each entry is (name or id, data, compression, cipher); gives the archive's path."""
    path = os.path.join(DIR, name)
    writer = hvio3.HpkWriter()
    assert writer.open(path, len(entries))
    if key is not None: assert writer.set_key(key)
    if hash_type is not None: writer.set_hash_type(hash_type)
    for entry, *rest in entries:
        add = writer.add_file if isinstance(entry, str) else writer.add_file_by_id
        assert add(entry, *rest), entry
    assert writer.flush()
    writer.close()
    return path

def opened(path, key=None):
    reader = hvio3.HpkReader()
    assert reader.open(path)
    if key is not None: assert reader.set_key(key)
    return reader
)"));
  }
};

// Five compressions times four ciphers give 20 entries of 10244 bytes. The numbers written and
// read differ: compressions 2 and 3 both come back as decompress_type 2, and 4 comes back as 3.
// Only entry (0, 0) is stored byte for byte. The key is written with "0x" in lower case and read
// without it in upper case, so both spellings must give one key. With the key 'ff', entries of
// cipher 0 still load and the others fail.
TEST_F(Archives, EveryCompressionAndCipherRoundTrips) {
  EXPECT_TRUE(Runs(R"(
data = bytes(range(256)) * 40 + b'tail'
codes = [(compression, cipher) for compression in range(5) for cipher in range(4)]
key = '0x00112233445566778899aabbccddeeff'
path = pack('all.hpk', [(f'c{c}\\e{e}.bin', data, c, e) for c, e in codes], key)

reader = opened(path, key.upper().replace('0X', ''))
decompression = {0: 0, 1: 1, 2: 2, 3: 2, 4: 3}
for c, e in codes:
    name = f'c{c}\\e{e}.bin'
    assert reader.load_file(name) == data, name
    index = reader.get_index(name)
    assert (index.decompress_type, index.encrypt_type, index.uncompress_size) == (decompression[c], e, len(data))
    stored = reader.load_raw(index.offset, index.compress_size)
    assert len(stored) == index.compress_size and (stored == data) == (c == 0 and e == 0), name
    assert reader.load_file_by_index(index) == reader.load_file_by_id(index.id) == data

stranger = opened(path, 'ff')
for c, e in codes:
    name = f'c{c}\\e{e}.bin'
    if e == 0:
        assert stranger.load_file(name) == data
    else:
        assert raises(OSError, stranger.load_file, name) == 'Failed to load file: ' + name
)"));
}

// The limit lies between 11 and 12 bytes: with compression 1, 11 bytes are stored raw as type 0,
// while 12 are compressed even though the result is larger than 12. The unknown compression 9
// falls back to type 0, and None counts as 0 for both arguments. Empty data keeps size 0 whatever
// compression and cipher are asked for.
TEST_F(Archives, ShortEmptyAndUnknownlyCompressedDataIsStoredAsItIs) {
  EXPECT_TRUE(Runs(R"(
path = pack('small.hpk', [('eleven', b'0123456789a', 1, 0), ('twelve', b'0123456789ab', 1, 0),
                          ('empty', b'', 4, 3), ('odd', b'x' * 100, 9, 0), ('none', b'y' * 100, None, None)])
reader = opened(path)
info = {name: reader.get_index(name) for name in ('eleven', 'twelve', 'empty', 'odd', 'none')}
assert (info['eleven'].decompress_type, info['eleven'].compress_size) == (0, 11)
assert info['twelve'].decompress_type == 1 and info['twelve'].compress_size > 12
assert (info['empty'].compress_size, info['empty'].uncompress_size) == (0, 0)
assert info['empty'].compress_hash == info['empty'].uncompress_hash
assert (info['odd'].decompress_type, info['none'].decompress_type, info['none'].encrypt_type) == (0, 0, 0)
assert [reader.load_file(name) for name in info] == [b'0123456789a', b'0123456789ab', b'', b'x' * 100, b'y' * 100]
)"));
}

/// Each name-hash type, with the ids that the hash library gives for one name.
TEST_F(Archives, EachHashTypeFindsItsIds) {
  // The position in this list serves as the hash type's number in the script, through enumerate,
  // so the order of the constants matters. The cast keeps the ids unsigned, as scripts see them.
  std::string ids = "ids = [";
  for (const NameHashType type : {HASH_LEGACY, HASH_VS2012, HASH_MURMUR3, HASH_XXH}) {
    ids += std::to_string(static_cast<std::uint32_t>(GetNameHashFunc(type)("ui\\main.py"))) + ", ";
  }
  // The entry is added by id, so finding it by name proves that the reader took the hash type from
  // the archive. Moving to the next type, with 3 wrapping to 0, must lose the name, and moving
  // back must find it again. The refused type 4 leaves the current one in force.
  EXPECT_TRUE(Runs(ids + R"(]
for hash_type, id in enumerate(ids):
    reader = opened(pack(f'hash{hash_type}.hpk', [(id, b'main', 0, 0)], hash_type=hash_type))
    assert reader.has_file('ui\\main.py') and reader.load_file('ui\\main.py') == b'main', hash_type
    assert reader.get_index('ui\\main.py').id == id and reader.load_file_by_id(id) == b'main'
    reader.set_hash_type((hash_type + 1) % 4)
    assert not reader.has_file('ui\\main.py')
    reader.set_hash_type(hash_type)
    assert reader.has_file('ui\\main.py')
    assert raises(ValueError, reader.set_hash_type, 4) and reader.has_file('ui\\main.py')

# Names that are added are hashed as murmur3, whatever the archive declares.
reader = opened(pack('declared.hpk', [('ui\\main.py', b'main', 0, 0)], hash_type=3))
assert not reader.has_file('ui\\main.py')
reader.set_hash_type(2)
assert reader.get_index('ui\\main.py').id == ids[2]
)"));
}

// A refused cipher must leave no trace: add_file returns False, the writer has no index entry for
// the name, and the flushed archive lists only 'kept'. The refusals come after a good entry, to
// show that they do not spoil it either.
TEST_F(Archives, ACipherThatCannotBeAppliedAddsNothing) {
  EXPECT_TRUE(Runs(R"(
writer = hvio3.HpkWriter()
assert writer.open(os.path.join(DIR, 'cipher.hpk'), 4)
assert writer.add_file('kept', b'plain text', 0, 3)
for cipher in (4, 255, -1):
    assert writer.add_file(f'lost{cipher}', b'plain text', 0, cipher) is False, cipher
assert writer.get_index_info('lost4') is None
assert writer.flush()
reader = opened(os.path.join(DIR, 'cipher.hpk'))
assert [index.id for index in reader.get_index_list()] == [reader.get_index('kept').id]
)"));
}

// Counts that fit a signed 32-bit integer reach open, which returns False, while 2**31 and above
// raise OverflowError. If offsets were cut to 32 bits, 2**32 + offset would read 'abc' again, so
// it has to raise. Reads past the end are shortened: ten bytes asked for at end - 2 give the last
// two, and an offset beyond the file gives none.
TEST_F(Archives, SizesBeyond32BitsAreRefused) {
  EXPECT_TRUE(Runs(R"(
writer = hvio3.HpkWriter()
path = os.path.join(DIR, 'sizes.hpk')
for index_len in (153391690, 2**31 - 1, -1):
    assert writer.open(path, index_len) is False, index_len
assert 'fit' in raises(OverflowError, writer.open, path, 2**31)
assert 'fit' in raises(OverflowError, writer.open, path, 2**32 + 1)
assert writer.open(path, 0) and writer.add_file('a', b'abc', 0, 0) and writer.flush()

reader = opened(path)
offset = reader.get_index('a').offset
assert reader.load_raw(offset, 3) == b'abc' and reader.load_raw(offset, 100)[:3] == b'abc' and reader.load_raw(0, 0) == b''
end = os.path.getsize(path)
assert reader.load_raw(end - 2, 10) == open(path, 'rb').read()[-2:]
assert reader.load_raw(2**31 - 1, 5) == b''
raises(OverflowError, reader.load_raw, 2**31, 1)
raises(OverflowError, reader.load_raw, 2**32 + offset, 3)
raises(OverflowError, reader.load_raw, -1, 3)
raises(OverflowError, reader.load_raw, 0, 2**64)
)"));
}

// At most one prefix is taken, and at least one digit must follow it. Short keys are filled with
// zeros on the left, so '5' equals '05', and the extra 'ab' in front of the long text is dropped.
// A refused text changes nothing: a reader without a key stays without one, and after 'zz' the
// earlier key still decrypts.
TEST_F(Archives, KeysAreHexadecimalNumbers) {
  EXPECT_TRUE(Runs(R"(
path = pack('key.hpk', [('secret', b'hidden words', 0, 3)], key='5')
reader = opened(path)
for text in ('', '0x', '0X', 'x5', '0x0x5', '5g', 'é'):
    assert reader.set_key(text) is False, text
    assert raises(OSError, reader.load_file, 'secret')
for text in ('5', '05', '0x5', '0X00000000000000000000000000000005', 'ab00000000000000000000000000000005'):
    assert reader.set_key(text), text
    assert reader.load_file('secret') == b'hidden words', text
assert reader.set_key('zz') is False and reader.load_file('secret') == b'hidden words'

assert pack('case.hpk', [('a', b'x' * 40, 0, 2)], key='ABCDEF') and opened(os.path.join(DIR, 'case.hpk'), 'abcdef').load_file('a') == b'x' * 40
)"));
}

// The closed state is checked before the arguments: load_file_by_index(None) reports the closed
// reader, and add_file with a str as data returns False, whereas the open writer raises TypeError
// for the same call. A failed open does not leave the reader closed but empty, so lookups find
// nothing instead of raising 'Hpk reader closed'.
TEST_F(Archives, AClosedReaderRaisesAndAClosedWriterRefuses) {
  EXPECT_TRUE(Runs(R"(
reader = hvio3.HpkReader()
for method, arguments in [('has_file', ['a']), ('get_index_list', []), ('get_index', ['a']), ('get_index_by_id', [1]),
                          ('load_file', ['a']), ('load_file_by_id', [1]), ('load_file_by_index', [None]),
                          ('load_raw', [0, 1])]:
    assert raises(OSError, getattr(reader, method), *arguments) == 'Hpk reader closed', method
assert reader.set_key('5') is False and reader.set_hash_type(2) is None and reader.close() is None

assert reader.open(os.path.join(DIR, 'missing.hpk')) is False
assert reader.has_file('a') is False and reader.get_index_list() == []
raises(FileNotFoundError, reader.get_index, 'a')

writer = hvio3.HpkWriter()
assert writer.add_file('a', 'not bytes', 0, 0) is False and writer.flush() is False and writer.set_key('5') is False
assert writer.get_index_info('a') is None and writer.set_version(3) is None and writer.close() is None
assert writer.open(os.path.join(DIR, 'w.hpk'), 1)
raises(TypeError, writer.add_file, 'a', 'not bytes', 0, 0)
assert writer.add_file('a/b', b'data', 0, 0)
assert writer.get_index_info('a/b') is None  # Looked up as a\b, while a/b was hashed as written.
assert writer.add_file('c\\d', b'data', 0, 0) and writer.get_index_info('c/./d') == writer.get_index_info('c\\d')
offset, size = writer.get_index_info('c\\d')
assert size == 4 and writer.get_index_info_by_id(2**32 + 7) is None
)"));
}

// Ids wrap at 32 bits, so an id minus 2**32 finds the same entry. A reader method ignores a
// surplus positional argument, but keywords are refused. The last calls pass a wrong self to
// unbound methods and to a property getter, which answer with different texts.
TEST_F(Archives, ArgumentsArePositionalAndChecked) {
  EXPECT_TRUE(Runs(R"(
path = pack('args.hpk', [('a', b'1', 0, 0)])
reader = opened(path)
raises(TypeError, lambda: reader.load_file(path='a'))
raises(TypeError, reader.load_file, b'a')
raises(TypeError, reader.load_file_by_index, 'a')
raises(TypeError, reader.get_index_by_id, 'a')
class Name(str): pass
assert reader.load_file(Name('a')) == b'1' and reader.load_file('a', 'ignored') == b'1'
assert reader.get_index_by_id(reader.get_index('a').id - 2**32).id == reader.get_index('a').id

# A writer reads no keyword, so it refuses them rather than drop a compression that was asked for.
writer = hvio3.HpkWriter()
assert writer.open(os.path.join(DIR, 'keywords.hpk'), 1)
text = raises(TypeError, lambda: writer.add_file('k', b'x' * 40, compress_type=1))
assert text == 'HpkWriter.add_file() takes no keyword arguments', text
assert writer.get_index_info('k') is None
raises(TypeError, lambda: writer.flush(now=True))
raises(TypeError, lambda: hvio3.HpkWriter(path='x'))
assert writer.add_file('k', b'x' * 40, 1, 0) and writer.get_index_info('k')[1] < 40

assert disposed(hvio3.HpkReader.has_file, hvio3.HpkWriter(), 'a') == 'Invalid self!'
assert disposed(hvio3.HpkWriter.flush, None) == 'Invalid self!'
assert disposed(hvio3.HpkIndex.id.fget, reader) == 'Invalid self object!'
)"));
}

// The id 0xFFFFFFFF would show as -1 if it passed through a signed type. Each lookup gives a new
// object that stays readable after the reader closes and also serves another reader of the same
// archive.
TEST_F(Archives, AnIndexIsAReadOnlyCopy) {
  EXPECT_TRUE(Runs(R"(
path = pack('index.hpk', [(0xFFFFFFFF, b'top', 0, 0), ('b', b'bb', 0, 0)])
reader = opened(path)
assert raises(RuntimeError, hvio3.HpkIndex) == 'This class cannot be instantiated from Python'
assert raises(RuntimeError, hvio3.HpkIndex, 1, 2)
first = reader.get_index_by_id(0xFFFFFFFF)
second, = [index for index in reader.get_index_list() if index.id == 0xFFFFFFFF]
assert first is not second and first.id == second.id == 0xFFFFFFFF
assert all(getattr(index, field) >= 0 for index in reader.get_index_list()
           for field in ('id', 'offset', 'compress_size', 'uncompress_size', 'compress_hash', 'uncompress_hash'))
raises(AttributeError, setattr, first, 'id', 1)
reader.close()
assert first.uncompress_size == 3
assert opened(path).load_file_by_index(first) == b'top'
)"));
}

}  // namespace
}  // namespace halvo::hvio3
