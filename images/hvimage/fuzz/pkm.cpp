// PKM files through the reader, then through everything that uses what it read.
#include "hvimage/image_pkm.h"
#include "reader_driver.h"

HALVO_IMAGE_READER_FUZZER(&halvo::image::ImagePKM::Create, halvo::image::ImagePKM::kReadMemory)
