#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "hpk/cipher.h"
#include "hpk/format.h"
#include "hvio/opener.h"

namespace halvo {

/// Builds an hpk archive. The file becomes an archive with `Flush`; the destructor only closes it.
///
/// For one thread at a time. While it is not open, and once a write has failed, nothing can be added or flushed. Calls
/// fail by giving false; the writer logs nothing itself. It owns the output that it opens.
class HPK_API HpkWriter {
 public:
  /// Creates or empties the file and keeps `index_room` bytes for the index behind the header. An index that outgrows
  /// its room goes behind the entries instead. `reserved` is not used.
  bool Open(io::Opener* opener, const std::string& path, const void* reserved, std::uint32_t index_room);

  /// Compresses and encrypts some contents, and adds them under the hash of `name`, which the archive lists.
  bool AddFile(const std::string& name, std::string_view contents, HalvoCompressType compression = COMPRESS_TYPE_NONE,
               HalvoEncryptType cipher = ENC_NONE);

  /// Adds `record.compress_size` bytes that are in their stored form already. The record's `decompress_type` holds the
  /// *compression* code, and its offset is ignored. Refuses an id that is taken (two names may share a hash), an
  /// unknown code, and sizes that disagree. A name, when given, is listed, and readers then find the entry by it alone.
  bool AddRawFile(const HalvoIndex& record, const char* stored, const char* name = nullptr);

  /// Completes the archive. Entries that are added afterwards need another flush.
  bool Flush();

  // Where an entry's stored bytes lie. False when there is no such entry, or its offset needs more than 32 bits.
  bool GetIndexInfo(const char* name, std::uint32_t& offset, std::uint32_t& size) const;
  bool GetIndexInfoById(std::uint32_t id, std::uint32_t& offset, std::uint32_t& size) const;

  /// Declares the hash that turns names into ids, HASH_MURMUR3 at first. An unknown type is ignored.
  void SetType(NameHashType type);
  void SetVersion(std::uint32_t first, std::uint32_t second, std::uint32_t third);

  HpkKey key = {};

 private:
  std::uint32_t IdOf(const char* name) const;
  bool WriteAt(std::uint64_t offset, std::string_view data);
  bool Append(std::string_view data);

  std::unique_ptr<io::Output> output_;
  HalvoHeader header_;
  std::uint32_t index_room_ = 0;
  std::uint64_t size_ = 0;  ///< Of the file. Between calls it is also the output's position.
  std::map<std::uint32_t, HalvoIndex> records_;
  std::string names_;
};

}  // namespace halvo
