// What a plug-in library exports. It may have either entry point, or both:
//
//   HALVO_PLUGIN_ENTRY halvo::IModule* GetIntf();                                 for game::ILibraryMgr::Load
//   HALVO_PLUGIN_ENTRY halvo::plugin_api* init_plugin(halvo::ApiGetter get_api);  for python::IPython::LoadPlugin
#pragma once

#include <cstdint>

#include "basekit/module.h"

#define HALVO_PLUGIN_ENTRY extern "C" __attribute__((visibility("default")))

namespace halvo {

/// A Python plug-in's callbacks. The host copies the record, calls them with 0 and the interpreter lock held, and
/// ignores their results.
struct plugin_api {
  int (*tick)(std::int32_t);
  int (*cleanup)(std::int32_t);

  bool operator==(const plugin_api&) const = default;
};

/// Gives a `_PythonApi` for "PythonApi2.0" and "PythonApi2.1", and null for any other name.
using ApiGetter = void* (*)(const char* name);

using GetIntfFunction = IModule* (*)();
/// Null refuses to be loaded.
using InitPluginFunction = plugin_api* (*)(ApiGetter get_api);

struct python_api_2_0 {};
struct python_api_2_1 : python_api_2_0 {};
struct python_api : python_api_2_1 {};

/// A Python plug-in's way to the launcher's services.
class _PythonApi : public python_api {
 public:
  /// Null until the script host has been started.
  virtual IInterfaceMgr* GetInterfaceMgr() = 0;

 protected:
  ~_PythonApi() = default;
};

}  // namespace halvo
