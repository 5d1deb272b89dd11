/*
 * Supplies the defaults of an image, a top origin and no file header, and pins the sizes of two
 * structures at compile time.
 */
#include "hvimage/image.h"

namespace halvo::image {

static_assert(sizeof(ImageCreateOption) == sizeof(std::uint32_t));
static_assert(sizeof(ImageFileHeaderInfo) == 3 * sizeof(std::uint64_t));

constinit const std::shared_ptr<Image> Image::Null;

Image::~Image() = default;

ImageOrigin Image::Origin() const { return ImageOrigin::Top; }
const ImageFileHeaderInfo* Image::GetImageFileHeaderInfo() const { return nullptr; }

}  // namespace halvo::image
