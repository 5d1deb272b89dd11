// ccz files: one compressed file behind a header, enciphered ("CCZp") or not ("CCZ!"). See docs/packages.md. The
// functions keep no state, so any thread may call them; they log only a refusal by the ceiling and throw only for
// memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "hpk/cipher.h"
#include "hvio/stream.h"

namespace halvo {

inline constexpr std::size_t kCczHeaderSize = 16;

/// Once initialised it is only read, so threads may share it.
struct CczCryptor {
  HpkKey key = {};
  unsigned char pad[4096] = {};
};

/// Fills the pad from the key. Call it after every change of the key.
HPK_API void InitCczCryptor(CczCryptor& cryptor);

/// Whether the bytes start with one of the two signatures.
HPK_API bool HasCczSignature(std::string_view bytes);

/// The contents with a zero behind them, for the caller to `delete[]`. Null, with `*out_size` 0, for anything that is
/// not a sound ccz file, was enciphered with another key or would decode to more than the ceiling of the file's name,
/// or of data without one (hvio/entry_ceiling.h), which logs a refusal.
HPK_API char* LoadCcz(const char* data, std::size_t size, const CczCryptor& cryptor, std::size_t* out_size,
                      std::string_view name = {});
/// The input's path is the file's name.
HPK_API char* LoadCcz(io::Input& input, const CczCryptor& cryptor, std::size_t* out_size);

/// The ccz file of some contents, enciphered if there is a cryptor. Empty for contents of 4 GiB or more.
HPK_API std::string MakeCcz(std::string_view contents, const CczCryptor* cryptor);

}  // namespace halvo
