#pragma once

#include <atomic>
#include <forward_list>
#include <mutex>
#include <string>

#include "text_target.h"

namespace halvo::log {

/// Appends each line with one system call, which the kernel keeps whole. So writers need no lock.
class FileTarget final : public TextTarget {
 public:
  bool CreateIn(const char* directory);
  const char* Path() const;
  int Descriptor() const { return descriptor_; }
  bool Append(std::string_view text) const;
  bool OnEnable(bool enable) override { return !enable || descriptor_ >= 0; }

 private:
  void Put(std::string_view text) override { Append(text); }

  /// Never closed, since another thread may be writing to it. A later file takes over the number.
  std::atomic<int> descriptor_ = -1;

  mutable std::mutex mutex_;
  /// The current path first. Callers may still hold the earlier ones.
  std::forward_list<std::string> paths_ = {""};
};

class StandardStreamTarget final : public TextTarget {
 public:
  enum Stream { kOutput = 1, kError = 2 };
  explicit StandardStreamTarget(Stream stream) : stream_(stream) {}

 private:
  void Put(std::string_view text) override;

  Stream stream_;
  std::mutex mutex_;  // A pipe keeps only short writes whole.
};

}  // namespace halvo::log
