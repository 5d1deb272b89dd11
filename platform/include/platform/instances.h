#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/descriptor.h"

namespace halvo::platform {

/// This process's place among the user's processes that use the same name: the job that a named mutex and a named
/// mapping do on Windows. A process that is killed leaves the count too. A process holds one object for each name.
/// Nothing fails: the worst is a process that counts as alone. Any thread may ask.
class PLATFORM_API InstanceSlot {
 public:
  /// When it cannot join the others, the object behaves as the only instance.
  explicit InstanceSlot(std::string_view name);
  ~InstanceSlot();

  bool HasJoined() const { return static_cast<bool>(file_); }

  /// 0 for a process that found no other. From then on ids only rise.
  std::uint32_t Id() const { return id_; }

  /// The number of live instances, this one included.
  std::uint32_t Count() const;

 private:
  std::string path_;
  Descriptor file_;
  std::uint32_t id_ = 0;
};

}  // namespace halvo::platform
