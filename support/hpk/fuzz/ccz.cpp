#include "hpk/ccz.h"

#include "hpk_zstd/zstd_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const char* data, std::size_t size) {
  static const halvo::CczCryptor kTransparent;  // Its pad is all zeros, so one seed serves both signatures.
  halvo::RegisterZSTD();
  std::size_t decoded_size = 0;
  delete[] halvo::LoadCcz(data, size, kTransparent, &decoded_size);
  return 0;
}
