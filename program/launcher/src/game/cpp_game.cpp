/*
 * Binds the interfaces before `LoadScript`, whose override may read `bound`.
 */
#include "game/cpp_game.h"

#include "game/bound_interfaces.h"
#include "game/interface_mgr.h"

namespace halvo::game {

bool CppGame::Init() {
  BindInterfaces(InterfaceMgr::Instance());
  return LoadScript();
}

}  // namespace halvo::game
