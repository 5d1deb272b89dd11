// usage: example_image PICTURE OUTPUT
//
// Reads a picture in any format that the library knows, gives it an alpha channel, halves it and writes it as PNG.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "hvimage/format_literal.h"
#include "hvimage/image_factory.h"
#include "hvimage/pyramid.h"
#include "hvimage/surface.h"

using namespace halvo::image;

int main(int count, char** arguments) {
  if (count != 3) return 2;
  std::ifstream input(arguments[1], std::ios::binary);
  const std::string file(std::istreambuf_iterator<char>(input), {});

  // The factory knows the format by the bytes. The pixels stay in the format that the file holds: R8G8B8 for a PNG
  // of RGB colour.
  const std::shared_ptr<Image> image = ImageFactory::Instance()->Create(file.data(), file.size());
  if (image == Image::Null) return 1;
  const std::shared_ptr<SurfaceData> picture = image->CreatePyramid(false)->GetSurface(0)->Data();

  // A format names its channels from the most significant bits down, so in memory an R8G8B8 pixel is blue, green,
  // red, and an A8R8G8B8 one blue, green, red, alpha. A conversion to the format that a store has already fails.
  const std::shared_ptr<SurfaceData> argb = picture->ConvertCopy("A8R8G8B8"_format);
  if (argb == SurfaceData::Null) return 1;
  const auto* pixel = reinterpret_cast<const unsigned char*>(argb->Buffer());
  std::printf("first pixel: blue %d, green %d, red %d, alpha %d\n", pixel[0], pixel[1], pixel[2], pixel[3]);

  const std::shared_ptr<SurfaceData> half = argb->RescaleCopy(argb->Width() / 2, argb->Height() / 2, FilterType::Box);
  if (half == SurfaceData::Null) return 1;
  std::uint64_t size = 0;
  const std::shared_ptr<char> png = half->ToImage(ImageFormat::PNG, &size, 0);
  if (!png || !std::ofstream(arguments[2], std::ios::binary).write(png.get(), size)) return 1;
  std::printf("%d x %d became %d x %d\n", int(picture->Width()), int(picture->Height()), int(half->Width()),
              int(half->Height()));
}
