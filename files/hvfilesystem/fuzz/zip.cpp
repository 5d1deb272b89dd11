// Both zip readers: the opener lists the names, and the stream is asked for them too.
#include "hvio/zip.h"

#include "hvfilesystem/zip_package.h"
#include "hvio/entry_ceiling.h"
#include "testkit/fuzz.h"

using namespace halvo;

namespace {

void ReadAll(auto& file) {
  char buffer[4096];
  while (file.Read(buffer, sizeof buffer) > 0) continue;
}

}  // namespace

HALVO_FUZZ_TARGET(input) {
  constexpr std::uint64_t kCeiling = 16 << 20;  // Entries that claim more are refused before anything is allocated.
  io::SetEntryCeilings({kCeiling, kCeiling});
  const std::string path = testkit::FuzzInputFile("input.zip", input);
  const std::unique_ptr<io::Opener> opener(io::LoadZip(path));
  if (!opener) return;
  filesystem::HVZipStream stream;
  stream.SetRealFile(std::shared_ptr<io::Input>(io::GetOpener(io::OpenerType_MMap)->OpenInput(path)));

  std::vector<std::string> names, ignored;
  opener->ListPathsUnderDirectory("", names);
  opener->ListRelativeFilesUnderDirectory("", true, names);
  for (const std::string& name : names) {
    if (opener->IsDirectory(name)) opener->ListPathsUnderDirectory(name, ignored);
    opener->GetTimestamp(name);
    if (const std::unique_ptr<io::Input> entry{opener->OpenInput(name)}) ReadAll(*entry);
    if (const auto file = stream.Load(name)) ReadAll(*file);
  }
}
