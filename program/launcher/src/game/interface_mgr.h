#pragma once

#include <cstdint>
#include <map>

#include "basekit/interface_mgr.h"

namespace halvo::game {

/// The launcher's registry. launcher/services.h lists what start-up puts into it.
class InterfaceMgr final : public IInterfaceMgr {
 public:
  static IInterfaceMgr* Instance();

  bool Register(const char* name, void* object) override;
  bool Add(const char* name, void* object) override;
  void* Query(const char* name) override;

 private:
  std::map<std::int32_t, void*> objects_;
};

}  // namespace halvo::game
