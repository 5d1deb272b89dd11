#include "hpk/reader.h"

#include <algorithm>
#include <optional>

#include "bytes/checked.h"
#include "bytes/reader.h"
#include "hvio/entry_ceiling.h"
#include "layout.h"
#include "namehash/keyed.h"
#include "platform/system.h"

namespace halvo {
namespace {

std::optional<HalvoHeader> ReadHeader(io::Input& input) {
  HalvoHeader header;
  if (!input.ReadExactlyAt(0, &header, sizeof header)) return std::nullopt;
  const bool is_ours = header.magic == kMagic && header.format_version == kFormatVersion &&
                       header.header_hash == HeaderHash(header) && GetNameHashFunc(header.name_hash_type);
  const bool is_whole = header.archive_size <= input.Size() && header.names_size <= header.archive_size;
  if (!is_ours || !is_whole) return std::nullopt;
  return header;
}

/// Look-ups in a large archive go to records and checks all over their blocks, and with small pages nearly each of
/// them would miss in the table of pages too. The pages are asked for before the first touch, which fills them.
template <class T>
void ReserveLargePages(std::vector<T>& block, std::size_t count) {
  block.reserve(count);
  platform::PreferLargePages(block.data(), count * sizeof(T));
}

std::optional<std::vector<HalvoIndex>> ReadIndex(io::Input& input, const HalvoHeader& header) {
  const std::uint64_t size = std::uint64_t{header.entry_count} * sizeof(HalvoIndex);
  if (size > kLargestBlock || !bytes::Fits(header.index_offset, size, header.archive_size)) return std::nullopt;
  std::vector<HalvoIndex> records;
  ReserveLargePages(records, header.entry_count);
  records.resize(header.entry_count);
  if (!input.ReadExactlyAt(header.index_offset, records.data(), size)) return std::nullopt;
  if (TableHash(records.data(), size) != header.index_hash) return std::nullopt;

  return records;
}

constexpr std::size_t kRecordsInABucket = 4;

bool HasHashes(const HalvoIndex& record) { return record.compress_hash != 0 || record.uncompress_hash != 0; }

constexpr std::uint64_t kUnnamed = 0;
constexpr std::size_t kNone = ~std::size_t{0};

/// Never `kUnnamed`: the one value that it stands for is given as another, which leaves the chance of a false match
/// at about 2^-64.
std::uint64_t CheckOf(std::string_view name) {
  const std::uint64_t check = KeyedNameCheck(ProcessNameCheckKey(), name.data(), name.size());
  return check == kUnnamed ? 1 : check;
}

struct Named {
  std::uint32_t id;
  std::uint64_t check;
};

/// The names come in the order of their adding and the records by id, so in a large archive looking each up in turn
/// would miss the cache at each. Sorted by counting into the records' buckets, they meet the records in order.
std::vector<Named> ByBucket(std::string_view names, NameHashFunc hash, unsigned shift, std::size_t buckets,
                            std::size_t records) {
  std::vector<Named> named;
  ReserveLargePages(named, records);  // A sound archive names each of its records once.
  std::vector<std::uint32_t> starts(buckets + 1, 0);
  bytes::Reader in(bytes::AsBytes(names));
  while (const auto name = in.TakeUntil('\0')) {
    // Each name that the table yields is followed by its NUL there, so it needs no copy to be hashed.
    const auto id = static_cast<std::uint32_t>(hash(name->data()));
    named.push_back({id, CheckOf(*name)});
    ++starts[(std::uint64_t{id} >> shift) + 1];
  }
  for (std::size_t bucket = 1; bucket < starts.size(); ++bucket) starts[bucket] += starts[bucket - 1];
  std::vector<Named> sorted;
  ReserveLargePages(sorted, named.size());
  sorted.resize(named.size());
  for (const Named& one : named) sorted[starts[std::uint64_t{one.id} >> shift]++] = one;
  return sorted;
}

}  // namespace

bool HpkReader::Open(io::Input* input) {
  if (input != owned_input_.get()) owned_input_.reset();
  Forget();

  const auto header = input ? ReadHeader(*input) : std::nullopt;
  auto records = header ? ReadIndex(*input, *header) : std::nullopt;
  if (!records || !SortIntoBuckets(*records, header->archive_size)) return false;
  input_ = input;
  header_ = *header;
  indices_ = std::move(*records);
  name_hash = GetNameHashFunc(header_.name_hash_type);
  if (CheckNames()) return true;
  Forget();
  return false;
}

void HpkReader::Forget() {
  input_ = nullptr;
  header_ = {};
  indices_.clear();
  buckets_.clear();
  checks_.clear();
  more_checks_.clear();
  agreeing_hash_ = nullptr;
}

/// Also checks that the records are sound and in order, in the same pass, which counts in a large archive.
bool HpkReader::SortIntoBuckets(std::span<const HalvoIndex> records, std::uint64_t archive_size) {
  unsigned bits = 0;
  while ((std::size_t{1} << bits) * kRecordsInABucket < records.size()) ++bits;
  bucket_shift_ = 32 - bits;
  buckets_.assign((std::size_t{1} << bits) + 1, 0);
  std::int64_t previous_id = -1;
  std::size_t bucket = 0;
  for (std::uint32_t i = 0; i < records.size(); ++i) {
    const HalvoIndex& record = records[i];
    if (record.id <= previous_id || !IsSound(record, archive_size)) return false;
    previous_id = record.id;
    for (const std::size_t own = std::uint64_t{record.id} >> bucket_shift_; bucket <= own;) buckets_[bucket++] = i;
  }
  while (bucket < buckets_.size()) buckets_[bucket++] = static_cast<std::uint32_t>(records.size());
  return true;
}

/// The names confirm look-ups, so a damaged table refuses the archive as a damaged index does. Only their checks are
/// kept, which takes a quarter of the memory of the names and confirms a look-up without a search among them.
bool HpkReader::CheckNames() {
  named_with_ = name_hash;
  const auto names = ReadNames();
  if (!names) return false;
  ReserveLargePages(checks_, indices_.size());
  checks_.assign(indices_.size(), kUnnamed);
  if (indices_.empty()) return true;
  for (const Named& named : ByBucket(*names, named_with_, bucket_shift_, buckets_.size(), indices_.size())) {
    const std::size_t at = Find(named.id);
    if (at != kNone) AddCheck(at, named.check);
  }
  std::sort(more_checks_.begin(), more_checks_.end());
  return true;
}

void HpkReader::AddCheck(std::size_t at, std::uint64_t check) {
  if (checks_[at] == kUnnamed) {
    checks_[at] = check;
  } else if (checks_[at] != check) {
    more_checks_.emplace_back(static_cast<std::uint32_t>(at), check);
  }
}

std::optional<std::string> HpkReader::ReadNames() const {
  if (!input_) return std::nullopt;
  std::string names;
  names.reserve(header_.names_size);
  platform::PreferLargePages(names.data(), header_.names_size);
  names.resize(header_.names_size);
  if (!input_->ReadExactlyAt(header_.archive_size - names.size(), names.data(), names.size())) return std::nullopt;
  if (TableHash(names.data(), names.size()) != header_.names_hash) return std::nullopt;
  return names;
}

bool HpkReader::Open(io::Opener* opener, const std::string& path) {
  std::unique_ptr<io::Input> input(opener ? opener->OpenInput(path) : nullptr);
  if (!Open(input.get())) return false;
  owned_input_ = std::move(input);
  return true;
}

bool HpkReader::UseNameHash(NameHashType type) {
  const NameHashFunc hash = GetNameHashFunc(type);
  if (hash) name_hash = hash;
  return hash != nullptr;
}

const HalvoIndex* HpkReader::GetIndex(const char* name) const {
  const std::size_t at = Find(static_cast<std::uint32_t>(name_hash(name)));
  if (at == kNone) return nullptr;
  const bool named = HashesAsTheChecks() ? IsNamedAs(at, name) : IsNamedAsByTable(indices_[at], name);
  return named ? &indices_[at] : nullptr;
}

const HalvoIndex* HpkReader::GetIndex(std::uint32_t id) const {
  const std::size_t at = Find(id);
  return at != kNone ? &indices_[at] : nullptr;
}

/// A name of the table has the id that `named_with_` gives it, so a record's checks are those of all its names.
bool HpkReader::IsNamedAs(std::size_t at, const char* name) const {
  const std::uint64_t own = checks_[at];
  if (own == kUnnamed) return true;
  const std::uint64_t check = CheckOf(name);
  return check == own ||
         (!more_checks_.empty() && std::binary_search(more_checks_.begin(), more_checks_.end(),
                                                      std::pair(static_cast<std::uint32_t>(at), check)));
}

/// Where the two functions agree on every name of the table, the checks give what the names would: the records that
/// they name and the names of each are the same.
bool HpkReader::HashesAsTheChecks() const {
  const NameHashFunc hash = name_hash;
  if (hash == named_with_ || hash == agreeing_hash_.load(std::memory_order_relaxed)) return true;
  const auto names = ReadNames();
  if (!names) return false;
  bytes::Reader in(bytes::AsBytes(*names));
  while (const auto name = in.TakeUntil('\0')) {
    if (hash(name->data()) != named_with_(name->data())) return false;
  }
  agreeing_hash_.store(hash, std::memory_order_relaxed);
  return true;
}

/// The same rule as that of the checks, under another function: a name of the table is found, and another name is
/// found unless a name of the table has the record's id.
bool HpkReader::IsNamedAsByTable(const HalvoIndex& record, const char* name) const {
  const auto names = ReadNames();
  if (!names) return false;
  const std::string_view wanted(name);
  bool is_taken = false;
  bytes::Reader in(bytes::AsBytes(*names));
  while (const auto listed = in.TakeUntil('\0')) {
    if (*listed == wanted) return true;
    is_taken = is_taken || static_cast<std::uint32_t>(name_hash(listed->data())) == record.id;
  }
  return !is_taken;
}

/// The place of the record of `id`, or `kNone`. The checks of the bucket are fetched while its records are searched.
std::size_t HpkReader::Find(std::uint32_t id) const {
  if (indices_.empty()) return kNone;
  const std::size_t bucket = std::uint64_t{id} >> bucket_shift_;
  const std::uint32_t first = buckets_[bucket], last = buckets_[bucket + 1];
  if (first != last && !checks_.empty()) __builtin_prefetch(&checks_[first]);
  const auto end = indices_.begin() + last;
  const auto found =
      std::lower_bound(indices_.begin() + first, end, id,
                       [](const HalvoIndex& record, std::uint32_t wanted) { return record.id < wanted; });
  return found != end && found->id == id ? static_cast<std::size_t>(found - indices_.begin()) : kNone;
}

bool HpkReader::CanHold(const HalvoIndex& record, std::string_view name) const {
  if (!input_ || !IsSound(record, header_.archive_size)) return false;
  return record.decompress_type == DECOMPRESS_TYPE_NONE ||
         io::FitsEntryCeiling(input_->Path(), name, record.uncompress_size);
}

bool HpkReader::Load(char* destination, const HalvoIndex* record) const {
  return record && CanHold(*record) && Decode(destination, *record) && MatchesHashes(destination, *record);
}

bool HpkReader::Decode(char* destination, const HalvoIndex& record) const {
  const auto read_decrypted = [&](char* buffer) {
    return input_->ReadExactlyAt(record.Offset(), buffer, record.compress_size) &&
           Decrypt(record.encrypt_type, buffer, record.compress_size, key);
  };
  if (record.decompress_type == DECOMPRESS_TYPE_NONE) return read_decrypted(destination);

  const auto compressed = std::make_unique_for_overwrite<char[]>(record.compress_size);
  return read_decrypted(compressed.get()) && HalvoDecompress(record.decompress_type, compressed.get(),
                                                             record.compress_size, destination, record.uncompress_size);
}

/// The hash of the contents shows damage and a wrong key alike, so that of the stored bytes would add nothing.
bool HpkReader::MatchesHashes(const char* contents, const HalvoIndex& record) const {
  const auto expected = ContentHash(record);
  return !expected || EntryHash({contents, record.uncompress_size}) == *expected;
}

std::optional<std::uint32_t> HpkReader::ContentHash(const HalvoIndex& record) const {
  const HalvoIndex* hashed = &record;
  if (!HasHashes(record)) {
    hashed = GetIndex(record.id);
    if (!hashed || hashed->Offset() != record.Offset() || !HasHashes(*hashed)) return std::nullopt;
  }
  return hashed->uncompress_hash;
}

std::uint64_t HpkReader::LoadRaw(char* destination, std::int64_t offset, std::uint64_t size) const {
  return input_ && offset >= 0 ? input_->ReadAt(offset, destination, size) : 0;
}

std::vector<std::string> HpkReader::FileNames() const {
  std::vector<std::string> names;
  const auto table = ReadNames();
  if (!table) return names;
  bytes::Reader in(bytes::AsBytes(*table));
  while (const auto name = in.TakeUntil('\0')) names.emplace_back(*name);
  return names;
}

}  // namespace halvo
