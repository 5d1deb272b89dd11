#include "packages/plain_entry.h"

#include "hvfilesystem/zip_package.h"

namespace halvo::filesystem {
namespace {

/// Not for a size of 0, which `SetRealFile` takes for the whole archive.
template <class Window>
std::shared_ptr<Window> OpenWindow(io::Input& archive, std::uint64_t offset, std::uint64_t size) {
  const std::shared_ptr<io::Input> input(archive.Reopen());
  // Reopening goes by the path, where an update may have put another archive by now.
  if (!input || input->Size() != archive.Size()) return nullptr;
  auto window = std::make_shared<Window>();
  window->SetRealFile(input, offset, size);
  return window;
}

}  // namespace

std::shared_ptr<HVFile> OpenEntryAsStream(io::Input& archive, std::uint64_t offset, std::uint64_t size) {
  return size == 0 ? nullptr : OpenWindow<HVStreamFile>(archive, offset, size);
}

std::shared_ptr<HVStream> OpenEntryAsZip(io::Input& archive, std::uint64_t offset, std::uint64_t size) {
  return size == 0 ? std::make_shared<HVZipStream>() : OpenWindow<HVZipStream>(archive, offset, size);
}

}  // namespace halvo::filesystem
