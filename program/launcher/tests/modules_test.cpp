#include "interpreter/py_socket_debugger.h"
#include "script_fixture.h"
#include "testkit/port.h"
#include "testkit/process_state.h"

namespace halvo::python {
namespace {

using namespace std::string_view_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using Modules = ScriptTest;

TEST_F(Modules, CFileReadsTheScriptFileSystem) {
  dir_.Write("script/data/text.txt", "é\0z"sv);
  dir_.Write("script/binary", "\xFF");
  EXPECT_TRUE(Runs(R"(
from C_file import *
assert [repr(find_file(name, 'x')) for name in ('/data/text.txt', 'data', '../script/init.py')] == ['1', '0', '0']
assert get_file('data\\text.txt', '') == 'é\0z' and get_file('init.py', '') == ''
assert raises(NameError, get_file, 'missing', '') == 'get file failed'
raises(UnicodeDecodeError, get_file, 'binary', '')
)"));
}

TEST_F(Modules, CFileMakesModulesOfCode) {
  EXPECT_TRUE(Runs(R"(
import sys
from C_file import new_module
def code(source): return compile(source, 'made.py', 'exec')

made = new_module('made', code('a = len("ab")'), None)
assert made is sys.modules['made'] and made.__file__ == 'made.py' and not hasattr(made, '__path__')
assert new_module('made', code('b = a + 1'), ['here']) is made and (made.b, made.__path__) == (3, ['here'])

closure = (lambda cell: lambda: cell)(0).__code__
for wrong in 'a = 1', None, closure: raises(TypeError, new_module, 'made', wrong)
assert 'made' in sys.modules
raises(ZeroDivisionError, new_module, 'made', code('1 / 0'))
assert 'made' not in sys.modules
gone = code('import sys; del sys.modules["gone"]')
assert raises(ImportError, new_module, 'gone', gone) == 'Loaded module gone not found in sys.modules'
)"));
}

TEST_F(Modules, TheBufferCipherIsPlainAesInAFrame) {
  // printf 'seventeen bytes!!' | dd bs=32 conv=sync | openssl enc -aes-128-ecb -nopad -K <the default key in hex>
  EXPECT_TRUE(Runs(R"(
from C_file import *
frame = bytes.fromhex('11000000' 'b938f9e7c737f6dc08cf6c9936139ccadb0b40b59878b8c9d667bdc25a585776')
assert encrypt_buffer('seventeen bytes!!') == frame and decrypt_buffer(frame) == 'seventeen bytes!!'
for text, size in ('', 4), ('\0', 20), ('x' * 16, 20), ('é' * 1000, 2004):
    assert len(encrypt_buffer(text)) == size and decrypt_buffer(encrypt_buffer(text.encode())) == text
for bad in b'', frame[:16], frame[:19], frame[:21], frame[:20], b'\xff' * 4:
    assert raises(NameError, decrypt_buffer, bad) == 'buffer length is error'
)"));
}

TEST_F(Modules, Game3dHashesAndConvertsXml) {
  EXPECT_TRUE(Runs(R"(
from game3d import *
import xml.etree.ElementTree as tree
assert string_id('test') == string_id(b'test') == 0xba6bd213 - 2**32 and string_id('\0' * 4) == 0x2362f9de

binary = xml_to_tagbin('<a n="1" s="é &amp;"><b>text</b></a>')
root = tree.fromstring(tagbin_to_xml(binary))
assert binary[:4] == b'\xc1\x59\x41\x0d' and root.attrib == {'n': '1', 's': 'é &'} and root[0].text.strip() == 'text'
assert raises(RuntimeError, xml_to_tagbin, '<a>') == 'Not valid xml file!'
assert raises(RuntimeError, xml_to_tagbin, '<!-- no element -->') == 'Convert failed!'
for bad in '<a/>', binary[:-1]: assert raises(RuntimeError, tagbin_to_xml, bad) == 'ReadFromBuffer failed!'
)"));
}

TEST_F(Modules, HpkUtilsGiveWholeBytesAndCheckSizes) {
  EXPECT_TRUE(Runs(R"(
import zlib
from hvhpkutils import *
text, key = 'é' * 300, '0123456789abcdef'
assert with_name() is False
assert zlib.decompress(compress(text + 'ignored', 1, 600)) == text.encode()
packed = zlib.compress(b'cut\0here')
assert decompress(packed, 1, len(packed), 8) == 'cut'
for compressor, decompressor in (2, 2), (4, 3):
    packed = compress(text, compressor, 600)
    assert decompress(packed, decompressor, len(packed), 600) == text
for cipher in 1, 2, 3:
    hidden = encrypt(text, key + ' and more', cipher, 600)
    assert len(hidden) == 600 and hidden != text.encode() and decrypt(hidden, key, cipher, 600) == text
assert text == 'é' * 300

assert [compress('x', 1, 1), compress(text, 99, 600), decompress('junk', 1, 4, 9), encrypt('x', key, 256, 1)] == [None] * 4
raises(ValueError, compress, 'abc', 1, 4)
raises(ValueError, decompress, 'abc', 1, 4, 9)
for function in encrypt, decrypt:
    raises(ValueError, function, 'abc', key, 2, -1)
    raises(ValueError, function, 'abc', key[:15], 2, 3)
)"));
}

TEST_F(Modules, OutputIsLoggedInWholeLines) {
  EXPECT_TRUE(Runs(R"(
import sys, C_debug
print('one ', end='', flush=True)
print('line 100%s\n\nnext', end='', file=sys.stderr)
C_debug.message('between')
C_debug.message('too quiet', -1)
C_debug.message('any level', 50)
print()
# The level goes by position, as in the interpreter's own functions that name none.
assert raises(TypeError, lambda: C_debug.message('x', level=40)) == 'message() takes no keyword arguments'
assert raises(TypeError, C_debug.message, 'x', 40, 1) == 'message() takes at most 2 arguments (3 given)'
assert 'set_log_window()' in raises(TypeError, C_debug.set_log_window)

writer = type(sys.stdout)()
writer.write('left over')
writer.softspace = True
assert raises(TypeError, setattr, writer, 'softspace', 1.0) == 'an int is required!'
raises(TypeError, delattr, writer, 'softspace')
assert writer.softspace == 1 and repr(type(writer)) == "<class 'C_debug.logoutput'>"
import gc; del writer; gc.collect()
)"));
  EXPECT_THAT(Logged(), ElementsAre("one line 100%s", "", "between", "any level", "next", "left over"));
}

TEST_F(Modules, TheDebuggerTalksToItsClientInFrames) {
  // The debugger is the process's, and keeps the module that it loaded.
  testkit::InAFreshProcess([this] {
    const ScriptLock lock(host_);
    PySocketDebugger& debugger = PySocketDebugger::Instance();
    const testkit::Port port;
    EXPECT_TRUE(Runs("from C_debug import *; tell('lost'); assert (wait_command(), process_command()) == (None, 'e')"));
    EXPECT_EQ(debugger.Init(port.Number()), -6);
    EXPECT_FALSE(port.Connect());

    AddModule("jdb", "import sys\ndef start(): sys.settrace(lambda *_: None)");
    PyErr_Clear();
    ASSERT_EQ(debugger.Init(port.Number()), 0);
    const platform::Descriptor client = port.Connect();
    while (!debugger.TryAccept()) continue;
    platform::WriteAll(client.Get(), "\4\0step"sv);
    EXPECT_TRUE(Runs(R"(
import sys
assert sys.gettrace() and (wait_command(), process_command()) == ('step', None)
raises(ValueError, tell, bytes(65536))
tell('abc')
)"));
    debugger.Close();
    EXPECT_EQ(testkit::ReceiveAll(client), "\3\0abc"sv);
    EXPECT_TRUE(Runs("assert sys.gettrace() is None"));
  });
}

class Profiler : public ScriptTest {
 protected:
  std::vector<std::string> Request(const std::string& flag) {
    const ScriptLock lock(host_);
    EXPECT_TRUE(Runs("import C_debug; C_debug.set_profile_active(" + flag + ")"));
    PySocketDebugger::Instance().Process();
    EXPECT_FALSE(PyErr_Occurred());
    return Logged();
  }
};

// The profiler is made at the first request in the process, so each of these starts in a process of its own.

TEST_F(Profiler, IsMadeOnceAndFollowsTheRequests) {
  testkit::InAFreshProcess([this] {
    AddModule("_hotshot", R"(
class profiler:
    def __init__(self, file): print(file)
    def start(self): print('started')
    def stop(self): print('stopped')
)");
    EXPECT_THAT(Request("1"), ElementsAre("profiler.dat", "profile start", "started"));
    EXPECT_THAT(Request("1"), ElementsAre("profile start"));
    EXPECT_THAT(Request("0"), ElementsAre("profile stop", "stopped"));
  });
}

TEST_F(Profiler, IsSkippedWhenItCannotBeMade) {
  testkit::InAFreshProcess([this] {
    EXPECT_THAT(Request("1"), ElementsAre("profile start"));
    EXPECT_THAT(Request("0"), ElementsAre("profile stop"));
    EXPECT_EQ(host_.ErrorCount(), 1);
  });
}

TEST_F(Modules, DownloadCallbacksMayBeReplacedWhileEventsAreUnderWay) {
  // Its end freezes the scripts for the rest of the process, which has to be a process of its own.
  testkit::InAFreshProcess([this] {
    // A request that makes no sense fails at once, without a network.
    EXPECT_TRUE(Runs(R"(
import queue, veyra
events = queue.Queue()
def listener():
    def finished(destination, outcome):
        veyra.setDownloadCallback(None, listener())
        events.put(destination)
        raise KeyError
    return finished

veyra.setDownloadCallback(None, listener())
raises(TypeError, veyra.setDownloadCallback, 1, 2)
for number in range(200):
    veyra.extendFunc(f'nonsense {number}')
    if number: veyra.setDownloadCallback(None, listener())
    else: assert events.get() == '0'
assert [events.get() for _ in range(199)] == [str(number) for number in range(1, 200)]

# One more event, which shows that the last script callback has returned.
last = queue.SimpleQueue()
veyra.setDownloadCallback(None, last.put)
veyra.extendFunc('nonsense last')
assert last.get() == 'last'
)"));
    // Nobody else would hear of the KeyErrors.
    const std::vector<std::string> logged = Logged();
    EXPECT_EQ(std::ranges::count(logged, "veyra: the finished callback raised an exception:"), 200);
    EXPECT_EQ(std::ranges::count(logged, "KeyError"), 200);
    host_.FreezeScripts();
  });
}

}  // namespace
}  // namespace halvo::python
