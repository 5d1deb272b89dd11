#include "python/host_module.h"

#include "game/bound_interfaces.h"
#include "hvlogbase/log.h"
#include "launcher/services.h"
#include "python/python.h"
#include "utils/log_channels.h"

namespace halvo::python {
namespace {

class Module final : public ModuleBase {
 public:
  bool Init(IInterfaceMgr* registry) override {
    ModuleBase::Init(registry);
    channels::python = log::RegisterChannel("PYTHON");
    channels::script = log::RegisterChannel("SCRIPT");
    registry->Register(services::kPython, static_cast<IPython*>(Python::Instance()));
    return true;
  }

  bool Start(IInterfaceMgr* registry) override {
    game::BindInterfaces(registry);
    game::BindClient(registry);
    return true;
  }

  void Stop() override { Python::Instance()->Cleanup(); }
  void Finalize() override { Python::Instance()->Finalize(); }
};

}  // namespace

IModule* GetIntf() {
  static Module module;
  return &module;
}

}  // namespace halvo::python
