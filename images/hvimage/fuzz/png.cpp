// PNG files through the reader, then through everything that uses what it read.
#include "hvimage/image_png.h"
#include "reader_driver.h"

HALVO_IMAGE_READER_FUZZER(&halvo::image::ImagePNG::Create, halvo::image::ImagePNG::kReadMemory)
