#pragma once

#include "hvimage/surface_data.h"
#include "resize/filters.h"
#include "surface/rows.h"

namespace halvo::image {

/// Resamples `lines` rows, or columns, from one length to another.
struct Pass {
  PixelFormatDescriptor format;
  ConstRows source;
  Rows target;
  unsigned lines;
  unsigned source_length;
  unsigned target_length;
};

/// Resamples an image one axis at a time. A pass is false, and writes nothing, for a format that it cannot filter.
class ResizeEngine {
 public:
  explicit ResizeEngine(const CGenericFilter& filter) : filter_(filter) {}
  virtual ~ResizeEngine() = default;

  virtual bool HorizontalPass(const Pass& pass) const = 0;
  virtual bool VerticalPass(const Pass& pass) const = 0;

  /// `destination` has four-byte rows. No size may be 0.
  bool Scale(const SurfaceData& source, void* destination, unsigned width, unsigned height, unsigned source_width,
             unsigned source_height) const;

 protected:
  const CGenericFilter& Filter() const { return filter_; }

 private:
  const CGenericFilter& filter_;
};

/// Weighs every source sample under the filter.
class CResizeEngine final : public ResizeEngine {
 public:
  using ResizeEngine::ResizeEngine;

  bool HorizontalPass(const Pass& pass) const override;
  bool VerticalPass(const Pass& pass) const override;
};

/// Blends two neighbouring samples. It leaves packed formats, and those of three or four 32-bit integers, to a
/// `CResizeEngine` with its filter.
class SimdResizeEngine final : public ResizeEngine {
 public:
  using ResizeEngine::ResizeEngine;

  bool HorizontalPass(const Pass& pass) const override;
  bool VerticalPass(const Pass& pass) const override;
};

}  // namespace halvo::image
