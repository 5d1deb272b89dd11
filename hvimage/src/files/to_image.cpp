// How stores and chains find the writer of a file format.
#include "hvimage/image_bmp.h"
#include "hvimage/image_dds.h"
#include "hvimage/image_exr.h"
#include "hvimage/image_gif.h"
#include "hvimage/image_hdr.h"
#include "hvimage/image_jpg.h"
#include "hvimage/image_ktx.h"
#include "hvimage/image_png.h"
#include "hvimage/image_pvr.h"
#include "hvimage/image_tga.h"
#include "hvimage/image_webp.h"
#include "hvimage/pyramid.h"

namespace halvo::image {

// The choice rests on `format` alone; the surface's own pixel format is not looked at here. KTX
// and PVR have no case and give null, and for BMP, GIF and DDS `flags` has no effect.
std::shared_ptr<char> SurfaceData::ToImage(ImageFormat format, std::uint64_t* size, int flags) const {
  switch (format) {
    case ImageFormat::BMP: return ToImageBMP(this, size);
    case ImageFormat::JPG: return ToImageJPG(this, size, flags);
    case ImageFormat::PNG: return ToImagePNG(this, size, flags);
    case ImageFormat::TGA: return ToImageTGA(this, size, flags);
    case ImageFormat::GIF: return ToImageGIF(this, size);
    case ImageFormat::WEBP: return ToImageWEBP(this, size, flags);
    case ImageFormat::EXR: return ToImageEXR(this, size, flags);
    case ImageFormat::HDR: return ToImageHDR(this, size, flags);
    case ImageFormat::DDS: return ToImageDDS(this, size);
    default: return nullptr;
  }
}

// Chain writers come first, and the base level's first surface is the fallback. For PNG no chain
// writer runs, so `file` stays null and the result is the base picture without the smaller levels.
std::shared_ptr<char> Pyramid::ToImage(ImageFormat format, std::uint64_t* size, int flags) const {
  std::shared_ptr<char> file;
  if (format == ImageFormat::DDS) file = ToImageDDS(this, size);
  if (format == ImageFormat::KTX) file = ToImageKTX(this, size);
  if (format == ImageFormat::PVR) file = ToImagePVR(this, size);
  if (file) return file;

  const std::shared_ptr<Mipmap> base = GetBaseMipmap();
  // The first surface alone is a file of the whole chain only when it is the whole chain.
  const bool chain_format = format == ImageFormat::DDS || format == ImageFormat::KTX || format == ImageFormat::PVR;
  // A chain format gets here only when its chain writer gave nothing. One level of type Surface
  // may still try the surface's writer; a chain of three levels ends here.
  if (chain_format && (!base || base->Type() != MipmapType::Surface || LevelsCurrent() != 1)) return nullptr;
  // For the other formats a missing base was not caught above, so it is tested again.
  const std::shared_ptr<Surface> surface = base ? base->GetSurface(0) : Surface::Null;
  return surface ? surface->ToImage(format, size, flags) : nullptr;
}

}  // namespace halvo::image
