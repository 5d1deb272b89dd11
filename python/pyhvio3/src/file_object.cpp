/*
 * Opens a file as the Python object is constructed: the mode picks a row of a small table, and the
 * row gives both the function that opens and the message for a failure.
 */
#include "file_object.h"

#include <string_view>

#include "hvio3/file_system.h"

namespace halvo::hvio3 {
namespace {

struct Mode {
  std::string_view name;
  IFile* (*open)(std::string_view path);
  // Goes to PyErr_Format with the file name as its one argument, so it needs exactly one %s.
  const char* failure;
};

constexpr Mode kModes[] = {
    {"rb", OpenRead, "Failed to open file: %s"},
    {"wb", OpenNew, "Failed to create file: %s"},
};

}  // namespace

binding::Type* PyHvFileIO::Class() {
  static constinit binding::LazyType type([] { return MakeType("HvFileIO"); });
  return type.Get();
}

int PyHvFileIO::__init__(PyObject* self, PyObject* arguments, PyObject* keywords) {
  static const char* const kNames[] = {"filename", "mode", "buffering", nullptr};
  const char* filename = nullptr;
  const char* mode_name = "rb";
  // Parsed so that callers may pass it, then left unread.
  int buffering = 0;
  if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "s|si", const_cast<char**>(kNames), &filename, &mode_name,
                                   &buffering)) {
    return -1;
  }

  UniqueFile& file = static_cast<PyHvFileIO*>(self)->file_;
  for (const Mode& mode : kModes) {
    if (mode.name != mode_name) continue;
    // A second __init__ on the same object opens the new file before the old one is let go.
    file.reset(mode.open(filename));
    if (file) break;
    PyErr_Format(PyExc_OSError, mode.failure, filename);
    return -1;
  }
  return 0;
}

}  // namespace halvo::hvio3
