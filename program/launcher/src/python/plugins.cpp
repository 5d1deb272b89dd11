#include "python/plugins.h"

#include <algorithm>
#include <map>

#include "game/bound_interfaces.h"
#include "game/library_mgr.h"
#include "namehash/namehash.h"

namespace halvo::python {
namespace {

class PythonApi final : public _PythonApi {
 public:
  IInterfaceMgr* GetInterfaceMgr() override { return game::client_binding.registry; }
};

}  // namespace

void* GetPythonApi(const char* name) {
  static PythonApi api;
  static const std::map<std::int32_t, _PythonApi*> versions = {{NameHashMurmur3("PythonApi2.0"), &api},
                                                               {NameHashMurmur3("PythonApi2.1"), &api}};
  const auto found = versions.find(NameHashMurmur3(name));
  return found == versions.end() ? nullptr : found->second;
}

bool Plugins::Load(const char* name) {
  if (names_.contains(name)) return true;
  game::ILibraryMgr* const libraries = game::LibraryMgr::Instance();
  game::ILibraryLoader* const library = libraries->Load(name, /*init=*/false);
  if (!library) return false;

  const auto init_plugin = reinterpret_cast<InitPluginFunction>(library->GetProc(game::kInitPlugin));
  const plugin_api* const record = init_plugin ? init_plugin(GetPythonApi) : nullptr;
  if (!record) {
    libraries->Unload(name, true);
    return false;
  }
  if (std::ranges::find(records_, *record) == records_.end()) records_.push_back(*record);
  names_.insert(name);
  return true;
}

void Plugins::CallEach(decltype(plugin_api::tick) plugin_api::*callback) const {
  // By index, since a callback may load another plug-in.
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (const auto function = records_[i].*callback) function(0);
  }
}

}  // namespace halvo::python
