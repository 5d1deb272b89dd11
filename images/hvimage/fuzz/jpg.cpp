// JPEG files through the reader, then through everything that uses what it read.
#include "hvimage/image_jpg.h"
#include "reader_driver.h"

HALVO_IMAGE_READER_FUZZER(&halvo::image::ImageJPG::Create, halvo::image::ImageJPG::kReadMemory)
