// A 64-bit check of a name that only the holder of its key can compute: SipHash-2-4. Thread-safe.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace halvo {

using NameCheckKey = std::array<std::uint64_t, 2>;

/// SipHash-2-4 of `size` bytes under `key`. Without the key, no one can choose a name that gives a chosen value, or
/// two names that give one value, with a better chance than guessing: 2^-64 a try.
std::uint64_t KeyedNameCheck(const NameCheckKey& key, const char* data, std::size_t size);

/// A key from the standard library's random source, or, where that fails, from the kernel's call or its device. Where
/// all of them fail, it is made from the clocks and the process's addresses, which differ between runs but can be
/// guessed. Never throws.
NameCheckKey NewNameCheckKey();

/// `NewNameCheckKey` once for each process.
const NameCheckKey& ProcessNameCheckKey();

}  // namespace halvo
