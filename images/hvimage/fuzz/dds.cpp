// DDS files through the reader, then through everything that uses what it read.
#include "hvimage/image_dds.h"
#include "reader_driver.h"

HALVO_IMAGE_READER_FUZZER(&halvo::image::ImageDDS::Create, halvo::image::ImageDDS::kReadMemory)
