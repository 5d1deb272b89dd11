#include "hpk/ccz.h"

#include "hpk_zstd/zstd_codec.h"
#include "testkit/fuzz.h"

HALVO_FUZZ_TARGET(input) {
  static const halvo::CczCryptor kTransparent;  // Its pad is all zeros, so one seed serves both signatures.
  halvo::RegisterZSTD();
  std::size_t decoded_size = 0;
  delete[] halvo::LoadCcz(input.data(), input.size(), kTransparent, &decoded_size);
}
