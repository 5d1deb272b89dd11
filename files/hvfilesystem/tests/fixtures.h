// What the tests of this library share.
#pragma once

#include <gmock/gmock.h>

#include <map>
#include <optional>

#include "hvfilesystem/file_system.h"
#include "platform/paths.h"
#include "testkit/files.h"
#include "testkit/hpk.h"
#include "testkit/log_capture.h"

namespace halvo::filesystem {

using Files = std::map<std::string, std::string>;

/// What is left to read of a file, asking for more than its size; nothing for the empty handle.
std::optional<std::string> Contents(const std::shared_ptr<HVFile>& file);

struct ZipRecord {
  std::string name;
  std::string data;
  std::optional<std::uint32_t> uncompressed_size = {};  ///< The data's size, unless it is given.
  std::uint16_t method = 0;
  std::uint16_t flags = 0;
  std::optional<std::uint32_t> compressed_size = {};
  std::optional<std::string> contents = {};  ///< What the data come to, for the CRC; the data themselves unless given.
};

/// Local headers and their data, without a central directory.
std::string ZipBytes(const std::vector<ZipRecord>& records);

struct PpkRecord {
  std::string name;
  std::string stored;
  std::optional<std::uint32_t> uncompressed_size = {};
  std::uint16_t codec = 0;
  std::optional<std::uint32_t> stored_size = {};
};

std::string PpkSubFileBytes(const std::vector<PpkRecord>& records);
/// Takes the four id bytes of each sub-file.
std::string PpkIndexBytes(const std::vector<std::string>& ids, std::optional<std::int32_t> count = {});

class FileSystemTest : public testing::Test {
 protected:
  HVFileLoaderConfig Loader(const std::string& kind, const std::string& root, int depth = 0) const {
    return {"os", kind, dir / root, depth, false};
  }

  void Mount(const std::vector<HVFileLoaderConfig>& loaders) { ASSERT_TRUE(fs.Initialize({.loaders = loaders})); }

  void WriteHpk(const std::string& relative, const Files& files, HalvoCompressType compression = COMPRESS_TYPE_NONE) {
    testkit::WriteHpk(dir / relative, files, compression);
  }
  /// Plain entries in an archive of the kind "hpk", "ppk" or "zip". Gives the file that holds them.
  std::string WritePackage(const std::string& kind, const std::string& root, const Files& files);

  std::optional<std::string> Read(const std::string& path, bool stream = false) {
    return Contents(fs.Open(path, stream));
  }

  std::string Real(const std::string& relative) const { return platform::WindowsPath(dir / relative); }

  testkit::TempDir dir;
  HVFileSystem fs;
};

}  // namespace halvo::filesystem
