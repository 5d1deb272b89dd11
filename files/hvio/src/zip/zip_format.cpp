/*
 * Finds the entries of a zip archive and unpacks single ones. WalkZipHeaders goes from one local
 * header to the next, without the central directory, and hands each name and ZipEntry to a
 * visitor. ReadZipEntry later takes such an entry and returns its contents, copied or inflated by
 * its method. Failures come back as null, and several of them are logged with the entry's name.
 */
#include "hvio/zip_format.h"

#include <zlib.h>

#include <algorithm>
#include <array>

#include "bytes/checked.h"
#include "bytes/inflate.h"
#include "bytes/reader.h"
#include "hvio/entry_ceiling.h"
#include "hvio/log_channel.h"
#include "hvio/memory_input.h"
#include "hvlogbase/log.h"

namespace halvo::io {
namespace {

constexpr std::string_view kLocalSignature = "PK\x03\x04";
constexpr std::string_view kDescriptorSignature = "PK\x07\x08";
constexpr std::size_t kLocalHeaderSize = 30;
// The flag for a header written before the sizes were known; they then follow the data in a
// descriptor.
constexpr std::uint16_t kSizesFollowData = 1 << 3;
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;

/// Deflate's best case: two bits stand for 258 bytes.
constexpr std::uint64_t kBestDeflateRatio = 1032;

struct LocalHeader {
  ZipEntry entry;
  // The two lengths serve only to find the name and the data, so they stay out of ZipEntry.
  std::uint16_t name_length;
  std::uint16_t extra_length;
};

// Gives nothing for a short read or a wrong signature, which is how the walk learns that the
// headers have ended.
std::optional<LocalHeader> ReadLocalHeader(Input& archive, std::uint64_t offset) {
  std::array<std::byte, kLocalHeaderSize> raw;
  if (!archive.ReadExactlyAt(offset, raw.data(), raw.size())) return std::nullopt;
  bytes::Reader in(raw);
  LocalHeader header = {};
  ZipEntry& entry = header.entry;
  std::uint16_t version;
  if (!in.Match(kLocalSignature) ||
      !in.ReadInto(version, entry.flags, entry.method, entry.dos_time, entry.dos_date, entry.crc32,
                   entry.compressed_size, entry.uncompressed_size, header.name_length, header.extra_length)) {
    return std::nullopt;
  }
  // With the size left to the descriptor there is no telling where the data ends, so neither this
  // entry nor a following one can be located.
  if ((entry.flags & kSizesFollowData) && entry.compressed_size == 0) return std::nullopt;
  // The data starts after the fixed part, the name and the extra field: a header at 100 with a
  // 5-byte name and 4 extra bytes puts it at 139.
  entry.offset = offset + kLocalHeaderSize + header.name_length + header.extra_length;
  return header;
}

/// A header that leaves the sizes to a data descriptor may leave the CRC to it as well, with or without a signature.
void ReadDescriptorChecksum(Input& archive, ZipEntry& entry) {
  if (!(entry.flags & kSizesFollowData) || entry.crc32 != 0) return;
  std::array<std::byte, 8> raw;
  // When the descriptor cannot be read the CRC stays 0, and the comparison on reading decides.
  if (!archive.ReadExactlyAt(entry.offset + entry.compressed_size, raw.data(), raw.size())) return;
  // The CRC is in bytes 4 to 7 behind a signature and in bytes 0 to 3 without one; eight bytes
  // cover both forms.
  const bool is_signed = bytes::AsText(raw).starts_with(kDescriptorSignature);
  entry.crc32 = bytes::Load<std::uint32_t>(raw.data() + (is_signed ? kDescriptorSignature.size() : 0));
}

std::shared_ptr<char> ReadBytes(Input& archive, std::uint64_t offset, std::uint32_t size) {
  auto contents = NewSharedBytes(size);
  return archive.ReadExactlyAt(offset, contents.get(), size) ? contents : nullptr;
}

// Returns a null pointer constant so that callers can log and fail in one statement.
std::nullptr_t InflateFailed(int status, const std::string& name) {
  log::LogError(LogChannel,
                status == Z_DATA_ERROR ? "Z_DATA_ERROR Failed to inflate file %s" : "Failed to inflate file %s",
                name.c_str());
  return nullptr;
}

std::shared_ptr<char> Inflate(Input& archive, const ZipEntry& entry, const std::string& name) {
  if (entry.uncompressed_size == 0) return NewSharedBytes(0);
  // Refuses an impossible size before memory is taken for it: 1,000 compressed bytes can give
  // 1,032,000 at most. The ratio's type makes this a 64-bit product.
  if (entry.uncompressed_size > entry.compressed_size * kBestDeflateRatio) return InflateFailed(Z_BUF_ERROR, name);
  if (!FitsEntryCeiling(archive.Path(), name, entry.uncompressed_size)) return nullptr;
  const auto deflated = ReadBytes(archive, entry.offset, entry.compressed_size);
  if (!deflated) return nullptr;
  auto contents = NewSharedBytes(entry.uncompressed_size);

  // Zip entries hold bare deflate data without the zlib header and trailer, hence Raw.
  const bytes::Inflated inflated = bytes::Inflate(
      bytes::AsBytes(deflated.get(), entry.compressed_size),
      bytes::MutableView(reinterpret_cast<std::byte*>(contents.get()), entry.uncompressed_size), bytes::Deflate::Raw);
  // What counts is that the expected number of bytes came out; a status other than Z_DATA_ERROR
  // does not spoil a full buffer.
  const bool filled = inflated.size == entry.uncompressed_size && inflated.status != Z_DATA_ERROR;
  if (!filled) return InflateFailed(inflated.status, name);
  if (!inflated.released) {
    log::LogError(LogChannel, "Failed to inflateEnd file %s", name.c_str());
    return nullptr;
  }
  return MatchesZipChecksum(contents.get(), entry, name) ? contents : nullptr;
}

}  // namespace

// Walks the range from offset for size bytes and stops quietly at the first place that is not a
// usable header. Entries visited before that stay with the visitor.
void WalkZipHeaders(Input& archive, std::uint64_t offset, std::uint64_t size, const ZipVisitor& visit) {
  // Has to come first, because the subtraction below is unsigned and would wrap for an offset past
  // the end.
  if (offset > archive.Size()) return;
  const std::uint64_t end = offset + std::min(size, archive.Size() - offset);
  for (auto header = ReadLocalHeader(archive, offset); header; header = ReadLocalHeader(archive, offset)) {
    ZipEntry& entry = header->entry;
    // Data that reaches beyond the range ends the walk before the visitor sees the entry.
    if (!bytes::Fits(entry.offset, entry.compressed_size, end)) return;
    ReadDescriptorChecksum(archive, entry);
    std::string name(header->name_length, '\0');
    if (!archive.ReadExactlyAt(offset + kLocalHeaderSize, name.data(), name.size())) return;
    // Cuts the name at its first zero byte. Without one, find gives npos and min keeps the full
    // length.
    name.resize(std::min(name.find('\0'), name.size()));

    log::Log(LogChannel, -1,
             "Find zipped file %s, compress_method %d, compress_size %d, uncompress_size %d, flags %d, offset %d",
             name.c_str(), entry.method, static_cast<int>(entry.compressed_size),
             static_cast<int>(entry.uncompressed_size), entry.flags, static_cast<int>(entry.offset));
    // The name is moved away here, so it has to be logged before.
    visit(std::move(name), entry);
    offset = entry.offset + entry.compressed_size;
  }
}

bool MatchesZipChecksum(const char* contents, const ZipEntry& entry, const std::string& name) {
  const uLong crc = crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(contents), entry.uncompressed_size);
  if (crc == entry.crc32) return true;
  log::LogError(LogChannel, "CRC of file %s does not match", name.c_str());
  return false;
}

std::shared_ptr<char> ReadZipEntry(Input& archive, const ZipEntry& entry, const std::string& name) {
  switch (entry.method) {
    case kMethodStored: {
      // The method number alone is not enough: IsStored must agree before the bytes are taken as
      // they are.
      auto contents = entry.IsStored() ? ReadBytes(archive, entry.offset, entry.uncompressed_size) : nullptr;
      return contents && MatchesZipChecksum(contents.get(), entry, name) ? contents : nullptr;
    }
    case kMethodDeflated: return Inflate(archive, entry, name);
    default:
      log::LogError(LogChannel, "Compress method %d is not available for file %s", entry.method, name.c_str());
      return nullptr;
  }
}

}  // namespace halvo::io
