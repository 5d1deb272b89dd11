// The file that a download grows in, beside its destination.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/descriptor.h"

namespace KitwellVeyra {

/// Made anew for each download, mode 0600: a file or a link that someone else left at its name is removed, never
/// written through. The destination's folders are made and entered through descriptors, following only the links of
/// the user, of root or of their folder's owner (platform/beneath.h has the rules), and the file takes the
/// destination's place in the folder that it was made in with `renameat`, so a link there is replaced, not followed.
/// Otherwise it is removed. Not thread-safe.
class PartialFile {
 public:
  /// Makes the destination's folders.
  explicit PartialFile(const std::string& destination);
  ~PartialFile();
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  bool IsGood() const { return descriptor_ >= 0 && !failed_; }
  bool Append(std::string_view data);
  /// False when the file cannot be completed, or its name no longer leads to it.
  bool Commit();
  /// Why the destination's folder was refused, in the host's words; empty when it was not.
  const std::string& Refusal() const { return refusal_; }

 private:
  bool IsStillOurs() const;

  halvo::platform::Descriptor folder_;
  std::string name_, partial_name_, refusal_;
  int descriptor_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool failed_ = false;
  bool committed_ = false;
};

}  // namespace KitwellVeyra
