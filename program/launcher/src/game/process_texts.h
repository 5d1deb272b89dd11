#pragma once

#include <string>

namespace halvo::game {

/// What `Game` reports about the process. The client fills it once, during start-up.
struct ProcessTexts {
  std::string work_dir;
  std::string app_dir;
  std::string app_name;
};

inline ProcessTexts process_texts;

}  // namespace halvo::game
