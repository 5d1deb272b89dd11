#include "testkit/process_state.h"

namespace halvo::testkit {

const TempDir& FreshWorkDir() {
  static const TempDir folder;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder.Path())) {
    std::filesystem::remove_all(entry.path());
  }
  std::filesystem::current_path(folder.Path());
  return folder;
}

}  // namespace halvo::testkit
