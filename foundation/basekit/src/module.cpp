#include "basekit/module.h"

namespace halvo {

bool ModuleBase::Init(IInterfaceMgr* registry) {
  InterfaceBox::Instance().registry_ = registry;
  return true;
}

bool ModuleBase::Start(IInterfaceMgr*) { return true; }

void ModuleBase::Stop() {}

void ModuleBase::Finalize() {}

InterfaceBox& InterfaceBox::Instance() {
  static constinit InterfaceBox box;
  return box;
}

}  // namespace halvo
