/*
 * Provides ebf's single-byte read, and a peek that looks into continuous data directly or else
 * reads a byte and steps back.
 */
#include "hvio3/ebf_stream.h"

#include "hvio3/binary_stream.h"

char ebf::InStream::Read() {
  char byte = 0;
  Read(&byte, 1);
  return byte;
}

ebf::OutStream::~OutStream() = default;

namespace halvo::hvio3 {

char EbfInStreamAdapter::Peek() {
  if (stream_->ContinuousDataLength() != 0) return std::to_integer<char>(*stream_->ContinuousData());
  return BinaryStreamReader(*stream_).PeekChar();
}

}  // namespace halvo::hvio3
