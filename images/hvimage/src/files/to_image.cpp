// How stores and chains find the writer of a file format.
#include "files/file_format.h"
#include "hvimage/pyramid.h"

namespace halvo::image {

std::shared_ptr<char> SurfaceData::ToImage(ImageFormat format, std::uint64_t* size, int flags) const {
  const FileFormat* record = FindFileFormat(format);
  return record && record->write ? record->write(this, size, flags) : nullptr;
}

std::shared_ptr<char> Pyramid::ToImage(ImageFormat format, std::uint64_t* size, int flags) const {
  const FileFormat* record = FindFileFormat(format);
  const bool chain_format = record && record->write_chain;
  if (chain_format) {
    if (std::shared_ptr<char> file = record->write_chain(this, size)) return file;
  }

  const std::shared_ptr<Mipmap> base = GetBaseMipmap();
  // The first surface alone is a file of the whole chain only when it is the whole chain.
  if (chain_format && (!base || base->Type() != MipmapType::Surface || LevelsCurrent() != 1)) return nullptr;
  const std::shared_ptr<Surface> surface = base ? base->GetSurface(0) : Surface::Null;
  return surface ? surface->ToImage(format, size, flags) : nullptr;
}

}  // namespace halvo::image
