#pragma once

#include <cstddef>

#include "basekit/export.h"

namespace halvo {

/// The base of objects that their holder has to release by hand. They are counted, so that a forgotten one shows.
class BASEKIT_API WatcherObject {
 public:
  WatcherObject();
  WatcherObject(const WatcherObject&) = delete;
  WatcherObject& operator=(const WatcherObject&) = delete;
  virtual ~WatcherObject();

  /// How many exist in the process. Thread-safe.
  static std::size_t LiveCount();
};

}  // namespace halvo
