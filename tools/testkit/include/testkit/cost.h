// What a piece of work costs, for tests that bound memory and time. Every failure throws.
#pragma once

#include <cstdint>
#include <functional>

namespace halvo::testkit {

struct Cost {
  double seconds = 0;
  /// How far the process's resident memory rose above where it stood before the work, at its highest.
  std::uint64_t peak_bytes = 0;
};

/// Runs the work once. Other threads of the process count as well, so run nothing beside it.
Cost Measure(const std::function<void()>& work);

inline constexpr std::uint64_t kMebibyte = 1 << 20;

/// How many resident bytes stand for each byte that the work touches. The thread sanitiser keeps several bytes of
/// shadow for each; the address sanitiser's eighth fits in a bound's constant.
#if defined(__SANITIZE_THREAD__)
inline constexpr std::uint64_t kResidentPerByte = 5;
#else
inline constexpr std::uint64_t kResidentPerByte = 1;
#endif

}  // namespace halvo::testkit
