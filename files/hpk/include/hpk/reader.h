#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hpk/cipher.h"
#include "hpk/format.h"
#include "hvio/opener.h"

namespace halvo {

/// Reads an hpk archive. While it is not open it is an archive without entries or bytes.
///
/// Any number of threads may call the const members at once, and none of them waits for another. `Open` and changes to
/// the two data members need the reader to themselves. Calls fail by giving false, null or nothing; the reader logs
/// nothing itself, and throws only when memory runs out.
class HPK_API HpkReader {
 public:
  // Both let go of an earlier archive. They refuse one that was never flushed or is cut short, and a damaged index.

  /// The caller keeps the input alive; its position is not used.
  bool Open(io::Input* input);
  /// The reader owns the input that it opens, until the next `Open` or its end.
  bool Open(io::Opener* opener, const std::string& path);

  /// Null while it is not open.
  io::Input* GetHandler() const { return input_; }
  const HalvoHeader& Header() const { return header_; }
  /// All records, by ascending id. They stay where they are until the next `Open`.
  std::span<const HalvoIndex> Indices() const { return indices_; }

  // Null when there is no such entry. The record lives until the next `Open`.

  /// An entry that the archive names is found by that name alone: another name with the same id is not found. The
  /// names are not held: each named entry keeps a 64-bit check of its name, keyed for this process (namehash/keyed.h),
  /// so that another name is taken for it with a chance of 2^-64, which no one can raise by choosing the name. An entry
  /// that was added by its id alone is found by any name with that id. Once `name_hash` is another function, the first
  /// look-up reads the names again to see whether it gives every name the same id; if not, so does every look-up. A
  /// table that can no longer be read then finds nothing.
  const HalvoIndex* GetIndex(const char* name) const;
  const HalvoIndex* GetIndex(std::uint32_t id) const;

  /// Whether a record lies inside this archive, has sizes that agree, and, if it is compressed, decompresses to no more
  /// than the ceiling of its name, or of data without one (hvio/entry_ceiling.h), which logs a refusal. Ask before
  /// allocating for a record.
  bool CanHold(const HalvoIndex& record, std::string_view name = {}) const;

  /// Decodes an entry into `record->uncompress_size` bytes. False when the record is null or does not fit, the entry is
  /// damaged or the key is wrong. A record without hashes borrows those of the archive's own record of the entry.
  bool Load(char* destination, const HalvoIndex* record) const;

  /// The hash that an entry's contents have to have; nothing for a record without hashes, which borrows those of the
  /// archive's own record of the entry as `Load` does. Those who read plain entries themselves check with it.
  std::optional<std::uint32_t> ContentHash(const HalvoIndex& record) const;

  /// Copies up to `size` bytes of the file as they are, and gives their count.
  std::uint64_t LoadRaw(char* destination, std::int64_t offset, std::uint64_t size) const;

  /// The names of the entries that were added by name, in the order of their adding. They are read again from the
  /// input: none when the table can no longer be read whole and unchanged.
  std::vector<std::string> FileNames() const;

  /// Sets `name_hash` to the function of `type`, or gives false for an unknown type. Each library that links the hashes
  /// has copies of its own, and only this library's are known to be the archive's function without reading the names
  /// again, so a caller that chooses a function by its type does it here.
  bool UseNameHash(NameHashType type);

  /// Turns a name into an id; never null. `Open` sets it to the function that the archive declares.
  NameHashFunc name_hash = GetNameHashFunc(HASH_MURMUR3);
  HpkKey key = {};

 private:
  bool SortIntoBuckets(std::span<const HalvoIndex> records, std::uint64_t archive_size);
  bool Decode(char* destination, const HalvoIndex& record) const;
  bool MatchesHashes(const char* contents, const HalvoIndex& record) const;
  void Forget();
  std::optional<std::string> ReadNames() const;
  bool CheckNames();
  void AddCheck(std::size_t at, std::uint64_t check);
  std::size_t Find(std::uint32_t id) const;
  bool IsNamedAs(std::size_t at, const char* name) const;
  bool IsNamedAsByTable(const HalvoIndex& record, const char* name) const;
  bool HashesAsTheChecks() const;

  std::unique_ptr<io::Input> owned_input_;
  io::Input* input_ = nullptr;
  HalvoHeader header_;
  std::vector<HalvoIndex> indices_;
  /// Where the records whose ids share their top bits begin, one bucket for about four records, and the end behind the
  /// last bucket. In a large archive a lookup then touches a few cache lines rather than one for each halving.
  std::vector<std::uint32_t> buckets_;
  unsigned bucket_shift_ = 32;
  /// For each record, the keyed check of its name, or `kUnnamed` for a record that the names do not name.
  std::vector<std::uint64_t> checks_;
  /// A record that several names of the table name has the checks of the others here, by record. A sound archive has
  /// none, since the writer refuses a second name with a taken id.
  std::vector<std::pair<std::uint32_t, std::uint64_t>> more_checks_;
  NameHashFunc named_with_ = nullptr;
  /// Another function than `named_with_` that gives each name of the table the same id: the same function, as each
  /// library that links the hashes has a copy of its own, or one that agrees on these names.
  mutable std::atomic<NameHashFunc> agreeing_hash_ = nullptr;
};

}  // namespace halvo
