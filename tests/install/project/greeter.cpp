// A plug-in that offers a greeting.

#include "launcher/plugin.h"

namespace {

class Greeter final : public halvo::ModuleBase {
  bool Start(halvo::IInterfaceMgr* registry) override {
    // Static storage keeps the array's address valid after Start returns; the install test reads
    // the text later, through Query.
    static char greeting[] = "hello from outside";
    registry->Register("greeting", greeting);
    return true;
  }
};

}  // namespace

HALVO_PLUGIN_ENTRY halvo::IModule* GetIntf() {
  static Greeter greeter;
  return &greeter;
}
