#pragma once

#include "hpk/ccz.h"
#include "hvfilesystem/loader.h"

namespace halvo::filesystem {

/// Decodes ccz files into memory files without a path. Any other file, and one that does not decode, passes as it is.
class HVCczHook final : public HVFileLoaderHook {
 public:
  explicit HVCczHook(const HpkKey& key);

  std::shared_ptr<HVFile> Process(const std::shared_ptr<HVFile>& file) override;

 private:
  CczCryptor cryptor_;
};

}  // namespace halvo::filesystem
