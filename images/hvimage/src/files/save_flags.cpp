// The save flags of the writers that take them, one family a format.
#include "hvimage/image_bmp.h"
#include "hvimage/image_exr.h"
#include "hvimage/image_hdr.h"
#include "hvimage/image_jpg.h"
#include "hvimage/image_png.h"
#include "hvimage/image_tga.h"

namespace halvo::image {

const int ISF_BMP_DEFAULT = 0;
const int ISF_BMP_SAVE_RLE = 1;

const int ISF_TARGA_DEFAULT = 0;
// The targa writer tests this as a bit, so a `flags` of 3 also packs runs while 1 does not.
const int ISF_TARGA_SAVE_RLE = 2;

const int ISF_HDR_NOCOMPRESS = 0;
const int ISF_HDR_RLE = 1;

const int ISF_PNG_DEFAULT = 0;
const int ISF_PNG_Z_BEST_SPEED = 1;
const int ISF_PNG_Z_DEFAULT_COMPRESSION = 6;
const int ISF_PNG_Z_BEST_COMPRESSION = 9;
// Lies above the levels 1 to 9, as does the next flag, so the bits stay apart: 9 | 512 is 521.
const int ISF_PNG_Z_NO_COMPRESSION = 256;
const int ISF_PNG_INTERLACED = 512;

const int ISF_JPEG_QUALITYSUPERB = 128;
const int ISF_JPEG_QUALITYGOOD = 256;
const int ISF_JPEG_QUALITYNORMAL = 512;
const int ISF_JPEG_QUALITYAVERAGE = 1024;
const int ISF_JPEG_QUALITYBAD = 2048;

// These values count up and are not bits, so they can't be combined: 1 | 2 is 3, which already
// means ZIP.
const int ISF_OPENEXR_NONE = 0;
const int ISF_OPENEXR_RLE = 1;
const int ISF_OPENEXR_ZIPS = 2;
const int ISF_OPENEXR_ZIP = 3;
const int ISF_OPENEXR_PIZ = 4;
const int ISF_OPENEXR_PXR24 = 5;
const int ISF_OPENEXR_B44 = 6;
const int ISF_OPENEXR_B44A = 7;
const int ISF_OPENEXR_DWAA = 8;
const int ISF_OPENEXR_DWAB = 9;

}  // namespace halvo::image
