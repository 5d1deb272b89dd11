// What the reader and the writer agree on.
#pragma once

#include <cstddef>
#include <limits>
#include <string_view>

#include "hpk/codec.h"
#include "hpk/format.h"

namespace halvo {

inline constexpr std::array<char, 4> kMagic = {'H', 'V', 'P', 'K'};
inline constexpr std::uint32_t kFormatVersion = 1;

/// The most that an entry, the index or the names can hold.
inline constexpr std::uint64_t kLargestBlock = std::numeric_limits<std::uint32_t>::max();

/// The hash of an entry, stored or decoded.
inline std::uint32_t EntryHash(std::string_view data) {
  return NameHashMurmur3(data.data(), static_cast<std::uint32_t>(data.size()));
}

/// The hash of the header, the index or the names.
inline std::uint32_t TableHash(const void* data, std::size_t size) {
  return NameHashXXH(static_cast<const char*>(data), static_cast<std::uint32_t>(size));
}

inline std::uint32_t HeaderHash(const HalvoHeader& header) {
  return TableHash(&header, offsetof(HalvoHeader, header_hash));
}

/// Whether a record that lies in an archive of `archive_size` bytes could be decoded.
inline bool IsSound(const HalvoIndex& record, std::uint64_t archive_size) {
  return record.Offset() + record.compress_size <= archive_size && record.encrypt_type <= ENC_AES &&
         CanExpandTo(record.decompress_type, record.compress_size, record.uncompress_size);
}

}  // namespace halvo
