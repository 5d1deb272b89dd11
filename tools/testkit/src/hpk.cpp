#include "testkit/hpk.h"

#include <stdexcept>

#include "hpk/writer.h"
#include "hpk_zstd/zstd_codec.h"

namespace halvo::testkit {

namespace fs = std::filesystem;

void WriteHpk(const fs::path& path, const std::map<std::string, std::string>& files, HalvoCompressType compression) {
  RegisterZSTD();
  fs::remove(path);
  fs::create_directories(path.parent_path());
  HpkWriter writer;
  const auto refuse = [&](const std::string& what) {
    throw std::runtime_error("cannot " + what + " " + path.string());
  };
  if (!writer.Open(io::GetOpener(io::OpenerType_CFile), path.string(), nullptr, 0)) refuse("create");
  for (const auto& [name, contents] : files) {
    if (!writer.AddFile(name, contents, compression)) refuse("add " + name + " to");
  }
  if (!writer.Flush()) refuse("complete");
}

}  // namespace halvo::testkit
