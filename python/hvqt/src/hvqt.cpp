#include "hvqt/hvqt.h"

#include "pyqt5/pyqt5.h"

namespace halvo::hvqt {
namespace {

class HvQtModule final : public IModule {
 public:
  bool Init(IInterfaceMgr*) override { return true; }
  bool Start(IInterfaceMgr*) override { return true; }
  void Stop() override {}
  void Finalize() override {}
};

int DoNothing(std::int32_t) { return 0; }

}  // namespace

IModule* GetIntf() {
  static HvQtModule module;
  return &module;
}

plugin_api* init_plugin(ApiGetter get_api) {
  static plugin_api callbacks = {.tick = DoNothing, .cleanup = DoNothing};
  initPyQt5(get_api);
  return &callbacks;
}

}  // namespace halvo::hvqt

HALVO_PLUGIN_ENTRY halvo::IModule* GetIntf() { return halvo::hvqt::GetIntf(); }

HALVO_PLUGIN_ENTRY halvo::plugin_api* init_plugin(halvo::ApiGetter get_api) {
  return halvo::hvqt::init_plugin(get_api);
}
