#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "hvlogbase/target.h"

namespace halvo::testkit {

/// Collects the texts that are logged while it lives, without headers, banners or raw output. Thread-safe.
class LogCapture final : private log::LogTarget {
 public:
  LogCapture();
  ~LogCapture() override;

  std::vector<std::string> Lines() const;

 private:
  void Write(unsigned kind, int level, const char* header, const char* text) override;
  void WriteRaw(unsigned, int, const char*) override {}
  bool OnEnable(bool) override { return true; }

  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace halvo::testkit
