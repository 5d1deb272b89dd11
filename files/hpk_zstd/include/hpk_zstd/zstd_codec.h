// Zstandard for the package library. Thread-safe. Failures of the codec are logged on `io::LogChannel`.
#pragma once

#include "hpk_zstd/export.h"

namespace halvo {

/// Registers the compressor, the decompressor and the streaming decompressor. It may be called again.
///
/// The decompressor refuses a frame that decodes to fewer bytes than expected, as zlib and LZ4 do.
HPK_ZSTD_API void RegisterZSTD();

/// The level of every later compression, 19 at first. It goes to Zstandard unchecked.
HPK_ZSTD_API int GetZSTDCompressLevel();
HPK_ZSTD_API void SetZSTDCompressLevel(int level);

}  // namespace halvo
