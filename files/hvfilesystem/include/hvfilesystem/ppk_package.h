// Patch packages: a small index file, and beside it the sub-files that hold the entries. See docs/packages.md.
// Threads share a package as every `HVPackage` allows: loads run at once, `Initialize` needs it to itself.
#pragma once

#include <vector>

#include "hvfilesystem/package.h"

namespace halvo::filesystem {

/// Entries are found by the legacy hash of their name, and one in a later sub-file replaces one in an earlier. A
/// compressed entry larger than its ceiling (hvio/entry_ceiling.h) is refused before anything is read.
class HVFILESYSTEM_API HVPpk : public HVPackage {
 public:
  std::shared_ptr<HVFile> Load(const HvPackageIndex* index, bool stream) override;
  std::shared_ptr<HVFile> Load(const std::string& name, bool stream) override;
  std::shared_ptr<HVStream> LoadZip(const HvPackageIndex* index) override;
  std::shared_ptr<HVStream> LoadZip(const std::string& name) override;
  bool HasFile(const std::string& name) override;

 protected:
  /// Opens the sub-files through the input's own opener.
  bool DoInitialize(const std::shared_ptr<io::Input>& input) override;

 private:
  struct Record {
    std::int32_t name_hash;
    std::uint32_t offset;
    std::uint32_t stored_size;
    std::uint32_t uncompressed_size;
    std::uint32_t sub_file;
    HalvoDecompressType decompress_type;
  };

  static Record RecordOf(const HvPackageIndex& index);
  static bool AppendRecords(io::Input& sub_file, std::uint32_t number, std::vector<Record>& records);
  static void KeepLastOfEachHash(std::vector<Record>& records);

  const Record* Find(const std::string& name) const;
  io::Input* SubFileOf(const Record& record) const;
  std::shared_ptr<HVFile> Load(const Record& record, bool stream, const std::string& name) const;
  std::shared_ptr<HVFile> Decompress(const Record& record, io::Input& sub_file) const;
  std::shared_ptr<HVStream> LoadZip(const Record& record) const;

  std::vector<std::shared_ptr<io::Input>> sub_files_;
  std::vector<Record> records_;  ///< By ascending hash.
};

}  // namespace halvo::filesystem
