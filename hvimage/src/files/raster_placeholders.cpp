// Stand-ins for the raster readers and writers until they exist; the real definitions override these weak ones.
#include "hvimage/image_bmp.h"
#include "hvimage/image_exr.h"
#include "hvimage/image_gif.h"
#include "hvimage/image_hdr.h"
#include "hvimage/image_jpg.h"
#include "hvimage/image_png.h"
#include "hvimage/image_tga.h"
#include "hvimage/image_webp.h"

// With weak symbols the linker takes a strong definition if it has one and this one otherwise,
// with no duplicate error. A linker does not usually pull a member out of a static archive just to
// replace a weak definition it already has, so the strong ones have to be linked in some other
// way.
#define HALVO_PLACEHOLDER __attribute__((weak))

namespace halvo::image {

// Each reader ignores its input and answers as it would for bytes that do not decode, so a caller
// cannot tell the two cases apart.
HALVO_PLACEHOLDER std::shared_ptr<Image> ImageBMP::Create(std::shared_ptr<char>, std::size_t) { return Image::Null; }
HALVO_PLACEHOLDER std::shared_ptr<Image> ImageTGA::Create(std::shared_ptr<char>, std::size_t) { return Image::Null; }
HALVO_PLACEHOLDER std::shared_ptr<Image> ImageHDR::Create(std::shared_ptr<char>, std::size_t) { return Image::Null; }
HALVO_PLACEHOLDER std::shared_ptr<Image> ImageGIF::Create(std::shared_ptr<char>, std::size_t) { return Image::Null; }
HALVO_PLACEHOLDER std::shared_ptr<Image> ImagePNG::Create(std::shared_ptr<char>, std::size_t) { return Image::Null; }
HALVO_PLACEHOLDER std::shared_ptr<Image> ImageJPG::Create(std::shared_ptr<char>, std::size_t) { return Image::Null; }
HALVO_PLACEHOLDER std::shared_ptr<Image> ImageWEBP::Create(std::shared_ptr<char>, std::size_t) { return Image::Null; }
HALVO_PLACEHOLDER std::shared_ptr<Image> ImageEXR::Create(std::shared_ptr<char>, std::size_t) { return Image::Null; }

// The writers return null, the answer for a format that cannot be written, and leave the size
// untouched. These are free functions, so the parameter lists must match the headers exactly: a
// different list would define another overload and leave the declared one without a definition at
// link time.
HALVO_PLACEHOLDER std::shared_ptr<char> ToImageBMP(const SurfaceData*, std::size_t*) { return nullptr; }
HALVO_PLACEHOLDER std::shared_ptr<char> ToImageTGA(const SurfaceData*, std::size_t*, int) { return nullptr; }
HALVO_PLACEHOLDER std::shared_ptr<char> ToImageHDR(const SurfaceData*, std::size_t*, int) { return nullptr; }
HALVO_PLACEHOLDER std::shared_ptr<char> ToImageGIF(const SurfaceData*, std::size_t*) { return nullptr; }
HALVO_PLACEHOLDER std::shared_ptr<char> ToImagePNG(const SurfaceData*, std::size_t*, int) { return nullptr; }
HALVO_PLACEHOLDER std::shared_ptr<char> ToImageJPG(const SurfaceData*, std::size_t*, int) { return nullptr; }
HALVO_PLACEHOLDER std::shared_ptr<char> ToImageWEBP(const SurfaceData*, std::size_t*, int) { return nullptr; }
HALVO_PLACEHOLDER std::shared_ptr<char> ToImageEXR(const SurfaceData*, std::size_t*, int) { return nullptr; }

}  // namespace halvo::image
