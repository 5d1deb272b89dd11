/*
 * Scales an image through the virtual passes, one for each axis whose length changes; equal sizes
 * need only a row copy. When both axes change, the first pass fills a temporary bitmap that the
 * second reads. The result is false when that bitmap cannot be made or a pass refuses the format.
 */
#include "resize/engine.h"

namespace halvo::image {

bool ResizeEngine::Scale(const SurfaceData& source, void* destination, unsigned width, unsigned height,
                         unsigned source_width, unsigned source_height) const {
  const PixelFormatDescriptor format = SetSRGB(source.Format(), false);
  const ConstRows from = RowsOf(source);
  const Rows to{static_cast<std::uint8_t*>(destination), BytesPerRow(format, width, kFourByteRows)};

  const auto across = [&](ConstRows in, Rows out, unsigned rows) {
    return HorizontalPass({format, in, out, rows, source_width, width});
  };
  const auto down = [&](ConstRows in, Rows out, unsigned columns) {
    return VerticalPass({format, in, out, columns, source_height, height});
  };

  if (width == source_width && height == source_height) {
    CopyRows(from, to, height);
    return true;
  }
  if (width == source_width) return down(from, to, width);
  if (height == source_height) return across(from, to, height);

  // The vertical pass runs where the image is narrower.
  const bool narrows = width < source_width;
  // From 100x100 to 50x200 the bitmap is 50x100, so the vertical pass handles 50 columns instead
  // of 100.
  const auto between = narrows ? SurfaceDataBitmap::Create(width, source_height, format, kFourByteRows)
                               : SurfaceDataBitmap::Create(source_width, height, format, kFourByteRows);
  if (!between) return false;
  const Rows middle = RowsOf(*between);
  // The second pass is skipped when the first fails, as the bitmap then holds no result.
  return narrows ? across(from, middle, source_height) && down(middle, to, width)
                 : down(from, middle, source_width) && across(middle, to, height);
}

}  // namespace halvo::image
