/*
 * Loads each fuzz input into a fresh resolver and resolves it.
 */
#include "hpk/conflict_resolver.h"

extern "C" int LLVMFuzzerTestOneInput(const char* data, std::size_t size) {
  halvo::HpkConflictResolver resolver;
  resolver.Load(data, size);
  resolver.Resolve(1);
  return 0;
}
