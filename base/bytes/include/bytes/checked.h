// Arithmetic on sizes that come from outside. Each function gives nothing when the result does not fit. Stateless;
// safe to call from any thread.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <utility>

namespace halvo::bytes {

template <std::integral Result = std::uint64_t>
constexpr std::optional<Result> Product(std::integral auto... factors) {
  Result product = 1;
  if ((__builtin_mul_overflow(product, factors, &product) || ...)) return std::nullopt;
  return product;
}

template <std::integral Result = std::uint64_t>
constexpr std::optional<Result> Sum(std::integral auto... terms) {
  Result sum = 0;
  if ((__builtin_add_overflow(sum, terms, &sum) || ...)) return std::nullopt;
  return sum;
}

template <std::integral Result>
constexpr std::optional<Result> Narrow(std::integral auto value) {
  if (!std::in_range<Result>(value)) return std::nullopt;
  return static_cast<Result>(value);
}

/// Whether `size` bytes at `offset` lie inside `total` bytes.
constexpr bool Fits(std::uint64_t offset, std::uint64_t size, std::uint64_t total) {
  return offset <= total && size <= total - offset;
}

}  // namespace halvo::bytes
