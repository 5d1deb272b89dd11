// The process-wide registry of compressors and decompressors. zlib and LZ4 are built in; hpk_zstd adds Zstandard.
//
// Thread-safe, and a look-up takes no lock. Registering a type again replaces it; types above 255 cannot be registered.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hpk/export.h"
#include "hpk/format.h"

namespace halvo {

/// `*destination_size` is the capacity on entry and the compressed size on success.
using HalvoCompressFunc = bool (*)(const char* source, std::size_t source_size, char* destination,
                                   std::size_t* destination_size);

/// True when all of the destination is filled.
using HalvoDecompressFunc = bool (*)(const char* source, std::size_t source_size, char* destination,
                                     std::size_t uncompressed_size);

/// A decompressor that works piece by piece, for one thread at a time. Its holder ends it with `Destroy`.
class HPK_API HalvoDecompressContext {
 public:
  virtual ~HalvoDecompressContext();

  virtual void Destroy() = 0;
  /// Makes it ready for another stream.
  virtual bool ResetStream() = 0;
  /// The bytes have to stay until `Decompress` reports them consumed.
  virtual void SetInput(const char* source, std::size_t size) = 0;
  /// Gives the number of bytes written, or -1. Once finished, it gives 0 and leaves `*input_consumed` alone.
  virtual std::int64_t Decompress(char* destination, std::size_t capacity, bool* input_consumed) = 0;
  virtual bool IsFinished() const = 0;
};

using HalvoDecompressContextCreator = HalvoDecompressContext* (*)();

HPK_API void RegisterCompress(HalvoCompressType type, HalvoCompressFunc compress);
HPK_API void RegisterDecompress(HalvoDecompressType type, HalvoDecompressFunc decompress);
/// Says which decompressor undoes a compressor.
HPK_API void RelateCompress(HalvoCompressType compress_type, HalvoDecompressType decompress_type);
HPK_API void RegisterDecompressContextCreator(HalvoDecompressType type, HalvoDecompressContextCreator create);

// These give null, or DECOMPRESS_TYPE_NONE, for type 0 and for a type that nobody has registered.
HPK_API HalvoCompressFunc GetHalvoCompressFunc(HalvoCompressType type);
HPK_API HalvoDecompressFunc GetHalvoDecompressFunc(HalvoDecompressType type);
HPK_API HalvoDecompressType GetRelatedDecompressType(HalvoCompressType type);
HPK_API HalvoDecompressContextCreator GetDecompressContextCreator(HalvoDecompressType type);

// One buffer through the registered function. Type 0 copies; a type that nobody has registered fails.
HPK_API bool HalvoCompress(HalvoCompressType type, const char* source, std::size_t source_size, char* destination,
                           std::size_t* destination_size);
HPK_API bool HalvoDecompress(HalvoDecompressType type, const char* source, std::size_t source_size, char* destination,
                             std::size_t uncompressed_size);

/// Room that is enough for what any compressor makes of `size` bytes.
constexpr std::size_t CompressCapacity(std::size_t size) { return size + size / 2 + 1024; }

/// Whether that many stored bytes could come to that size at all. Ask before allocating for a size that a file claims.
HPK_API bool CanExpandTo(HalvoDecompressType type, std::uint32_t stored_size, std::uint32_t uncompressed_size);

}  // namespace halvo
