// The manager of plug-in libraries. It has no lock: use it during start-up, or with the interpreter lock held.
#pragma once

#include "basekit/module.h"
#include "launcher/plugin.h"

namespace halvo::game {

/// One library. It belongs to the manager.
class ILibraryLoader {
 public:
  virtual ~ILibraryLoader() = default;

  /// The address of "GetIntf" or "init_plugin"; null when the library lacks it, and for any other name.
  virtual void* GetProc(const char* name) = 0;
  /// Marks the library as not loaded.
  virtual void Reset() = 0;
};

/// Knows a library by its name, whatever the letter case. A library's code stays in the process for good.
class ILibraryMgr {
 public:
  virtual ~ILibraryMgr() = default;

  /// Loads the library unless it is known. With `init`, also calls its module's `Init`, every time; when that fails, or
  /// there is no module, the library is forgotten. Null on any failure.
  virtual ILibraryLoader* Load(const char* name, bool init) = 0;
  /// Does nothing.
  virtual void Reserved() = 0;
  /// Forgets the library and destroys its loader. The flag has no effect.
  virtual void Unload(const char* name, bool flag) = 0;
  /// Enters a built-in library or, when both entry points are null, loads one from disk; null when that fails. A name
  /// that is known keeps its loader and its entry points.
  virtual ILibraryLoader* AddLibrary(const char* name, GetIntfFunction get_intf, InitPluginFunction init_plugin) = 0;
};

}  // namespace halvo::game
