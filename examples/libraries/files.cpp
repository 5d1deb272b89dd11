// usage: example_files GAME
//
// Mounts a game's launcher.hpk in front of its loose folder script/, as the launcher does, and reads init.py.
#include <cstdio>
#include <string>

#include "hpk_zstd/zstd_codec.h"
#include "hvfilesystem/file_system.h"

using namespace halvo::filesystem;

int main(int count, char** arguments) {
  if (count != 2) return 2;
  const std::string game = arguments[1];
  halvo::RegisterZSTD();  // The package library knows zlib and LZ4 by itself; Zstandard comes from hpk_zstd.

  // The loaders in search order: opener, loader, root, how deep to look for packages, whether to wait for the root.
  // A package's root leaves its extension out; a root that is missing leaves its loader empty.
  HVFileSystem files;
  const HVFileSystemConfig config = {
      .loaders = {{"os", "hpk", game + "/launcher", 0, false}, {"os", "discrete", game + "/script", 0, false}}};
  if (!files.Initialize(config)) return 1;

  // Virtual paths are relative, with either separator. The first loader that has the file wins.
  const std::shared_ptr<HVFile> init = files.Open("init.py", /*stream=*/false);
  if (!init) return 1;
  const std::string text(init->Buffer(), init->Size());
  std::printf("%s, %d bytes, begins: %s\n", files.AbsolutePath("init.py").c_str(), int(init->Size()),
              text.substr(0, text.find('\n')).c_str());
}
