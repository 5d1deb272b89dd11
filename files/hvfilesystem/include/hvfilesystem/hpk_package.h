// hpk archives in the virtual file system. Entries are found by the hash of their standard path. Threads share a
// package as every `HVPackage` allows: loads run at once; `Initialize`, `SetKey` and `ForceHasher` need it alone.
#pragma once

#include <vector>

#include "hpk/reader.h"
#include "hvfilesystem/package.h"

namespace halvo::filesystem {

/// An entry is checked against its hash: one in memory before it is given, one that comes as a stream by the read that
/// completes it. A compressed entry larger than its ceiling (hvio/entry_ceiling.h) is refused before anything is read.
class HVFILESYSTEM_API HVHpk : public HVPackage {
 public:
  std::shared_ptr<HVFile> Load(const HvPackageIndex* index, bool stream) override;
  std::shared_ptr<HVFile> Load(const std::string& name, bool stream) override;
  /// By the hash of its name.
  std::shared_ptr<HVFile> Load(int id, bool stream);
  std::shared_ptr<HVFile> Load(const HalvoIndex* record, bool stream);
  /// The entry read as a zip archive where it lies, through an input of its own; an archive without entries for an
  /// empty entry. The empty handle for an entry that is missing, compressed, encrypted or not inside the archive, and
  /// when the archive does not reopen or its file has changed size since.
  std::shared_ptr<HVStream> LoadZip(const HvPackageIndex* index) override;
  std::shared_ptr<HVStream> LoadZip(const std::string& name) override;
  std::shared_ptr<HVStream> LoadZip(const HalvoIndex* record);
  bool HasFile(const std::string& name) override;
  void SetKey(const HpkKey& key) override;
  /// A forced type that is not known leaves the archive's own in use.
  void ForceHasher(bool force, NameHashType type) override;
  HvPackageType GetPackageType() const override;

  /// Null until the archive is open.
  HpkReader* GetHpkReader() { return reader_.GetHandler() ? &reader_ : nullptr; }
  std::vector<std::string> GetFileNames() const { return reader_.FileNames(); }

 protected:
  bool DoInitialize(const std::shared_ptr<io::Input>& input) override;

 private:
  void ChooseHasher();
  std::shared_ptr<HVFile> Load(const HalvoIndex* record, bool stream, const std::string& name);

  HpkReader reader_;
  bool hasher_forced_ = false;
  NameHashType hasher_type_ = HASH_MURMUR3;
};

}  // namespace halvo::filesystem
