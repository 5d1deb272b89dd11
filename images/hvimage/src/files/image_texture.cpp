/*
 * Keeps a texture's description and shared pyramid; CreatePyramid hands out that same pyramid, not
 * a copy, and Origin falls back to Top without one.
 */
#include "hvimage/image_texture.h"

#include "hvimage/pyramid.h"

namespace halvo::image {

ImageTexture::ImageTexture(const Description& description, std::shared_ptr<Pyramid> pyramid)
    : description_(description), pyramid_(std::move(pyramid)) {}

std::shared_ptr<Pyramid> ImageTexture::CreatePyramid(bool alpha) { return alpha ? Pyramid::Null : pyramid_; }

ImageOrigin ImageTexture::Origin() const { return pyramid_ ? pyramid_->Origin() : ImageOrigin::Top; }

}  // namespace halvo::image
