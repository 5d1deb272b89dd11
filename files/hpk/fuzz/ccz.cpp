#include "hpk/ccz.h"

#include "hpk_zstd/zstd_codec.h"
#include "hvio/entry_ceiling.h"
#include "testkit/fuzz.h"

HALVO_FUZZ_TARGET(input) {
  constexpr std::uint64_t kCeiling = 16 << 20;  // Files that claim more are refused before anything is allocated.
  halvo::io::SetEntryCeilings({kCeiling, kCeiling});
  static const halvo::CczCryptor kTransparent;  // Its pad is all zeros, so one seed serves both signatures.
  halvo::RegisterZSTD();
  std::size_t decoded_size = 0;
  delete[] halvo::LoadCcz(input.data(), input.size(), kTransparent, &decoded_size);
}
