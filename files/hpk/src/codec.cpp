/*
 * Compresses and decompresses archive entries through tables that turn a type number into a
 * function, shared by the whole process. HalvoCompress and HalvoDecompress call what the type's
 * slot holds; with an empty slot, the none type is copied as it is and another type fails. The
 * built-in codecs are in the tables from the start, and the Register and Relate functions add to
 * them or replace them at run time. The slots are atomic, so one thread may register while another
 * looks up.
 */
#include "hpk/codec.h"

#include <lz4.h>
#include <lz4hc.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <climits>

#include "bytes/checked.h"
#include "bytes/inflate.h"

namespace halvo {
namespace {

bool CompressZlib(const char* source, std::size_t source_size, char* destination, std::size_t* destination_size) {
  // compress2 takes the room of the destination from this variable and leaves the written length
  // in it. The caller's size changes on success alone.
  uLongf size = *destination_size;
  const int status = compress2(reinterpret_cast<Bytef*>(destination), &size, reinterpret_cast<const Bytef*>(source),
                               source_size, Z_BEST_COMPRESSION);
  if (status == Z_OK) *destination_size = size;
  return status == Z_OK;
}

bool DecompressZlib(const char* source, std::size_t source_size, char* destination, std::size_t uncompressed_size) {
  const bytes::Inflated inflated = bytes::Inflate(
      bytes::AsBytes(source, source_size),
      bytes::MutableView(reinterpret_cast<std::byte*>(destination), uncompressed_size), bytes::Deflate::Zlib);
  // Both tests count: a stream that ends early gives too few bytes, and one that has filled the
  // buffer without reaching its end does not match the recorded size.
  return inflated.status == Z_STREAM_END && inflated.size == uncompressed_size;
}

template <bool kHighCompression>
bool CompressLz4(const char* source, std::size_t source_size, char* destination, std::size_t* destination_size) {
  const auto length = bytes::Narrow<int>(source_size);
  if (!length) return false;
  // LZ4 counts in int. More room than INT_MAX can be cut to it, but a longer source is refused
  // above, since narrowing would change what is compressed.
  const auto capacity = static_cast<int>(std::min<std::size_t>(*destination_size, INT_MAX));
  const int size = kHighCompression ? LZ4_compress_HC(source, destination, *length, capacity, LZ4HC_CLEVEL_DEFAULT)
                                    : LZ4_compress_default(source, destination, *length, capacity);
  if (size > 0) *destination_size = size;
  return size > 0;
}

bool DecompressLz4(const char* source, std::size_t source_size, char* destination, std::size_t uncompressed_size) {
  const auto length = bytes::Narrow<int>(source_size);
  const auto size = bytes::Narrow<int>(uncompressed_size);
  // LZ4 returns a negative number for malformed input and the decoded length otherwise, so this
  // one comparison refuses damage and a short result alike.
  return length && size && LZ4_decompress_safe(source, destination, *length, *size) == *size;
}

/// One value for each type. Type 0 and unregistered types have `Value{}`.
template <class Value>
struct Table {
  Value Get(std::uint16_t type) const { return type < std::size(slots) ? slots[type].load() : Value{}; }

  void Set(std::uint16_t type, Value value) {
    // Slot 0 cannot be set, so the none type keeps its plain copy. A type of 256 or more is
    // dropped without a sign to the caller.
    if (type > 0 && type < std::size(slots)) slots[type] = value;
  }

  std::atomic<Value> slots[256];
};

constinit Table<HalvoCompressFunc> compressors = {{nullptr, CompressZlib, CompressLz4<true>, CompressLz4<false>}};
constinit Table<HalvoDecompressFunc> decompressors = {{nullptr, DecompressZlib, DecompressLz4}};
// Indexed by compression type. Both LZ4 compressors, in slots 2 and 3, write the same block format
// and so share one decompressor. An unrelated type reads as DECOMPRESS_TYPE_NONE, by which
// HpkWriter::AddRawFile recognises it.
constinit Table<HalvoDecompressType> relations = {
    {DECOMPRESS_TYPE_NONE, DECOMPRESS_TYPE_ZLIB, DECOMPRESS_TYPE_LZ4, DECOMPRESS_TYPE_LZ4}};
constinit Table<HalvoDecompressContextCreator> context_creators = {};

}  // namespace

HalvoDecompressContext::~HalvoDecompressContext() = default;

void RegisterCompress(HalvoCompressType type, HalvoCompressFunc compress) { compressors.Set(type, compress); }

void RegisterDecompress(HalvoDecompressType type, HalvoDecompressFunc decompress) {
  decompressors.Set(type, decompress);
}

void RelateCompress(HalvoCompressType compress_type, HalvoDecompressType decompress_type) {
  relations.Set(compress_type, decompress_type);
}

void RegisterDecompressContextCreator(HalvoDecompressType type, HalvoDecompressContextCreator create) {
  context_creators.Set(type, create);
}

HalvoCompressFunc GetHalvoCompressFunc(HalvoCompressType type) { return compressors.Get(type); }

HalvoDecompressFunc GetHalvoDecompressFunc(HalvoDecompressType type) { return decompressors.Get(type); }

HalvoDecompressType GetRelatedDecompressType(HalvoCompressType type) { return relations.Get(type); }

HalvoDecompressContextCreator GetDecompressContextCreator(HalvoDecompressType type) {
  return context_creators.Get(type);
}

bool HalvoCompress(HalvoCompressType type, const char* source, std::size_t source_size, char* destination,
                   std::size_t* destination_size) {
  if (const auto compress = compressors.Get(type)) return compress(source, source_size, destination, destination_size);
  if (type != COMPRESS_TYPE_NONE || source_size > *destination_size) return false;
  std::copy_n(source, source_size, destination);
  *destination_size = source_size;
  return true;
}

bool HalvoDecompress(HalvoDecompressType type, const char* source, std::size_t source_size, char* destination,
                     std::size_t uncompressed_size) {
  if (const auto decompress = decompressors.Get(type)) {
    return decompress(source, source_size, destination, uncompressed_size);
  }
  // The sizes must be equal here, as a plain copy can neither grow nor shrink.
  if (type != DECOMPRESS_TYPE_NONE || source_size != uncompressed_size) return false;
  std::copy_n(source, source_size, destination);
  return true;
}

// Tells from the sizes alone whether a record is plausible. For zlib, 8 stored bytes give at most
// 8 * 1032 = 8256, so a claim of 100,000 is refused. The ratios are 64-bit, so the products of
// 32-bit sizes cannot overflow.
bool CanExpandTo(HalvoDecompressType type, std::uint32_t stored_size, std::uint32_t uncompressed_size) {
  // The formats' best cases. Zstandard's, four bytes for a run of 128 KiB, also serves for codecs that we do not know.
  constexpr std::uint64_t kBestZlibRatio = 1032, kBestLz4Ratio = 255, kBestZstdRatio = 32768;
  switch (type) {
    case DECOMPRESS_TYPE_NONE: return uncompressed_size == stored_size;
    case DECOMPRESS_TYPE_ZLIB: return uncompressed_size <= stored_size * kBestZlibRatio;
    case DECOMPRESS_TYPE_LZ4: return uncompressed_size <= stored_size * kBestLz4Ratio;
    default: return uncompressed_size <= stored_size * kBestZstdRatio;
  }
}

}  // namespace halvo
