#include "hvfilesystem/ppk_package.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "bytes/checked.h"
#include "bytes/reader.h"
#include "hpk/codec.h"
#include "hvio/entry_ceiling.h"
#include "logging.h"
#include "packages/plain_entry.h"
#include "pathtext/pathtext.h"
#include "read_file.h"

namespace halvo::filesystem {
namespace {

constexpr std::string_view kIndexMagic = "HVPP";
constexpr std::uint64_t kLargestIndex = 256 * 1024;
constexpr std::size_t kIndexHeaderSize = 24;
constexpr std::size_t kIndexEntrySize = 8;
constexpr std::size_t kRecordSize = 22;

/// The index file, if it ends in the hash of the rest.
std::optional<std::string> ReadVerifiedIndex(io::Input& input) {
  std::string index(std::min(input.Size(), kLargestIndex), '\0');
  index.resize(input.ReadAt(0, index.data(), index.size()));
  if (index.size() >= sizeof(std::int32_t)) {
    const auto checked_size = static_cast<std::uint32_t>(index.size() - sizeof(std::int32_t));
    if (NameHashLegacy(index.data(), checked_size) == bytes::Load<std::int32_t>(&index[checked_size])) return index;
  }
  log::LogError(io::LogChannel, "PPK file %s verify failed!", input.Path().c_str());
  return std::nullopt;
}

std::optional<std::vector<std::string>> ParseSubFileNames(std::string_view index) {
  bytes::Reader in(bytes::AsBytes(index));
  if (!in.Match(kIndexMagic) || !in.Seek(kIndexHeaderSize)) return std::nullopt;
  const auto count = in.Read<std::int32_t>();
  if (!count || *count < 0 || !in.Holds(*count, kIndexEntrySize)) return std::nullopt;

  std::vector<std::string> names;
  for (std::int32_t i = 0; i < *count; ++i) {
    char name[sizeof "01234567"];
    std::snprintf(name, sizeof name, "%08x", bytes::LoadBig<std::uint32_t>(in.Take(kIndexEntrySize)->data()));
    names.emplace_back(name);
  }
  return names;
}

std::shared_ptr<io::Input> OpenBeside(io::Input& index, const std::string& name) {
  const std::size_t separator = pathtext::LastSeparator(index.Path());
  const std::string path = separator == pathtext::kNone ? name : index.Path().substr(0, separator) + '\\' + name;
  std::shared_ptr<io::Input> sub_file(index.Owner() ? index.Owner()->OpenInput(path) : nullptr);
  if (!sub_file) log::LogError(io::LogChannel, "PPK Sub real file %s open failed", path.c_str());
  return sub_file;
}

/// The bytes of a sub-file's records.
std::optional<std::string> ReadRecordTable(io::Input& sub_file) {
  std::int32_t count = 0;
  if (!sub_file.ReadExactlyAt(0, &count, sizeof count) || count < 0) return std::nullopt;
  const std::uint64_t size = count * kRecordSize;
  if (bytes::Fits(sizeof count, size, sub_file.Size())) {
    std::string table(size, '\0');
    if (sub_file.ReadExactlyAt(sizeof count, table.data(), size)) return table;
  }
  log::LogError(io::LogChannel, "Read ppk subfile %s error", sub_file.Path().c_str());
  return std::nullopt;
}

}  // namespace

// Opening

bool HVPpk::DoInitialize(const std::shared_ptr<io::Input>& input) {
  const auto index = ReadVerifiedIndex(*input);
  const auto names = index ? ParseSubFileNames(*index) : std::nullopt;
  if (!names) return false;

  std::vector<std::shared_ptr<io::Input>> sub_files;
  for (const std::string& name : *names) {
    if (!sub_files.emplace_back(OpenBeside(*input, name))) return false;
  }
  std::vector<Record> records;
  for (std::uint32_t number = 0; number < sub_files.size(); ++number) {
    if (!AppendRecords(*sub_files[number], number, records)) return false;
  }

  const std::size_t read_count = records.size();
  KeepLastOfEachHash(records);
  log::Log(io::LogChannel, 0, "GetPPK indice: %d:%d", static_cast<int>(read_count), static_cast<int>(records.size()));
  sub_files_ = std::move(sub_files);
  records_ = std::move(records);
  return true;
}

bool HVPpk::AppendRecords(io::Input& sub_file, std::uint32_t number, std::vector<Record>& records) {
  const auto table = ReadRecordTable(sub_file);
  if (!table) return false;
  bytes::Reader in(bytes::AsBytes(*table));
  Record record = {};
  record.sub_file = number;
  std::uint32_t unused;
  while (in.ReadInto(record.name_hash, record.offset, record.stored_size, record.uncompressed_size, unused,
                     record.decompress_type)) {
    records.push_back(record);
  }
  return true;
}

void HVPpk::KeepLastOfEachHash(std::vector<Record>& records) {
  std::ranges::reverse(records);  // Of equal records `unique` keeps the first.
  std::ranges::stable_sort(records, {}, &Record::name_hash);
  const auto same_hash = [](const Record& left, const Record& right) { return left.name_hash == right.name_hash; };
  records.erase(std::unique(records.begin(), records.end(), same_hash), records.end());
}

// Loading

HVPpk::Record HVPpk::RecordOf(const HvPackageIndex& index) {
  return {.name_hash = static_cast<std::int32_t>(index.id),
          .offset = index.offset,
          .stored_size = index.stored_size,
          .uncompressed_size = index.uncompressed_size,
          .sub_file = index.sub_file,
          .decompress_type = index.decompress_type};
}

const HVPpk::Record* HVPpk::Find(const std::string& name) const {
  const std::int32_t hash = NameHashLegacy(name.c_str());
  const auto found = std::ranges::lower_bound(records_, hash, {}, &Record::name_hash);
  return found != records_.end() && found->name_hash == hash ? &*found : nullptr;
}

/// Null for a record that does not lie inside a sub-file, and for a plain one whose two sizes differ.
io::Input* HVPpk::SubFileOf(const Record& record) const {
  if (record.sub_file >= sub_files_.size()) return nullptr;
  if (record.decompress_type == DECOMPRESS_TYPE_NONE && record.stored_size != record.uncompressed_size) return nullptr;
  io::Input* sub_file = sub_files_[record.sub_file].get();
  return bytes::Fits(record.offset, record.stored_size, sub_file->Size()) ? sub_file : nullptr;
}

std::shared_ptr<HVFile> HVPpk::Load(const Record& record, bool stream, const std::string& name) const {
  io::Input* sub_file = SubFileOf(record);
  if (!sub_file) return nullptr;
  if (record.decompress_type != DECOMPRESS_TYPE_NONE) {
    if (!io::FitsEntryCeiling(sub_file->Path(), name, record.uncompressed_size)) return nullptr;
    return Decompress(record, *sub_file);
  }
  const auto streamed = stream ? OpenEntryAsStream(*sub_file, record.offset, record.stored_size) : nullptr;
  return streamed ? streamed : ReadIntoMemory(*sub_file, record.offset, record.stored_size);
}

std::shared_ptr<HVFile> HVPpk::Decompress(const Record& record, io::Input& sub_file) const {
  const auto stored = ReadIntoMemory(sub_file, record.offset, record.stored_size);
  if (!stored) return nullptr;
  const HalvoDecompressFunc decompress = GetHalvoDecompressFunc(record.decompress_type);
  if (!decompress) {
    log::LogError(io::LogChannel, "Unsupport decompress type %d", record.decompress_type);
    return nullptr;
  }
  if (CanExpandTo(record.decompress_type, record.stored_size, record.uncompressed_size)) {
    auto file = std::make_shared<HVMemoryFile>(record.uncompressed_size);
    if (decompress(stored->Buffer(), stored->Size(), file->Buffer(), file->Size())) return file;
  }
  log::LogError(io::LogChannel, "Failed to uncompress ppk file %d in real file %s subfile %s. Opener tag %s",
                record.name_hash, real_file_->Path().c_str(), sub_file.Path().c_str(), OpenerTagOf(sub_file));
  return nullptr;
}

std::shared_ptr<HVStream> HVPpk::LoadZip(const Record& record) const {
  io::Input* sub_file = SubFileOf(record);
  if (!sub_file || record.decompress_type != DECOMPRESS_TYPE_NONE) return nullptr;
  return OpenEntryAsZip(*sub_file, record.offset, record.stored_size);
}

std::shared_ptr<HVFile> HVPpk::Load(const HvPackageIndex* index, bool stream) {
  return index ? Load(RecordOf(*index), stream, "") : nullptr;
}

std::shared_ptr<HVFile> HVPpk::Load(const std::string& name, bool stream) {
  const Record* record = Find(name);
  return record ? Load(*record, stream, name) : nullptr;
}

std::shared_ptr<HVStream> HVPpk::LoadZip(const HvPackageIndex* index) {
  return index ? LoadZip(RecordOf(*index)) : nullptr;
}

std::shared_ptr<HVStream> HVPpk::LoadZip(const std::string& name) {
  const Record* record = Find(name);
  return record ? LoadZip(*record) : nullptr;
}

bool HVPpk::HasFile(const std::string& name) { return Find(name) != nullptr; }

// The loader

}  // namespace halvo::filesystem
