/*
 * Keeps untyped pointers under a hash of their name, not the name itself. Registering a name again
 * replaces its pointer, an unknown name gives null, and nothing here owns the objects.
 */
#include "game/interface_mgr.h"

#include "namehash/namehash.h"

namespace halvo::game {

IInterfaceMgr* InterfaceMgr::Instance() {
  static InterfaceMgr registry;
  return &registry;
}

bool InterfaceMgr::Register(const char* name, void* object) {
  objects_[NameHashMurmur3(name)] = object;
  return true;
}

bool InterfaceMgr::Add(const char* name, void* object) { return Register(name, object); }

void* InterfaceMgr::Query(const char* name) {
  const auto found = objects_.find(NameHashMurmur3(name));
  return found == objects_.end() ? nullptr : found->second;
}

}  // namespace halvo::game
