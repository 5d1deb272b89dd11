/*
 * Gives tests scratch folders, and access to whole files as bytes. A TempDir owns a new folder
 * from construction to destruction, and its Write and Read go through WriteFile and ReadFile,
 * which throw on failure.
 */
#include "testkit/files.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace halvo::testkit {

namespace fs = std::filesystem;

// Links in the temporary path are resolved first, so that the name matches what the system
// reports, as for the working directory. mkdtemp then replaces the six X's in place.
TempDir::TempDir() : path_(fs::canonical(fs::temp_directory_path()) / "halvo-XXXXXX") {
  if (!mkdtemp(path_.data())) throw std::runtime_error("cannot make " + path_);
}

TempDir::~TempDir() {
  // A destructor must not throw, so a failed removal goes unreported.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string TempDir::Write(std::string_view relative, std::string_view contents) const {
  WriteFile(*this / relative, contents);
  return *this / relative;
}

std::string TempDir::Read(std::string_view relative) const { return ReadFile(*this / relative); }

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream contents;
  contents << file.rdbuf();
  return std::move(contents).str();
}

void WriteFile(const fs::path& path, std::string_view contents) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary);
  if (!(file << contents << std::flush)) throw std::runtime_error("cannot write " + path.string());
}

std::string BuiltFile(std::string_view name) { return fs::path(HALVO_BIN_DIR) / name; }

std::optional<fs::path> Corpus(std::string_view name) {
  const char* root = std::getenv("HALVO_CORPORA");
  if (!root || !*root) return std::nullopt;
  return fs::path(root) / name;
}

}  // namespace halvo::testkit
