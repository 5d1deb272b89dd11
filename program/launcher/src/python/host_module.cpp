#include "python/host_module.h"

#include "game/bound_interfaces.h"
#include "game/game_loader.h"
#include "game/library_mgr.h"
#include "hvio/log_channel.h"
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

namespace halvo::game {

bool GameLoader::Start() {
  constexpr char kScriptHost[] = "python.dll";
  LibraryMgr* const libraries = LibraryMgr::Instance();
  libraries->AddLibrary(kScriptHost, python::GetIntf, nullptr);
  if (!libraries->Load(kScriptHost, /*init=*/true)) {
    log::LogError(io::LogChannel, "Failed to load %s!", kScriptHost);
    return false;
  }
  if (!libraries->Start(kScriptHost, /*init=*/false)) {
    log::LogError(io::LogChannel, "Failed to start %s!", kScriptHost);
    return false;
  }
  return true;
}

}  // namespace halvo::game
