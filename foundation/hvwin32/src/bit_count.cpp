#include "hvwin32/bit_count.h"

#include <atomic>

#include "bit_count_routines.h"
#include "hvwin32/cpuid.h"

namespace halvo::win32 {
namespace {

/// HAKMEM item 169: sums of three bits, then of six, then all of those through the remainder.
std::uint32_t Portable32(std::uint32_t x) {
  const std::uint32_t t = x - (x >> 1 & 0x5B6DB6DB) - (x >> 2 & 0x9249249);
  return ((t + (t >> 3)) & 0xC71C71C7) % 63;
}

/// Sums of two, four and eight bits, then all of those through the product.
std::uint64_t Portable64(std::uint64_t x) {
  std::uint64_t t = x - (x >> 1 & 0x5555555555555555);
  t = (t & 0x3333333333333333) + (t >> 2 & 0x3333333333333333);
  t = (t + (t >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return t * 0x0101010101010101 >> 56;
}

[[gnu::target("popcnt")]] std::uint32_t Hardware32(std::uint32_t x) { return __builtin_popcount(x); }
[[gnu::target("popcnt")]] std::uint64_t Hardware64(std::uint64_t x) { return __builtin_popcountll(x); }

constinit std::atomic count_32 = &Portable32;
constinit std::atomic count_64 = &Portable64;

}  // namespace

void ChooseBitCountRoutines() {
  count_32 = cpuid::POPCNT() ? Hardware32 : Portable32;
  count_64 = cpuid::POPCNT() ? Hardware64 : Portable64;
}

std::uint32_t BitCount(std::uint32_t value) { return count_32.load(std::memory_order_relaxed)(value); }
std::uint64_t BitCount(std::uint64_t value) { return count_64.load(std::memory_order_relaxed)(value); }

}  // namespace halvo::win32
