/*
 * Embeds one interpreter for the whole test process. The first fixture starts it, each fixture
 * then renews `DIR` and the helpers in `__main__`, and `Runs` executes statements there and turns
 * an exception into a failed assertion with its traceback. A global environment ends the
 * interpreter after the last test.
 */
#include "python_test.h"

#include "binding/handles.h"
#include "pythonkit/interpreter.h"

namespace halvo::hvio3 {
namespace {

using binding::Ref;

// `raised` throws its AssertionError outside the `try`, so a test that expects that kind, or
// Exception, does not take the helper's own failure for the expected one. Other kinds pass through
// with their traceback.
constexpr char kPrelude[] = R"(
import os, sys

def raised(kind, function, *arguments):
    try:
        function(*arguments)
    except kind as error:
        return error
    raise AssertionError(f'no {kind.__name__} from {function.__name__}{arguments!r:.200}')

def raises(kind, function, *arguments):
    return str(raised(kind, function, *arguments))

def disposed(function, *arguments):
    """What a method says of an object that is not of its class."""
    error = raised(RuntimeError, function, *arguments)
    assert type(error).__name__ == 'ObjectDisposedError', repr(error)
    return str(error)

def write(relative, contents):
    path = os.path.join(DIR, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb' if isinstance(contents, bytes) else 'w') as file:
        file.write(contents)
    return path

# The devices that a test sets up belong to the process: each test starts without those of the tests before it.
if 'hvio3' in sys.modules:
    sys.modules['hvio3'].reset_filesystem()
)";

// Gives "?" when the object has no text or the text has no UTF-8 form, as with a lone surrogate.
std::string TextOf(PyObject* object) {
  const Ref text(PyObject_Str(object));
  const char* const utf8 = text ? PyUnicode_AsUTF8(text.Get()) : nullptr;
  return utf8 ? utf8 : "?";
}

/// The pending exception with its traceback, which it clears.
std::string DescribeException() {
  PyObject *type, *value, *traceback;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  // `PyErr_Fetch` hands over ownership of all three; these release them on return. The traceback
  // may be null, hence the None passed below.
  const Ref owned[] = {Ref(type), Ref(value), Ref(traceback)};
  const Ref module(PyImport_ImportModule("traceback"));
  const Ref lines(module ? PyObject_CallMethod(module.Get(), "format_exception", "OOO", type, value,
                                               traceback ? traceback : Py_None)
                         : nullptr);
  const Ref separator(PyUnicode_FromString(""));
  const Ref text(lines && separator ? PyUnicode_Join(separator.Get(), lines.Get()) : nullptr);
  PyErr_Clear();
  return text ? TextOf(text.Get()) : TextOf(value);
}

/// Ends the interpreter with the tests, so that what it holds is not taken for leaks.
class Finalizer : public testing::Environment {
  void TearDown() override {
    // False when no test that needs Python was run, for instance under a filter.
    if (Py_IsInitialized()) {
      EXPECT_EQ(Py_FinalizeEx(), 0);
    }
  }
};

// googletest owns the environment and deletes it.
[[maybe_unused]] testing::Environment* const finalizer = testing::AddGlobalTestEnvironment(new Finalizer);

// Both calls give borrowed references, so nothing is released here. Names that one test leaves
// behind stay visible to the next.
PyObject* MainGlobals() { return PyModule_GetDict(PyImport_AddModule("__main__")); }

}  // namespace

PythonTest::PythonTest() {
  if (!Py_IsInitialized()) pythonkit::StartInterpreter();
  const Ref directory(PyUnicode_FromString(dir_.Path().c_str()));
  PyDict_SetItemString(MainGlobals(), "DIR", directory.Get());
  const Ref prelude(PyRun_String(kPrelude, Py_file_input, MainGlobals(), MainGlobals()));
  EXPECT_TRUE(prelude) << DescribeException();
}

testing::AssertionResult PythonTest::Runs(const std::string& statements) {
  // An exception still pending from before must not be taken for one of these statements.
  PyErr_Clear();
  const Ref result(PyRun_String(statements.c_str(), Py_file_input, MainGlobals(), MainGlobals()));
  if (result) return testing::AssertionSuccess();
  return testing::AssertionFailure() << DescribeException();
}

}  // namespace halvo::hvio3
