// Inflating Deflate data into a buffer of known size: what every reader of compressed entries does with zlib. Its
// users link zlib.
#pragma once

#include <zlib.h>

#include <climits>

#include "bytes/bytes.h"

namespace halvo::bytes {

enum class Deflate {
  Raw,   ///< As zip entries hold it.
  Zlib,  ///< In zlib's wrapper, whose checksum is verified.
};

struct Inflated {
  int status =
      Z_BUF_ERROR;       ///< zlib's: Z_STREAM_END once the stream has ended, Z_DATA_ERROR for data that is not Deflate.
  std::size_t size = 0;  ///< Of what was written.
  bool released = true;  ///< Whether zlib let go of its state cleanly.
};

/// Inflates in one pass, and stops where `out` is full. Buffers of 4 GiB or more are refused with Z_BUF_ERROR.
inline Inflated Inflate(View in, MutableView out, Deflate kind) {
  Inflated result;
  if (in.size() > UINT_MAX || out.size() > UINT_MAX) return result;
  z_stream stream = {};
  result.status = inflateInit2(&stream, kind == Deflate::Raw ? -MAX_WBITS : MAX_WBITS);
  if (result.status != Z_OK) return result;
  // zlib takes the input as mutable, but only reads it.
  stream.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(in.data()));
  stream.avail_in = static_cast<uInt>(in.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  result.status = inflate(&stream, Z_FINISH);
  result.size = out.size() - stream.avail_out;
  result.released = inflateEnd(&stream) == Z_OK;
  return result;
}

}  // namespace halvo::bytes
