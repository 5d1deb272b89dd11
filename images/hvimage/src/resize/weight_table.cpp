/*
 * Computes for each output position the window of source samples it draws on and their weights.
 * The weights are evaluated from the filter, scaled to a sum of 1, and then also truncated to
 * fixed point for the faster loops. Contributions point into two shared arrays.
 */
#include "resize/weight_table.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace halvo::image {
namespace {

constexpr double kFixedOne = 1 << kFixedPointBits;
constexpr int kLeastFixedSum = 2032;

void Normalise(std::span<double> weights) {
  const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
  // Guards the division; such weights stay unscaled.
  if (total <= 0) return;
  for (double& weight : weights) weight /= total;
}

std::span<double> WithoutTrailingZeros(std::span<double> weights) {
  while (!weights.empty() && weights.back() == 0) weights = weights.first(weights.size() - 1);
  return weights;
}

/// Says whether the fixed-point weights are close enough to be used.
bool Truncate(std::span<const double> weights, FixedWeight* fixed) {
  // Conversion truncates towards zero, so many small weights can lose a noticeable part of the
  // sum.
  std::transform(weights.begin(), weights.end(), fixed,
                 [](double w) { return static_cast<FixedWeight>(w * kFixedOne); });
  return std::accumulate(fixed, fixed + weights.size(), 0) >= kLeastFixedSum;
}

}  // namespace

WeightTable::WeightTable(const CGenericFilter& filter, unsigned lineLength, unsigned source_size) {
  const double scale = static_cast<double>(lineLength) / source_size;
  const double filter_scale = std::min(scale, 1.0);  // A reduction stretches the filter over more samples.
  const double reach = filter.Width() / filter_scale;
  const std::size_t windowSize = 2 * static_cast<std::size_t>(std::ceil(reach)) + 1;

  contributions_.reserve(lineLength);
  // Sized once in advance, since contributions keep pointers into both arrays and growth would
  // invalidate them.
  real_.resize(lineLength * windowSize);
  fixed_.resize(lineLength * windowSize);

  for (unsigned u = 0; u < lineLength; ++u) {
    // Halving 8 samples with a reach of 2, output 1 is centred at 3 and covers samples 1 to 4,
    // weighted 0.125, 0.375, 0.375, 0.125.
    const double center = u / scale + 0.5 / scale;
    const auto left = static_cast<std::uint32_t>(std::max(center - reach + 0.5, 0.0));
    const auto right = static_cast<std::uint32_t>(std::min<double>(center + reach + 0.5, source_size));

    std::span<double> weights(&real_[u * windowSize], right - left);
    for (std::uint32_t j = left; j < right; ++j) {
      weights[j - left] = filter_scale * filter.Filter(filter_scale * (j + 0.5 - center));
    }
    Normalise(weights);
    weights = WithoutTrailingZeros(weights);

    FixedWeight* fixed = &fixed_[u * windowSize];
    contributions_.push_back({.left = left,
                              .right = left + static_cast<std::uint32_t>(weights.size()),
                              .real = weights.data(),
                              .fixed = Truncate(weights, fixed) ? fixed : nullptr});
  }
}

}  // namespace halvo::image
