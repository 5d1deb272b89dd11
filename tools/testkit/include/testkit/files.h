// Files for tests, benchmarks and fuzz targets. Paths are in the host's form; every failure throws.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace halvo::testkit {

/// A new, empty directory that is removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(std::string_view relative) const { return path_ + '/' + std::string(relative); }

  /// Writes a file, with the folders that lead to it, and gives its full path.
  std::string Write(std::string_view relative, std::string_view contents) const;
  std::string Read(std::string_view relative) const;

 private:
  std::string path_;
};

std::string ReadFile(const std::filesystem::path& path);

/// Also makes the folders that lead to the file.
void WriteFile(const std::filesystem::path& path, std::string_view contents);

/// The path of something that the build put into bin/.
std::string BuiltFile(std::string_view name);

/// A folder of third-party test files under $HALVO_CORPORA. A test that gets nothing skips itself.
std::optional<std::filesystem::path> Corpus(std::string_view name);

}  // namespace halvo::testkit
