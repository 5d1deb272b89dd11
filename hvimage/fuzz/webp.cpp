// WebP files through the reader, then through everything that uses what it read.
#include "hvimage/image_webp.h"
#include "reader_driver.h"

HALVO_IMAGE_READER_FUZZER(&halvo::image::ImageWEBP::Create, halvo::image::ImageWEBP::kReadMemory)
