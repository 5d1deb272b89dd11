#include "hvfilesystem/hpk_package.h"

#include <algorithm>

#include "packages/plain_entry.h"

namespace halvo::filesystem {
namespace {

HalvoIndex RecordOf(const HvPackageIndex& index) {
  return {.id = index.id,
          .offset_low = index.offset,
          .compress_size = index.stored_size,
          .uncompress_size = index.uncompressed_size,
          .decompress_type = index.decompress_type,
          .encrypt_type = index.encrypt_type};
}

}  // namespace

bool HVHpk::DoInitialize(const std::shared_ptr<io::Input>& input) {
  if (!reader_.Open(input.get())) return false;
  ChooseHasher();
  return true;
}

std::shared_ptr<HVFile> HVHpk::Load(const HvPackageIndex* index, bool stream) {
  if (!index) return nullptr;
  const HalvoIndex record = RecordOf(*index);
  return Load(&record, stream);
}

std::shared_ptr<HVFile> HVHpk::Load(const std::string& name, bool stream) {
  auto file = Load(reader_.GetIndex(name.c_str()), stream, name);
  if (file) file->SetPath(name);
  return file;
}

std::shared_ptr<HVFile> HVHpk::Load(int id, bool stream) {
  return Load(reader_.GetIndex(static_cast<std::uint32_t>(id)), stream);
}

std::shared_ptr<HVFile> HVHpk::Load(const HalvoIndex* record, bool stream) { return Load(record, stream, ""); }

std::shared_ptr<HVFile> HVHpk::Load(const HalvoIndex* record, bool stream, const std::string& name) {
  if (!record || !reader_.GetHandler()) return nullptr;
  if (!reader_.CanHold(*record, name)) return nullptr;
  if (stream && record->IsPlain()) {
    const auto hash = reader_.ContentHash(*record);
    auto check = hash ? NewMurmur3Check(*hash) : nullptr;
    if (auto file =
            OpenEntryAsStream(*reader_.GetHandler(), record->Offset(), record->uncompress_size, std::move(check))) {
      return file;
    }
  }
  auto file = std::make_shared<HVMemoryFile>(record->uncompress_size);
  if (!reader_.Load(file->Buffer(), record)) return nullptr;
  return file;
}

std::shared_ptr<HVStream> HVHpk::LoadZip(const HvPackageIndex* index) {
  if (!index) return nullptr;
  const HalvoIndex record = RecordOf(*index);
  return LoadZip(&record);
}

std::shared_ptr<HVStream> HVHpk::LoadZip(const std::string& name) { return LoadZip(reader_.GetIndex(name.c_str())); }

std::shared_ptr<HVStream> HVHpk::LoadZip(const HalvoIndex* record) {
  if (!record || !reader_.CanHold(*record) || !record->IsPlain()) return nullptr;
  return OpenEntryAsZip(*reader_.GetHandler(), record->Offset(), record->uncompress_size);
}

bool HVHpk::HasFile(const std::string& name) { return reader_.GetIndex(name.c_str()) != nullptr; }

void HVHpk::SetKey(const HpkKey& key) {
  HVPackage::SetKey(key);
  std::ranges::copy(key, reader_.key);
}

void HVHpk::ForceHasher(bool force, NameHashType type) {
  hasher_forced_ = force;
  hasher_type_ = type;
  ChooseHasher();
}

void HVHpk::ChooseHasher() {
  if (!hasher_forced_ || !reader_.UseNameHash(hasher_type_))
    reader_.UseNameHash(GetNameHashTypeByHeader(reader_.Header()));
}

HvPackageType HVHpk::GetPackageType() const { return HvPackageType_Hpk; }

}  // namespace halvo::filesystem
