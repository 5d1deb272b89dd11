// Targa files through the reader, then through everything that uses what it read.
#include "hvimage/image_tga.h"
#include "reader_driver.h"

HALVO_IMAGE_READER_FUZZER(&halvo::image::ImageTGA::Create, halvo::image::ImageTGA::kReadMemory)
