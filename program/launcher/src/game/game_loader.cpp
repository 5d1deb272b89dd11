/*
 * Asks for the utilities library with initialisation, which fails when its entry has no `GetIntf`
 * to call.
 */
#include "game/game_loader.h"

#include "game/library_mgr.h"
#include "hvio/log_channel.h"
#include "hvlogbase/log.h"

namespace halvo::game {

bool GameLoader::LoadUtilities() {
  if (LibraryMgr::Instance()->Load(kUtilitiesLibrary, /*init=*/true)) return true;
  log::CLogError(io::LogChannel, "Failed to load utils.dll!");
  return false;
}

}  // namespace halvo::game
