// ASTC files through the reader, then through everything that uses what it read.
#include "hvimage/image_astc.h"
#include "reader_driver.h"

HALVO_IMAGE_READER_FUZZER(&halvo::image::ImageASTC::Create, halvo::image::ImageASTC::kReadMemory)
