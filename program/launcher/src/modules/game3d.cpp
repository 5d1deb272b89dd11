#include "bytes/checked.h"
#include "game/bound_interfaces.h"
#include "modules/modules.h"
#include "namehash/namehash.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "settings.h"
#include "tagbin/decoder.h"
#include "tagbin/encoder.h"
#include "utils/directories.h"

namespace halvo::python {
namespace {

/// The property by which a game client marks its window, with the value 1.
constexpr char kClientMark[] = "Halvo";

/// In the form that Python's own `open` takes.
PyObject* ScriptPath(const std::string& path) { return PyUnicode_DecodeFSDefault(platform::HostPath(path).c_str()); }

const char* RootDirectory() { return (game::bound.game ? game::bound.game : game::Game::Instance())->GetWorkDir(); }

PyObject* GetGameId(PyObject*, PyObject*) { return PyUnicode_FromString(settings::kGameId); }

PyObject* GetRootDir(PyObject*, PyObject*) { return ScriptPath(RootDirectory()); }

PyObject* GetDocDir(PyObject*, PyObject*) { return ScriptPath(utils::DocumentsDirectory(RootDirectory())); }

PyObject* CountClients(PyObject*, PyObject*) {
  const auto count_if_marked = [](HWND window, LPARAM counter) -> BOOL {
    if (!IsWindow(window)) return TRUE;  // It has just gone, which is no reason to miss the others.
    if (GetPropA(window, kClientMark) == reinterpret_cast<HANDLE>(1)) ++*reinterpret_cast<long*>(counter);
    return TRUE;
  };
  long count = 0;
  EnumWindows(count_if_marked, reinterpret_cast<LPARAM>(&count));
  return PyLong_FromLong(count);
}

PyObject* StringId(PyObject*, PyObject* arguments) {
  const char* data;
  Py_ssize_t size;
  if (!PyArg_ParseTuple(arguments, "s#", &data, &size)) return nullptr;
  const auto length = bytes::Narrow<std::uint32_t>(size);
  if (!length) return Raise(PyExc_OverflowError, "the text is too long for an identifier");
  return PyLong_FromLong(NameHashMurmur3(data, *length));
}

PyObject* TagbinToXml(PyObject*, PyObject* arguments) {
  const char* data;
  Py_ssize_t size;
  if (!PyArg_ParseTuple(arguments, "s#", &data, &size)) return nullptr;
  tagbin::TagbinDecoder decoder;
  if (!decoder.ReadFromBuffer(data, size)) return Raise(PyExc_RuntimeError, "ReadFromBuffer failed!");
  const tagbin::TagbinNode* const root = decoder.GetNodeByIndex(0);
  if (!root) return Raise(PyExc_RuntimeError, "GetNodeByIndex failed!");

  std::string xml;
  decoder.dfs(root, xml, 0);
  return PyUnicode_FromString(xml.c_str());
}

PyObject* XmlToTagbin(PyObject*, PyObject* arguments) {
  const char* xml;
  if (!PyArg_ParseTuple(arguments, "s", &xml)) return nullptr;
  tinyxml2::XMLDocument document(/*processEntities=*/true, tinyxml2::PRESERVE_WHITESPACE);
  if (document.Parse(xml) != tinyxml2::XML_SUCCESS) return Raise(PyExc_RuntimeError, "Not valid xml file!");

  std::vector<char> binary;
  if (tagbin::TagbinEncoder().Convert(&document, binary) <= 0) return Raise(PyExc_RuntimeError, "Convert failed!");
  return PyBytes_FromStringAndSize(binary.data(), std::ssize(binary));
}

constexpr char kBlankDoc[] = "\n    ";

constexpr char kRootDirDoc[] = R"(get_root_dir()
The root directory in which the engine runs: the program's working directory.)";

constexpr char kDocDirDoc[] = R"(get_doc_dir()
The documents directory: the folder "Documents" of the root directory.)";

constexpr char kCountDoc[] = R"(get_curr_game_proce_count()
The number of game clients that are running now, told by their windows.

Returns:
    int: the count)";

PyMethodDef functions[] = {
    {"get_game_id", GetGameId, METH_NOARGS, kBlankDoc},
    {"get_root_dir", GetRootDir, METH_NOARGS, kRootDirDoc},
    {"get_doc_dir", GetDocDir, METH_NOARGS, kDocDirDoc},
    {"get_curr_game_proce_count", CountClients, METH_NOARGS, kCountDoc},
    {"string_id", StringId, METH_VARARGS, kBlankDoc},
    {"tagbin_to_xml", TagbinToXml, METH_VARARGS, kBlankDoc},
    {"xml_to_tagbin", XmlToTagbin, METH_VARARGS, kBlankDoc},
    {},
};

}  // namespace

void InitGame3dModule() { AddBuiltInModule("game3d", functions, "\n\t**这里都是一些奇怪接口大杂烩**\n"); }

}  // namespace halvo::python
