// Radiance files through the reader, then through everything that uses what it read.
#include "hvimage/image_hdr.h"
#include "reader_driver.h"

HALVO_IMAGE_READER_FUZZER(&halvo::image::ImageHDR::Create, halvo::image::ImageHDR::kReadMemory)
