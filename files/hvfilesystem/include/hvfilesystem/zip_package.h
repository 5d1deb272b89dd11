// Zip archives in the virtual file system, as packages and as files. hvio/zip_format.h says how much of zip is read.
// Threads share a package as every `HVPackage` allows, and a stream as every `HVStream` does.
#pragma once

#include <unordered_map>

#include "hvfilesystem/package.h"
#include "hvio/zip_format.h"

namespace halvo::filesystem {

/// A name is looked up as it is, and then with forward slashes. The forms that take a record and `LoadZip` always give
/// the empty handle. It closes its input when it goes.
class HVFILESYSTEM_API HVZip : public HVPackage {
 public:
  HVZip() = default;
  HVZip(const HVZip&) = delete;
  HVZip& operator=(const HVZip&) = delete;
  ~HVZip() override;

  std::shared_ptr<HVFile> Load(const HvPackageIndex* index, bool stream) override;
  std::shared_ptr<HVFile> Load(const std::string& name, bool stream) override;
  std::shared_ptr<HVStream> LoadZip(const HvPackageIndex* index) override;
  std::shared_ptr<HVStream> LoadZip(const std::string& name) override;
  bool HasFile(const std::string& name) override;
  HvPackageType GetPackageType() const override;

 protected:
  /// Fails for an archive without entries.
  bool DoInitialize(const std::shared_ptr<io::Input>& input) override;

 private:
  friend class HVZipStream;

  void IndexWindow(const std::shared_ptr<io::Input>& input, std::uint64_t offset, std::uint64_t size);
  const io::ZipEntry* Find(const std::string& name) const;

  std::unordered_map<std::string, io::ZipEntry> entries_;
};

/// A zip archive in a window of an input, read where it lies. Stored entries come as streams.
class HVFILESYSTEM_API HVZipStream : public HVStream {
 public:
  void SetRealFile(const std::shared_ptr<io::Input>& input) override;
  void SetRealFile(const std::shared_ptr<io::Input>& input, std::uint64_t offset, std::uint64_t size) override;
  void Close() override;
  std::shared_ptr<HVFile> Load(const std::string& name) override;
  bool HasFile(const std::string& name) override;

  const std::shared_ptr<io::Input>& RealFile() const { return zip_.RealFile(); }

 private:
  HVZip zip_;
};

}  // namespace halvo::filesystem
