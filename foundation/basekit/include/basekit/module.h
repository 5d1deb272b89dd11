// Plug-in modules. A library offers one by exporting `extern "C" halvo::IModule* GetIntf()`.
#pragma once

#include "basekit/export.h"
#include "basekit/interface_mgr.h"

namespace halvo {

/// A module belongs to its library and lives as long as the process.
class IModule {
 public:
  virtual ~IModule() = default;

  /// The time to register what the module offers. False makes the host forget the library.
  virtual bool Init(IInterfaceMgr* registry) = 0;
  /// The time to query what others offer.
  virtual bool Start(IInterfaceMgr* registry) = 0;
  virtual void Stop() = 0;
  virtual void Finalize() = 0;
};

/// A module that only puts the registry into the `InterfaceBox`. Override the steps that you need. Every step succeeds.
class BASEKIT_API ModuleBase : public IModule {
 public:
  bool Init(IInterfaceMgr* registry) override;
  bool Start(IInterfaceMgr* registry) override;
  void Stop() override;
  void Finalize() override;
};

/// The way to the program's services for code that was not handed the registry. One for the process; it borrows the
/// registry and has no lock, so modules are initialised before other threads ask.
class BASEKIT_API InterfaceBox {
 public:
  static InterfaceBox& Instance();

  /// Null for an unknown name, and for any name before a `ModuleBase` has been initialised.
  template <class Interface>
  Interface* Get(const char* name) const {
    return registry_ ? static_cast<Interface*>(registry_->Query(name)) : nullptr;
  }

 private:
  friend ModuleBase;

  IInterfaceMgr* registry_ = nullptr;
};

}  // namespace halvo
