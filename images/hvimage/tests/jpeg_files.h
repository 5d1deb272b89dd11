// JPEG files made by the coding library itself, for the tests of the reader.
#pragma once

// The library's header needs the types of the C library first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "pixels.h"

namespace halvo::image::fixtures {

/// `height` rows, each of them `row`, whose pixels have `components` samples in `space`. The library's defaults are
/// set first; `configure` may then change them.
inline std::string LibraryJpeg(JDIMENSION width, JDIMENSION height, int components, J_COLOR_SPACE space,
                               const Bytes& row, const std::function<void(jpeg_compress_struct&)>& configure) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* output = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &output, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = components;
  info.in_color_space = space;
  jpeg_set_defaults(&info);
  configure(info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[] = {const_cast<JSAMPLE*>(row.data())};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string file(reinterpret_cast<const char*>(output), size);
  std::free(output);
  return file;
}

}  // namespace halvo::image::fixtures
