// usage: example_pack PACKAGE FOLDER
//
// Packs the Python files in and below a folder. Scripts can do the same with hvio3.HpkWriter.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "hpk/writer.h"
#include "hpk_zstd/zstd_codec.h"

namespace {

namespace fs = std::filesystem;

bool Add(halvo::HpkWriter& package, const fs::path& folder, const fs::path& file) {
  // An entry is looked up by its standard path, which has backslashes.
  std::string name = file.lexically_relative(folder);
  std::ranges::replace(name, '/', '\\');
  std::ifstream in(file, std::ios::binary);
  return in && package.AddFile(name, std::string(std::istreambuf_iterator<char>(in), {}), halvo::COMPRESS_TYPE_ZSTD);
}

bool Pack(const char* package_path, const fs::path& folder) {
  halvo::RegisterZSTD();
  halvo::HpkWriter package;
  if (!package.Open(halvo::io::GetOpener(halvo::io::OpenerType_CFile), package_path, nullptr, 0)) return false;
  for (const fs::path& file : fs::recursive_directory_iterator(folder)) {
    if (file.extension() == ".py" && !Add(package, folder, file)) return false;
  }
  return package.Flush();
}

}  // namespace

int main(int count, char** arguments) {
  if (count == 3 && Pack(arguments[1], arguments[2])) return 0;
  std::fputs(count == 3 ? "example_pack: packing failed\n" : "usage: example_pack PACKAGE FOLDER\n", stderr);
  return 1;
}
