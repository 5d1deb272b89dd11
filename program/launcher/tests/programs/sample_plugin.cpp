// A plug-in with both entry points, built against the public headers alone. It notes what happens to it.
#include "sample_plugin.h"

#include "launcher/plugin.h"

namespace {

Journal* journal = nullptr;

bool Note(halvo::IInterfaceMgr* registry, const char* event) {
  journal = static_cast<Journal*>(registry->Query("journal"));
  journal->events.push_back(event);
  return !journal->refuse;
}

class Module final : public halvo::IModule {
  bool Init(halvo::IInterfaceMgr* registry) override { return Note(registry, "Init"); }
  bool Start(halvo::IInterfaceMgr* registry) override { return Note(registry, "Start"); }
  void Stop() override {}
  void Finalize() override {}
};

}  // namespace

HALVO_PLUGIN_ENTRY halvo::IModule* GetIntf() {
  static Module module;
  return &module;
}

HALVO_PLUGIN_ENTRY halvo::plugin_api* init_plugin(halvo::ApiGetter get_api) {
  static halvo::plugin_api callbacks = {
      .tick = [](int) { return journal->events.push_back("tick"), 0; },
      .cleanup = [](int) { return journal->events.push_back("cleanup"), 0; },
  };
  auto* const api = static_cast<halvo::_PythonApi*>(get_api("PythonApi2.1"));
  return Note(api->GetInterfaceMgr(), "init_plugin") ? &callbacks : nullptr;
}
