#pragma once

#include "hvimage/resize.h"

namespace halvo::image {

/// A symmetric kernel that is zero beyond `Width` on either side.
class CGenericFilter {
 public:
  virtual ~CGenericFilter() = default;
  virtual double Filter(double x) const = 0;

  double Width() const { return width_; }

 protected:
  constexpr explicit CGenericFilter(double width) : width_(width) {}

 private:
  double width_;
};

/// One of six constant objects, or null for a number that is no `FilterType`.
const CGenericFilter* FindFilter(FilterType type);

}  // namespace halvo::image
