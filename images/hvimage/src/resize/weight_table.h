#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "resize/filters.h"

namespace halvo::image {

/// A weight in units of 2 to the power of -`kFixedPointBits`.
using FixedWeight = std::int16_t;
inline constexpr int kFixedPointBits = 11;

/// The source samples that make one output sample: those from `left` up to but not including `right`.
struct Contribution {
  std::uint32_t left;
  std::uint32_t right;
  const double* real;
  /// The same weights, truncated. Null where that loses enough to darken the picture, as it does in wide windows.
  const FixedWeight* fixed;

  std::size_t Count() const { return right - left; }
};

/// The contributions to every output sample along one axis.
class WeightTable {
 public:
  WeightTable(const CGenericFilter& filter, unsigned lineLength, unsigned source_size);
  WeightTable(const WeightTable&) = delete;
  WeightTable& operator=(const WeightTable&) = delete;

  std::span<const Contribution> Contributions() const { return contributions_; }

 private:
  std::vector<Contribution> contributions_;
  std::vector<double> real_;
  std::vector<FixedWeight> fixed_;
};

}  // namespace halvo::image
