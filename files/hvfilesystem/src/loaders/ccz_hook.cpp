#include "loaders/ccz_hook.h"

#include <algorithm>

namespace halvo::filesystem {
namespace {

/// Up to `count` bytes from the start, where it also leaves the file.
std::string Peek(HVFile& file, std::uint64_t count) {
  std::string bytes(count, '\0');
  file.Seek(0, SEEK_SET);
  bytes.resize(file.Read(bytes.data(), count));
  file.Seek(0, SEEK_SET);
  return bytes;
}

}  // namespace

HVCczHook::HVCczHook(const HpkKey& key) {
  std::ranges::copy(key, cryptor_.key);
  InitCczCryptor(cryptor_);
}

std::shared_ptr<HVFile> HVCczHook::Process(const std::shared_ptr<HVFile>& file) {
  if (file->Size() <= kCczHeaderSize) return file;
  const std::string header = Peek(*file, kCczHeaderSize);
  if (header.size() < kCczHeaderSize || !HasCczSignature(header)) return file;

  const std::string streamed = file->IsStream() ? Peek(*file, file->Size()) : "";
  const std::string_view encoded = file->IsStream() ? streamed : std::string_view(file->Buffer(), file->Size());
  std::size_t size = 0;
  char* decoded = LoadCcz(encoded.data(), encoded.size(), cryptor_, &size, file->Path());
  if (!decoded) return file;
  return std::make_shared<HVMemoryFile>(std::shared_ptr<char>(decoded, std::default_delete<char[]>()), size);
}

}  // namespace halvo::filesystem
