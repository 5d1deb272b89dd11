/*
 * Opens an archive, finds its entries by id or name and loads their contents. Opening reads and
 * checks the header, then the index, then the names, and a failure at any step leaves the reader
 * empty. A look-up by name hashes it to an id, searches one bucket of the sorted index and
 * compares the name with the table's. Loading checks the record again, reads, decrypts and
 * decompresses, and compares the content hash last.
 */
#include "hpk/reader.h"

#include <algorithm>
#include <optional>

#include "bytes/checked.h"
#include "bytes/reader.h"
#include "hvio/entry_ceiling.h"
#include "layout.h"

namespace halvo {
namespace {

// Refuses an unknown name hash type here, so the function that Open takes from it is not null.
std::optional<HalvoHeader> ReadHeader(io::Input& input) {
  HalvoHeader header;
  if (!input.ReadExactlyAt(0, &header, sizeof header)) return std::nullopt;
  const bool is_ours = header.magic == kMagic && header.format_version == kFormatVersion &&
                       header.header_hash == HeaderHash(header) && GetNameHashFunc(header.name_hash_type);
  // ReadNames subtracts the size of the names from that of the archive, which must not wrap round.
  const bool is_whole = header.archive_size <= input.Size() && header.names_size <= header.archive_size;
  if (!is_ours || !is_whole) return std::nullopt;
  return header;
}

std::optional<std::vector<HalvoIndex>> ReadIndex(io::Input& input, const HalvoHeader& header) {
  // The product is taken in 64 bits so that it cannot wrap, and is checked before the records get
  // their memory.
  const std::uint64_t size = std::uint64_t{header.entry_count} * sizeof(HalvoIndex);
  if (size > kLargestBlock || !bytes::Fits(header.index_offset, size, header.archive_size)) return std::nullopt;
  std::vector<HalvoIndex> records(header.entry_count);
  if (!input.ReadExactlyAt(header.index_offset, records.data(), size)) return std::nullopt;
  if (TableHash(records.data(), size) != header.index_hash) return std::nullopt;

  return records;
}

constexpr std::size_t kRecordsInABucket = 4;

bool HasHashes(const HalvoIndex& record) { return record.compress_hash != 0 || record.uncompress_hash != 0; }

}  // namespace

bool HpkReader::Open(io::Input* input) {
  // An input that the reader already owns may be opened again, so it is kept; otherwise the owned
  // one is released.
  if (input != owned_input_.get()) owned_input_.reset();
  Forget();

  const auto header = input ? ReadHeader(*input) : std::nullopt;
  auto records = header ? ReadIndex(*input, *header) : std::nullopt;
  if (!records || !SortIntoBuckets(*records, header->archive_size)) return false;
  input_ = input;
  header_ = *header;
  indices_ = std::move(*records);
  // ReadNames hashes the table with this function, so it is set first, as are the input and the
  // header.
  name_hash = GetNameHashFunc(header_.name_hash_type);
  if (ReadNames()) return true;
  Forget();
  return false;
}

void HpkReader::Forget() {
  input_ = nullptr;
  header_ = {};
  indices_.clear();
  buckets_.clear();
  names_.clear();
  named_.clear();
}

/// Also checks that the records are sound and in order, in the same pass, which counts in a large archive.
bool HpkReader::SortIntoBuckets(std::span<const HalvoIndex> records, std::uint64_t archive_size) {
  // Takes the fewest buckets that average at most four records: 100 records give 5 bits, so 32
  // buckets and a shift of 27. Up to four records give one bucket and a shift of 32, which is why
  // ids are widened to 64 bits before they are shifted.
  unsigned bits = 0;
  while ((std::size_t{1} << bits) * kRecordsInABucket < records.size()) ++bits;
  bucket_shift_ = 32 - bits;
  // The extra element closes the last bucket: bucket b runs from buckets_[b] up to buckets_[b +
  // 1].
  buckets_.assign((std::size_t{1} << bits) + 1, 0);
  // Starting below zero admits id 0 first, and the comparison below refuses equal ids as well as
  // falling ones.
  std::int64_t previous_id = -1;
  std::size_t bucket = 0;
  for (std::uint32_t i = 0; i < records.size(); ++i) {
    const HalvoIndex& record = records[i];
    if (record.id <= previous_id || !IsSound(record, archive_size)) return false;
    previous_id = record.id;
    // Buckets that were passed over start here too, and so are empty. With record 0 in bucket 2
    // and record 1 in bucket 5, elements 0 to 2 become 0 and elements 3 to 5 become 1.
    for (const std::size_t own = std::uint64_t{record.id} >> bucket_shift_; bucket <= own;) buckets_[bucket++] = i;
  }
  while (bucket < buckets_.size()) buckets_[bucket++] = static_cast<std::uint32_t>(records.size());
  return true;
}

/// The names confirm look-ups, so a damaged table refuses the archive as a damaged index does.
bool HpkReader::ReadNames() {
  names_.assign(header_.names_size, '\0');
  named_with_ = name_hash;
  if (!input_->ReadExactlyAt(header_.archive_size - names_.size(), names_.data(), names_.size())) return false;
  if (TableHash(names_.data(), names_.size()) != header_.names_hash) return false;

  bytes::Reader in(bytes::AsBytes(names_));
  while (const auto name = in.TakeUntil('\0')) {
    // Each name that the table yields is followed by its NUL there, so it needs no copy to be hashed.
    const auto offset = static_cast<std::uint32_t>(name->data() - names_.data());
    named_.push_back({static_cast<std::uint32_t>(named_with_(name->data())), offset});
  }
  // IsNamedAs finds the names of an id by binary search, which needs this order.
  std::sort(named_.begin(), named_.end(), [](const NamedEntry& left, const NamedEntry& right) {
    return std::pair(left.id, left.offset) < std::pair(right.id, right.offset);
  });
  return true;
}

// The reader takes ownership only after success. On failure the input dies here, and the other
// Open has already dropped its pointer to it.
bool HpkReader::Open(io::Opener* opener, const std::string& path) {
  std::unique_ptr<io::Input> input(opener ? opener->OpenInput(path) : nullptr);
  if (!Open(input.get())) return false;
  owned_input_ = std::move(input);
  return true;
}

// Two names can share an id, so a record that is found by hash still has its name confirmed.
const HalvoIndex* HpkReader::GetIndex(const char* name) const {
  const HalvoIndex* record = GetIndex(static_cast<std::uint32_t>(name_hash(name)));
  return record && IsNamedAs(*record, name) ? record : nullptr;
}

/// An entry that was added by its id alone has no name to compare, and is found by any name with that id.
bool HpkReader::IsNamedAs(const HalvoIndex& record, const char* name) const {
  // A name of the table has the id that `named_with_` gives it, so only the names of that id need comparing.
  const bool same_hash = name_hash == named_with_;
  // When `name_hash` has been changed since opening, the table still holds ids from the earlier
  // function, so the name is hashed again with that one.
  const auto id = same_hash ? record.id : static_cast<std::uint32_t>(named_with_(name));
  struct ById {
    bool operator()(const NamedEntry& named, std::uint32_t wanted) const { return named.id < wanted; }
    bool operator()(std::uint32_t wanted, const NamedEntry& named) const { return wanted < named.id; }
  };
  const auto [first, last] = std::equal_range(named_.begin(), named_.end(), id, ById{});
  const std::string_view wanted(name);
  if (std::any_of(first, last, [&](const NamedEntry& named) { return names_.data() + named.offset == wanted; })) {
    return true;
  }
  // Names with this id exist but none matched, so the name is refused; no names at all means an
  // entry without one.
  if (same_hash) return first == last;
  // The sorted ids are of no use for the changed function, so each name is hashed again to see
  // whether one belongs to this record.
  return std::none_of(named_.begin(), named_.end(), [&](const NamedEntry& named) {
    return static_cast<std::uint32_t>(name_hash(names_.data() + named.offset)) == record.id;
  });
}

const HalvoIndex* HpkReader::GetIndex(std::uint32_t id) const {
  // A refused Open can leave buckets_ partly filled, so the empty index decides.
  if (indices_.empty()) return nullptr;
  const std::size_t bucket = std::uint64_t{id} >> bucket_shift_;
  const auto end = indices_.begin() + buckets_[bucket + 1];
  const auto found =
      std::lower_bound(indices_.begin() + buckets_[bucket], end, id,
                       [](const HalvoIndex& record, std::uint32_t wanted) { return record.id < wanted; });
  return found != end && found->id == id ? &*found : nullptr;
}

// The caller supplies the record, which need not come from this index, so it is checked again.
// Entries stored without compression are exempt from the ceiling.
bool HpkReader::CanHold(const HalvoIndex& record) const {
  const bool fits =
      record.decompress_type == DECOMPRESS_TYPE_NONE || record.uncompress_size <= io::GetEntryCeilings().data;
  return input_ && IsSound(record, header_.archive_size) && fits;
}

// The destination needs room for the uncompressed size. It is written before the hash is compared,
// so after a failure its contents must not be used.
bool HpkReader::Load(char* destination, const HalvoIndex* record) const {
  return record && CanHold(*record) && Decode(destination, *record) && MatchesHashes(destination, *record);
}

bool HpkReader::Decode(char* destination, const HalvoIndex& record) const {
  const auto read_decrypted = [&](char* buffer) {
    return input_->ReadExactlyAt(record.Offset(), buffer, record.compress_size) &&
           Decrypt(record.encrypt_type, buffer, record.compress_size, key);
  };
  // A stored entry is read and decrypted in place in the destination, with no second buffer.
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

// A record with both hashes zero borrows those of the indexed record with its id, if that starts
// at the same offset. Nothing means that the contents go unchecked.
std::optional<std::uint32_t> HpkReader::ContentHash(const HalvoIndex& record) const {
  const HalvoIndex* hashed = &record;
  if (!HasHashes(record)) {
    hashed = GetIndex(record.id);
    if (!hashed || hashed->Offset() != record.Offset() || !HasHashes(*hashed)) return std::nullopt;
  }
  return hashed->uncompress_hash;
}

// Gives stored bytes as they are, neither decrypted nor checked, and returns 0 for a negative
// offset or when nothing is open.
std::uint64_t HpkReader::LoadRaw(char* destination, std::int64_t offset, std::uint64_t size) const {
  return input_ && offset >= 0 ? input_->ReadAt(offset, destination, size) : 0;
}

std::vector<std::string> HpkReader::FileNames() const {
  std::vector<std::string> names;
  bytes::Reader in(bytes::AsBytes(names_));
  while (const auto name = in.TakeUntil('\0')) names.emplace_back(*name);
  return names;
}

}  // namespace halvo
