// The file that a download grows in, beside its destination.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace KitwellVeyra {

/// Made anew for each download, mode 0600: a file or a link that someone else left at its name is removed, never
/// written through. It takes the destination's place with `rename`, so a link there is replaced, not followed, and
/// otherwise it is removed. Not thread-safe.
class PartialFile {
 public:
  /// Makes the destination's folders.
  explicit PartialFile(std::string destination);
  ~PartialFile();
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  bool IsGood() const { return descriptor_ >= 0 && !failed_; }
  bool Append(std::string_view data);
  /// False when the file cannot be completed, or its name no longer leads to it.
  bool Commit();

 private:
  bool IsStillOurs() const;

  std::string destination_, path_;
  int descriptor_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool failed_ = false;
  bool committed_ = false;
};

}  // namespace KitwellVeyra
