#pragma once

#include <absl/container/flat_hash_map.h>
#include <tbb/spin_mutex.h>

#include <array>
#include <mutex>
#include <optional>

namespace halvo::hvmalloc {

/// A thread-safe map from a block's address to a value, for the path that every allocation takes.
///
/// A call costs one atomic instruction, where `ConcurrentMap` needs about five. Neighbouring blocks share a stripe, so
/// threads that allocate from their own arenas seldom meet.
template <class Value>
class AddressMap {
 public:
  void Assign(const void* address, const Value& value) {
    Stripe& stripe = StripeOf(address);
    const std::lock_guard lock(stripe.mutex);
    stripe.values.insert_or_assign(address, value);
  }

  std::optional<Value> Find(const void* address) {
    Stripe& stripe = StripeOf(address);
    const std::lock_guard lock(stripe.mutex);
    const auto found = stripe.values.find(address);
    if (found == stripe.values.end()) return std::nullopt;
    return found->second;
  }

  std::optional<Value> Remove(const void* address) {
    Stripe& stripe = StripeOf(address);
    const std::lock_guard lock(stripe.mutex);
    const auto node = stripe.values.extract(address);
    if (!node) return std::nullopt;
    return node.mapped();
  }

  /// Other threads may change the stripes that are not being visited.
  template <class Visit>
  void ForEach(Visit visit) {
    for (Stripe& stripe : stripes_) {
      const std::lock_guard lock(stripe.mutex);
      for (auto& [address, value] : stripe.values) visit(value);
    }
  }

 private:
  static constexpr int kRegionBits = 16;
  static constexpr std::size_t kStripeCount = 509;  // A prime, as arenas lie a power of two apart.

  struct alignas(64) Stripe {
    tbb::spin_mutex mutex;
    absl::flat_hash_map<const void*, Value> values;
  };

  Stripe& StripeOf(const void* address) {
    return stripes_[(reinterpret_cast<std::uintptr_t>(address) >> kRegionBits) % kStripeCount];
  }

  std::array<Stripe, kStripeCount> stripes_;
};

}  // namespace halvo::hvmalloc
