#pragma once

#include <string>

#include "hvio3/data.h"

namespace halvo::hvio3 {

/// Rewrites the root of a file-system entry, after the standard variables were replaced.
class HVIO3_API IEnvVariables {
 public:
  virtual void Expand(std::string& root) = 0;

 protected:
  ~IEnvVariables() = default;
};

/// Sets up file devices from a list of entries such as
///
///     {"type": "res", "loader": "discrete", "opener": "os", "root": "%WORK_DIR%/res", "depth": 0}
///     {"type": "executable", "os": "win64", "root": "%APP_DIR%bin"}
///
/// The first adds a loader to the device "res", as `SetupFileDevice` does; all but "type" may be left out. The second
/// adds its root to PATH, unless PATH holds that text already or "os" names another system. In a root, the first
/// "%WORK_DIR%", "%DOC_DIR%" and "%APP_DIR%" are replaced. `variables` may be null.
///
/// Bad entries are skipped silently. Other threads see all the devices of one call appear together.
HVIO3_API void SetupFileSystem(const ListData& entries, IEnvVariables* variables);

}  // namespace halvo::hvio3
