/*
 * Loads arbitrary bytes as a conflict file, then resolves one id.
 */
#include "hpk/conflict_resolver.h"

#include "testkit/fuzz.h"

HALVO_FUZZ_TARGET(input) {
  halvo::HpkConflictResolver resolver;
  resolver.Load(input.data(), input.size());
  resolver.Resolve(1);
}
