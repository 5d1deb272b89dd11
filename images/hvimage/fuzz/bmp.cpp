// Bitmap files through the reader, then through everything that uses what it read.
#include "hvimage/image_bmp.h"
#include "reader_driver.h"

HALVO_IMAGE_READER_FUZZER(&halvo::image::ImageBMP::Create, halvo::image::ImageBMP::kReadMemory)
