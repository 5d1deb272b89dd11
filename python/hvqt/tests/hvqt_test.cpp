#include "hvqt/hvqt.h"

#include <gtest/gtest.h>

#include "platform/libraries.h"
#include "pyqt5/pyqt5.h"

namespace halvo::hvqt {
namespace {

TEST(HvQt, ItsPlainExportsGiveTheModuleAndHandTheGetterToTheBindings) {
  const HMODULE library = LoadLibraryA("hvqt.dll");
  const auto get_intf = reinterpret_cast<GetIntfFunction>(GetProcAddress(library, "GetIntf"));
  const auto init = reinterpret_cast<InitPluginFunction>(GetProcAddress(library, "init_plugin"));
  ASSERT_TRUE(get_intf && init);
  EXPECT_EQ(get_intf(), GetIntf());
  EXPECT_TRUE(get_intf()->Init(nullptr) && get_intf()->Start(nullptr));

  char name[] = "an API";
  EXPECT_EQ(getPyQt5HostApi(name), nullptr);
  const plugin_api* const callbacks = init([](const char* asked) -> void* { return const_cast<char*>(asked); });
  EXPECT_EQ(getPyQt5HostApi(name), name);
  EXPECT_EQ(callbacks->tick(0) + callbacks->cleanup(0), 0);
}

}  // namespace
}  // namespace halvo::hvqt
