// Loads each package named and prints its path, or "-"; then prints how many plug-ins there are for the host "probe".
#include <iostream>

#include "hvio3/package_manager.h"

int main(int count, char** arguments) {
  halvo::hvio3::PackageManager& packages = *halvo::hvio3::PackageManager::Instance();
  for (int i = 1; i < count; ++i) {
    std::cout << (packages.LoadPackage(arguments[i]) ? packages.GetPackagePath(arguments[i]) : "-") << '\n';
  }
  packages.FindPlugins("probe");
  std::cout << packages.GetPluginList().size() << '\n';
}
