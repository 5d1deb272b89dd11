/*
 * Fills the two global tables from the registry. The casts from `void*` are unchecked, so each
 * service must have been registered as exactly the type named here; a missing one casts to null.
 */
#include "game/bound_interfaces.h"

#include "launcher/services.h"

namespace halvo::game {

void BindInterfaces(IInterfaceMgr* registry) {
  bound = {
      .game = Game::Instance(),
      .python = static_cast<python::IPython*>(registry->Query(services::kPython)),
      .script_file_system = static_cast<IFileSystem*>(registry->Query(services::kScriptFileSystem)),
      .res_file_system = static_cast<IResFileSystem*>(registry->Query(services::kResFileSystem)),
      .file_system = static_cast<IFileSystem*>(registry->Query(services::kFileSystem)),
  };
}

void BindClient(IInterfaceMgr* registry) { client_binding = {registry, registry->Query("client"), Game::Instance()}; }

}  // namespace halvo::game
