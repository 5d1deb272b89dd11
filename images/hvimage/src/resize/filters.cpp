// The order of the operations in each polynomial decides the last bit of a weight, and with it some pixels.
#include "resize/filters.h"

#include <cmath>
#include <numbers>

namespace halvo::image {
namespace {

class CBoxFilter final : public CGenericFilter {
 public:
  constexpr CBoxFilter() : CGenericFilter(0.5) {}

  // The edge counts as inside on both sides, so a sample at x = 0.5 and one at x = -0.5 both weigh
  // 1; `WeightTable` divides by the total afterwards, which leaves each with a half.
  double Filter(double x) const override { return std::abs(x) <= Width() ? 1 : 0; }
};

class CBilinearFilter final : public CGenericFilter {
 public:
  constexpr CBilinearFilter() : CGenericFilter(1) {}

  double Filter(double x) const override {
    const double t = std::abs(x);
    return t < Width() ? Width() - t : 0;
  }
};

class CBicubicFilter final : public CGenericFilter {
 public:
  constexpr CBicubicFilter() : CGenericFilter(2) {}

  double Filter(double x) const override {
    const double t = std::abs(x);
    // Both branches give 1/18 at t = 1, so the curve has no step there. At t = 0 it gives 8/9, not
    // 1, so even an unchanged size is softened a little.
    if (t < 1) return (kP3 * t + kP2) * (t * t) + kP0;
    if (t < 2) return ((kQ3 * t + kQ2) * t + kQ1) * t + kQ0;
    return 0;
  }

 private:
  // Mitchell and Netravali's coefficients for B = C = 1/3.
  static constexpr double kP0 = 8.0 / 9, kP2 = -2, kP3 = 7.0 / 6;
  static constexpr double kQ0 = 16.0 / 9, kQ1 = -10.0 / 3, kQ2 = 2, kQ3 = -7.0 / 18;
};

class CBSplineFilter final : public CGenericFilter {
 public:
  constexpr CBSplineFilter() : CGenericFilter(2) {}

  double Filter(double x) const override {
    const double t = std::abs(x);
    // Never negative, so a weighted sum can't overshoot its samples. The pieces meet at 1/6 where
    // t = 1, and the peak is only 4/6.
    if (t < 1) return (t * t * (3 * t - 6) + 4) / 6;
    if (t < 2) return (2 - t) * (2 - t) * (2 - t) / 6;
    return 0;
  }
};

class CCatmullRomFilter final : public CGenericFilter {
 public:
  constexpr CCatmullRomFilter() : CGenericFilter(2) {}

  double Filter(double x) const override {
    const double t = std::abs(x);
    // Gives 1 at t = 0 and 0 at t = 1 and t = 2, so samples that coincide keep their value.
    // Between 1 and 2 it is negative, for example -0.0625 at t = 1.5.
    if (t < 1) return (t * t * (3 * t - 5) + 2) * 0.5;
    if (t < 2) return (((5 - t) * t - 8) * t + 4) * 0.5;
    return 0;
  }
};

class CLanczos3Filter final : public CGenericFilter {
 public:
  constexpr CLanczos3Filter() : CGenericFilter(3) {}

  double Filter(double x) const override {
    const double t = std::abs(x);
    return t < Width() ? Sinc(t) * Sinc(t / Width()) : 0;
  }

 private:
  // Zero needs its own case, as the quotient would be 0 / 0 there.
  static double Sinc(double x) { return x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x); }
};

// The constexpr constructors make these constant-initialised, so `FindFilter` can hand out their
// addresses even during static initialisation elsewhere.
const CBoxFilter kBox;
const CBicubicFilter kBicubic;
const CBilinearFilter kBilinear;
const CBSplineFilter kBSpline;
const CCatmullRomFilter kCatmullRom;
const CLanczos3Filter kLanczos3;

}  // namespace

const CGenericFilter* FindFilter(FilterType type) {
  switch (type) {
    case FilterType::Box: return &kBox;
    case FilterType::Bicubic: return &kBicubic;
    case FilterType::Bilinear: return &kBilinear;
    case FilterType::BSpline: return &kBSpline;
    case FilterType::CatmullRom: return &kCatmullRom;
    case FilterType::Lanczos3: return &kLanczos3;
  }
  return nullptr;
}

}  // namespace halvo::image
