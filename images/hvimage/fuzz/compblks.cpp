// CompBlks files through both layouts' reader, then through everything that uses what it read.
#include "hvimage/image_compblks.h"
#include "reader_driver.h"

namespace {

std::shared_ptr<halvo::image::Image> Read(std::shared_ptr<char> buffer, std::size_t size) {
  return halvo::image::ImageCompBlks::Create(std::move(buffer), size);
}

}  // namespace

HALVO_IMAGE_READER_FUZZER(&Read, halvo::image::ImageCompBlks::kReadMemory)
