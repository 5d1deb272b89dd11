#pragma once

#include <mutex>
#include <string>

#include "text_target.h"

namespace halvo::log {

/// Keeps the earliest lines. Nobody switches it off, so it stops at the first line that does not fit.
class CacheTarget final : public TextTarget {
 public:
  std::string Contents() const {
    const std::lock_guard lock(mutex_);
    return contents_;
  }

 private:
  static constexpr std::size_t kCapacity = 256 << 10;

  void Put(std::string_view text) override {
    const std::lock_guard lock(mutex_);
    is_full_ = is_full_ || text.size() > kCapacity - contents_.size();
    if (!is_full_) contents_ += text;
  }

  mutable std::mutex mutex_;
  std::string contents_;
  bool is_full_ = false;
};

}  // namespace halvo::log
