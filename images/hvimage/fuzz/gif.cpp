// GIF files through the reader, then through everything that uses what it read.
#include "hvimage/image_gif.h"
#include "reader_driver.h"

HALVO_IMAGE_READER_FUZZER(&halvo::image::ImageGIF::Create, halvo::image::ImageGIF::kReadMemory)
