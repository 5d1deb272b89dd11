// SSE2 steps for pixels of three or four bytes. Both engines weigh two samples at a time with one multiply-add, which
// wants the two next to each other, as 16-bit lanes.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "bytes/bytes.h"

namespace halvo::image::lanes {

inline constexpr std::size_t kVectorBytes = sizeof(__m128i);

/// Reads no further than `kBytes`.
template <std::size_t kBytes>
__m128i LoadBytes(const std::uint8_t* source) {
  if constexpr (kBytes == 3) return _mm_cvtsi32_si128(bytes::Load<std::uint16_t>(source) | source[2] << 16);
  if constexpr (kBytes == 4) return _mm_cvtsi32_si128(bytes::Load<std::int32_t>(source));
  if constexpr (kBytes == 6) return _mm_insert_epi16(LoadBytes<4>(source), bytes::Load<std::int16_t>(source + 4), 2);
  if constexpr (kBytes == 8) return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source));
  if constexpr (kBytes == 16) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
}

template <std::size_t kBytes>
void StoreBytes(std::uint8_t* target, __m128i vector) {
  std::memcpy(target, &vector, kBytes);
}

inline __m128i WidenLow(__m128i vector) { return _mm_unpacklo_epi8(vector, _mm_setzero_si128()); }
inline __m128i WidenHigh(__m128i vector) { return _mm_unpackhi_epi8(vector, _mm_setzero_si128()); }

/// Two neighbouring weights, in every pair of lanes.
inline __m128i WeightPair(const std::int16_t* weights) { return _mm_set1_epi32(bytes::Load<std::int32_t>(weights)); }

/// For each channel, a 32-bit lane with the weighted sum of the pixel at `source` and the next.
template <std::size_t kPixelBytes>
__m128i WeighTwoPixels(const std::uint8_t* source, __m128i weight_pair) {
  const __m128i both = LoadBytes<2 * kPixelBytes>(source);
  return _mm_madd_epi16(WidenLow(_mm_unpacklo_epi8(both, _mm_srli_si128(both, kPixelBytes))), weight_pair);
}

/// Sixteen 32-bit lanes as bytes, without their fractions and clamped.
template <int kFractionBits>
__m128i Narrow(__m128i a, __m128i b, __m128i c, __m128i d) {
  const auto whole = [](__m128i sums) { return _mm_srai_epi32(sums, kFractionBits); };
  return _mm_packus_epi16(_mm_packs_epi32(whole(a), whole(b)), _mm_packs_epi32(whole(c), whole(d)));
}

}  // namespace halvo::image::lanes
