// The result of each step of a reader: a value, or the reason that the file is refused.
#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include "hvimage/refusal.h"

namespace halvo::image {

/// Holds a value or a refusal other than `None`. A step passes a refusal on with `return step.Reason();`.
template <class T>
class [[nodiscard]] Outcome {
 public:
  Outcome(T value) : value_(std::move(value)) {}
  /// Such as a pointer to a kind of store for a pointer to any store.
  template <class U>
  requires(!std::is_same_v<std::remove_cvref_t<U>, T> && std::is_constructible_v<T, U&&>) Outcome(U&& value)
      : value_(T(std::forward<U>(value))) {}
  Outcome(Refusal reason) : reason_(reason == Refusal::None ? Refusal::Corrupt : reason) {}

  explicit operator bool() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  /// `None` while it holds a value.
  Refusal Reason() const { return reason_; }

 private:
  std::optional<T> value_;
  Refusal reason_ = Refusal::None;
};

/// The value of `found`, or `reason` when there is none: for the cursor's reads, whose only failure is the end.
template <class T>
Outcome<T> Require(std::optional<T> found, Refusal reason) {
  if (!found) return reason;
  return std::move(*found);
}

}  // namespace halvo::image
