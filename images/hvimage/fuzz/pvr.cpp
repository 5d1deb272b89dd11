// PVR files through both readers, then through everything that uses what they read.
#include "hvimage/image_pvr.h"
#include "reader_driver.h"

namespace {

/// Part of the chain, from level 1, as a caller that streams levels asks for it.
std::shared_ptr<halvo::image::Image> ReadPart(std::shared_ptr<char> buffer, std::size_t size) {
  halvo::image::ImageCreateOption option;
  option.firstMipLevel = 1;
  option.endMipLevel = 3;
  return halvo::image::ImagePVR::Create(std::move(buffer), size, option);
}

std::shared_ptr<halvo::image::Image> Read(std::shared_ptr<char> buffer, std::size_t size) {
  return halvo::image::ImagePVR::Create(std::move(buffer), size);
}

}  // namespace

HALVO_FUZZ_TARGET(input) {
  halvo::image::fuzz::ReadAndUse(&Read, halvo::image::fuzz::Within(halvo::image::ImagePVR::kReadMemory), input);
  halvo::image::fuzz::ReadAndUse(&ReadPart, halvo::image::fuzz::Within(halvo::image::ImagePVR::kReadMemory), input);
}
