// The records of an hpk archive, as they lie in the file. docs/packages.md describes the whole format.
#pragma once

#include <array>
#include <cstdint>

#include "namehash/namehash.h"

namespace halvo {

/// How to compress. Several compressors may share one decompressor, so an archive records a `HalvoDecompressType`.
enum HalvoCompressType : std::uint16_t {
  COMPRESS_TYPE_NONE = 0,
  COMPRESS_TYPE_ZLIB = 1,
  COMPRESS_TYPE_LZ4_HC = 2,
  COMPRESS_TYPE_LZ4_FAST = 3,
  COMPRESS_TYPE_ZSTD = 4,
};

enum HalvoDecompressType : std::uint16_t {
  DECOMPRESS_TYPE_NONE = 0,
  DECOMPRESS_TYPE_ZLIB = 1,
  DECOMPRESS_TYPE_LZ4 = 2,
  DECOMPRESS_TYPE_ZSTD = 3,
};

enum HalvoEncryptType : std::uint8_t { ENC_NONE = 0, ENC_SIMPLE = 1, ENC_RC4 = 2, ENC_AES = 3 };

/// One entry. Its contents are compressed first and encrypted afterwards.
struct HalvoIndex {
  std::uint32_t id = 0;  ///< The hash of the entry's name.
  std::uint32_t offset_low = 0;
  std::uint32_t compress_size = 0;  ///< Of the stored bytes.
  std::uint32_t uncompress_size = 0;
  std::uint32_t compress_hash = 0;    ///< HASH_MURMUR3 of the stored bytes.
  std::uint32_t uncompress_hash = 0;  ///< HASH_MURMUR3 of the contents. A record with two zeros has no hashes.
  HalvoDecompressType decompress_type = DECOMPRESS_TYPE_NONE;
  HalvoEncryptType encrypt_type = ENC_NONE;
  std::uint8_t offset_high = 0;

  static constexpr std::uint64_t kLastOffset = (std::uint64_t{1} << 40) - 1;

  std::uint64_t Offset() const { return std::uint64_t{offset_high} << 32 | offset_low; }

  void SetOffset(std::uint64_t offset) {
    offset_low = static_cast<std::uint32_t>(offset);
    offset_high = static_cast<std::uint8_t>(offset >> 32);
  }

  /// Whether the stored bytes are the contents.
  bool IsPlain() const { return decompress_type == DECOMPRESS_TYPE_NONE && encrypt_type == ENC_NONE; }
};
static_assert(sizeof(HalvoIndex) == 28);

/// The start of an archive. Its three hashes are HASH_XXH.
struct HalvoHeader {
  std::array<char, 4> magic = {};
  std::uint32_t format_version = 0;
  NameHashType name_hash_type = HASH_MURMUR3;
  std::array<std::uint32_t, 3> version = {};  ///< Of the contents; the library only carries it.
  std::uint32_t entry_count = 0;
  std::uint32_t names_size = 0;  ///< The names are the last bytes of the archive.
  std::uint64_t index_offset = 0;
  std::uint64_t archive_size = 0;
  std::uint32_t index_hash = 0;
  std::uint32_t names_hash = 0;
  std::uint32_t reserved = 0;
  std::uint32_t header_hash = 0;  ///< Of the bytes before it.
};
static_assert(sizeof(HalvoHeader) == 64);

inline NameHashType GetNameHashTypeByHeader(const HalvoHeader& header) { return header.name_hash_type; }

}  // namespace halvo
