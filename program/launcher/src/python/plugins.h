#pragma once

#include <set>
#include <string>
#include <vector>

#include "launcher/plugin.h"

namespace halvo::python {

/// The `ApiGetter` that plug-ins are given.
void* GetPythonApi(const char* name);

/// The Python plug-ins that have been loaded. None is ever unloaded.
class Plugins {
 public:
  /// A library that refuses, or is no Python plug-in, leaves no trace, so a later call tries it again.
  bool Load(const char* name);

  /// In the order of loading. Plug-ins that share their callbacks count as one.
  void CallEach(decltype(plugin_api::tick) plugin_api::*callback) const;

 private:
  std::set<std::string> names_;
  std::vector<plugin_api> records_;
};

}  // namespace halvo::python
