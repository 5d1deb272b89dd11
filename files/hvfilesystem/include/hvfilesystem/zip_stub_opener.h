#pragma once

#include <memory>

#include "hvfilesystem/export.h"
#include "hvio/opener.h"

namespace halvo::filesystem {

/// The opener of `io::LoadZip`, loaded on first use. While the zip file does not open, every call fails and the tag and
/// the scheme are empty. For one thread at a time.
class HVFILESYSTEM_API HVZipStubOpener : public io::Opener {
 public:
  explicit HVZipStubOpener(const std::string& zip_path);
  // A copy loads the file for itself.
  HVZipStubOpener(const HVZipStubOpener& other);
  HVZipStubOpener& operator=(const HVZipStubOpener& other);

  io::OpenerType GetType() override;
  io::Input* OpenInput(const std::string& path) override;
  io::Output* OpenOutput(const std::string& path) override;
  const std::string& Tag() const override;
  const std::string& Scheme() const override;
  bool ExistsFile(const std::string& path) const override;
  bool IsDirectory(const std::string& path) const override;
  bool Standardize(const std::string& path, std::string& out) const override;
  std::int64_t GetTimestamp(const std::string& path) const override;
  bool CreateDirectories(const std::string& path) override;
  bool Remove(const std::string& path) override;
  bool RemoveAll(const std::string& path) override;
  void ListPathsUnderDirectory(const std::string& dir, std::vector<std::string>& out) const override;
  void ListRelativeFilesUnderDirectory(const std::string& dir, bool recursive,
                                       std::vector<std::string>& out) const override;

  /// Loads the zip file if that has not been done; null when it does not open.
  io::Opener* CheckZipOpener() const;
  /// Null until the zip file is loaded.
  io::Opener* GetZipOpener() const { return zip_.get(); }
  const std::string& GetZipPath() const { return zip_path_; }
  /// Its inputs have to be gone. The next call loads the file again.
  void CloseZipOpener() { zip_.reset(); }

 private:
  std::string zip_path_;
  mutable std::unique_ptr<io::Opener, void (*)(io::Opener*)> zip_;
};

}  // namespace halvo::filesystem
