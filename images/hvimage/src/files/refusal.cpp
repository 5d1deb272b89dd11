/*
 * Maps a refusal to a constant string that the caller must not free; values outside the cases give
 * "unknown".
 */
#include "hvimage/refusal.h"

namespace halvo::image {

const char* ToString(Refusal refusal) {
  switch (refusal) {
    case Refusal::None: return "none";
    case Refusal::Truncated: return "truncated";
    case Refusal::NotSupported: return "not supported";
    case Refusal::TooLarge: return "too large";
    case Refusal::Corrupt: return "corrupt";
  }
  return "unknown";
}

}  // namespace halvo::image
