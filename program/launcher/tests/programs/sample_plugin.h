#pragma once

#include <string>
#include <vector>

/// What a test registers as "journal" for sample_plugin to find.
struct Journal {
  std::vector<std::string> events;
  bool refuse = false;
};
