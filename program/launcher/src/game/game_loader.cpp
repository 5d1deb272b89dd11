#include "game/game_loader.h"

#include "game/library_mgr.h"
#include "hvio/log_channel.h"
#include "hvlogbase/log.h"
#include "python/host_module.h"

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

bool GameLoader::LoadUtilities() {
  if (LibraryMgr::Instance()->Load(kUtilitiesLibrary, /*init=*/true)) return true;
  log::CLogError(io::LogChannel, "Failed to load utils.dll!");
  return false;
}

}  // namespace halvo::game
