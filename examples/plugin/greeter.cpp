// A plug-in that a game's scripts load. Importing it as the Python module greeter puts its code into the process;
// greeter.attach() then hands the same file to the launcher, which calls init_plugin and the module's Init.

#include <Python.h>

#include "launcher/library_mgr.h"
#include "launcher/python.h"
#include "launcher/services.h"

namespace {

using halvo::InterfaceBox;
using halvo::services::kLibraryMgr;
using halvo::services::kPython;

halvo::IInterfaceMgr* services = nullptr;  // What the interpreter API gave init_plugin.

/// The library manager calls Init when it loads the plug-in with initialisation. Nothing calls Start, Stop or
/// Finalize of a plug-in that is loaded after start-up.
class Greeter final : public halvo::IModule {
 public:
  bool Init(halvo::IInterfaceMgr* registry) override {
    static char greeting[] = "hello from the plug-in";
    return registry->Register("greeting", greeting);
  }
  bool Start(halvo::IInterfaceMgr*) override { return true; }
  void Stop() override {}
  void Finalize() override {}
};

int Tick(std::int32_t) { return 0; }
int Cleanup(std::int32_t) { return 0; }

/// greeter.attach(): True when the launcher took this file both as a Python plug-in and as a library with a module.
PyObject* Attach(PyObject* module, PyObject*) {
  PyObject* const file = PyModule_GetFilenameObject(module);
  const char* const path = file ? PyUnicode_AsUTF8(file) : nullptr;
  auto* const python = InterfaceBox::Instance().Get<halvo::python::IPython>(kPython);
  auto* const libraries = InterfaceBox::Instance().Get<halvo::game::ILibraryMgr>(kLibraryMgr);
  const bool attached = path && python && libraries && python->LoadPlugin(path) && libraries->Load(path, true);
  Py_XDECREF(file);
  return PyErr_Occurred() ? nullptr : PyBool_FromLong(attached);
}

/// greeter.greeting(): what Init registered, found through the registry that init_plugin was given; None before.
PyObject* Greeting(PyObject*, PyObject*) {
  const char* const greeting = services ? static_cast<const char*>(services->Query("greeting")) : nullptr;
  if (!greeting) Py_RETURN_NONE;
  return PyUnicode_FromString(greeting);
}

PyMethodDef functions[] = {
    {"attach", Attach, METH_NOARGS, "Loads this file into the launcher as a plug-in."},
    {"greeting", Greeting, METH_NOARGS, "The text that the plug-in registered."},
    {},
};

PyModuleDef definition = {.m_base = PyModuleDef_HEAD_INIT,
                          .m_name = "greeter",
                          .m_doc = "A plug-in of the launcher.",
                          .m_size = -1,
                          .m_methods = functions,
                          .m_slots = nullptr,
                          .m_traverse = nullptr,
                          .m_clear = nullptr,
                          .m_free = nullptr};

}  // namespace

HALVO_PLUGIN_ENTRY halvo::IModule* GetIntf() {
  static Greeter greeter;
  return &greeter;
}

HALVO_PLUGIN_ENTRY halvo::plugin_api* init_plugin(halvo::ApiGetter get_api) {
  static halvo::plugin_api callbacks = {.tick = Tick, .cleanup = Cleanup};
  auto* const api = static_cast<halvo::_PythonApi*>(get_api("PythonApi2.1"));
  services = api ? api->GetInterfaceMgr() : nullptr;
  return services ? &callbacks : nullptr;  // Null refuses the load.
}

PyMODINIT_FUNC PyInit_greeter() { return PyModule_Create(&definition); }
