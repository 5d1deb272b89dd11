// OpenEXR files through the reader, then through everything that uses what it read.
#include "hvimage/image_exr.h"
#include "reader_driver.h"

HALVO_IMAGE_READER_FUZZER(&halvo::image::ImageEXR::Create, halvo::image::ImageEXR::kReadMemory)
