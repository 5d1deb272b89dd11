// KTX files through the reader, then through everything that uses what it read.
#include "hvimage/image_ktx.h"
#include "reader_driver.h"

HALVO_IMAGE_READER_FUZZER(&halvo::image::ImageKTX::Create, halvo::image::ImageKTX::kReadMemory)
