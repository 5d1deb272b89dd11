#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hpk/cipher.h"
#include "hpk/format.h"
#include "hvfilesystem/file.h"

namespace halvo::filesystem {

enum HvPackageType : std::int32_t { HvPackageType_Other = 0, HvPackageType_Hpk = 1, HvPackageType_Zip = 3 };

/// Says where an entry lies, for callers that know. A package checks it against the archive like any record.
struct HvPackageIndex {
  std::uint32_t id = 0;
  std::uint32_t offset = 0;
  std::uint32_t stored_size = 0;
  std::uint32_t uncompressed_size = 0;
  HalvoDecompressType decompress_type = DECOMPRESS_TYPE_NONE;
  HalvoEncryptType encrypt_type = ENC_NONE;
  std::uint32_t sub_file = 0;  ///< For patch packages.
  std::string path = {};       ///< All that the loose-file loaders look at.
};

/// One archive file as a set of named entries. What is absent or cannot be read gives the empty handle.
///
/// Any number of threads may load at once; `Initialize`, `SetKey` and `ForceHasher` need the package to themselves.
/// Files and streams have bytes or inputs of their own, so they may outlive the package.
class HVFILESYSTEM_API HVPackage {
 public:
  static const std::shared_ptr<HVPackage> Null;

  virtual ~HVPackage();

  /// Reads the archive's index, and keeps the input if that succeeds.
  bool Initialize(const std::shared_ptr<io::Input>& input);

  /// Only an entry that lies plainly in the archive and is not empty comes as a stream when one is asked for.
  virtual std::shared_ptr<HVFile> Load(const HvPackageIndex* index, bool stream) = 0;
  virtual std::shared_ptr<HVFile> Load(const std::string& name, bool stream) = 0;
  /// Opens a plain entry as a zip archive.
  virtual std::shared_ptr<HVStream> LoadZip(const HvPackageIndex* index) = 0;
  virtual std::shared_ptr<HVStream> LoadZip(const std::string& name) = 0;
  virtual bool HasFile(const std::string& name) = 0;

  virtual void SetKey(const HpkKey& key);
  virtual void ForceHasher(bool force, NameHashType type);
  virtual HvPackageType GetPackageType() const;

  const std::shared_ptr<io::Input>& RealFile() const { return real_file_; }
  const HpkKey& GetKey() const { return key_; }
  /// Copies up to `size` bytes of the archive file as they are, and gives their count.
  std::uint64_t ReadRaw(char* destination, std::int64_t offset, std::uint64_t size) const;

 protected:
  virtual bool DoInitialize(const std::shared_ptr<io::Input>& input) = 0;

  std::shared_ptr<io::Input> real_file_;

 private:
  HpkKey key_ = {};
};

}  // namespace halvo::filesystem
