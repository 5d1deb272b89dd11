#include "packages/plain_entry.h"

#include "hvfilesystem/zip_package.h"

namespace halvo::filesystem {
namespace {

/// The archive's input again, on the same file. An opener of someone else's may still reopen by the path: a file of
/// another size there is surely another archive.
std::shared_ptr<io::Input> Reopened(io::Input& archive) {
  std::shared_ptr<io::Input> input(archive.Reopen());
  return input && input->Size() == archive.Size() ? input : nullptr;
}

}  // namespace

std::shared_ptr<HVFile> OpenEntryAsStream(io::Input& archive, std::uint64_t offset, std::uint64_t size,
                                          std::unique_ptr<ContentCheck> check) {
  const auto input = size == 0 ? nullptr : Reopened(archive);
  if (!input) return nullptr;
  if (!check) {
    auto file = std::make_shared<HVStreamFile>();
    file->SetRealFile(input, offset, size);
    return file;
  }
  auto file = std::make_shared<HVCheckedStreamFile>(std::move(check));
  file->SetRealFile(input, offset, size);
  file->SetWindowOffset(offset);
  return file;
}

std::shared_ptr<HVStream> OpenEntryAsZip(io::Input& archive, std::uint64_t offset, std::uint64_t size) {
  if (size == 0) return std::make_shared<HVZipStream>();  // `SetRealFile` would take 0 for the whole archive.
  const auto input = Reopened(archive);
  if (!input) return nullptr;
  auto zip = std::make_shared<HVZipStream>();
  zip->SetRealFile(input, offset, size);
  return zip;
}

}  // namespace halvo::filesystem
