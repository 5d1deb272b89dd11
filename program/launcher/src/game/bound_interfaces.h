// The registry's entries that the script host uses, looked up once during start-up. What is absent stays null.
#pragma once

#include "basekit/interface_mgr.h"
#include "launcher/file_system.h"
#include "launcher/game.h"
#include "launcher/python.h"
#include "launcher/res_file_system.h"

namespace halvo::game {

struct BoundInterfaces {
  Game* game;
  python::IPython* python;
  IFileSystem* script_file_system;
  IResFileSystem* res_file_system;
  IFileSystem* file_system;
};

inline BoundInterfaces bound = {};
void BindInterfaces(IInterfaceMgr* registry);

struct ClientBinding {
  IInterfaceMgr* registry;
  void* client;  ///< The entry "client", which the launcher itself does not register.
  Game* game;
};

inline ClientBinding client_binding = {};
void BindClient(IInterfaceMgr* registry);

}  // namespace halvo::game
