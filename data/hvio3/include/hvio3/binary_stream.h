// Typed access to a stream: little-endian numbers, strings after a 32-bit length, and LEB128 integers.
#pragma once

#include <cstdarg>
#include <string>

#include "hvio3/stream.h"

namespace halvo::hvio3 {

/// Borrows its stream, which must outlive it, and shares its thread. Bytes of a number that the stream cannot give
/// count as zero.
class HVIO3_API BinaryStreamReader {
 public:
  explicit BinaryStreamReader(Stream& stream) : stream_(&stream) {}

  Stream& stream() const { return *stream_; }

  std::uint64_t Read(void* destination, std::uint64_t count) { return stream_->Read(destination, count); }

  std::uint8_t ReadByte() { return ReadNumber<std::uint8_t>(); }
  char ReadChar() { return ReadNumber<char>(); }
  std::int16_t ReadInt16() { return ReadNumber<std::int16_t>(); }
  std::uint32_t ReadUInt16() { return ReadNumber<std::uint16_t>(); }
  std::int32_t ReadInt32() { return ReadNumber<std::int32_t>(); }
  std::uint32_t ReadUInt32() { return ReadNumber<std::uint32_t>(); }
  std::int64_t ReadInt64() { return ReadNumber<std::int64_t>(); }
  std::uint64_t ReadUInt64() { return ReadNumber<std::uint64_t>(); }
  float ReadFloat32() { return ReadNumber<float>(); }

  /// A size takes four bytes in a stream.
  std::uint64_t ReadSize() { return ReadUInt32(); }

  /// The string is cut short where the stream ends, whatever length it claims.
  std::string ReadString();

  /// Stores what fits of the string and a terminator, skips the rest, and gives the length stored. `capacity` counts
  /// the terminator. An empty string leaves the buffer as it was, without a terminator.
  std::uint64_t ReadString(char* buffer, std::uint64_t capacity);

  /// The terminator is passed but not stored.
  std::string ReadNullTerminatedString();

  /// At most 5 and 10 bytes are read; bits beyond the result's width are dropped.
  std::uint32_t ReadVarint32();
  std::uint64_t ReadVarint64();

  /// The next byte, or 0 at the end.
  char PeekChar();

  /// Steps one byte back; false at the start.
  bool UnReadChar();

 private:
  template <class T>
  T ReadNumber() {
    T value{};
    Read(&value, sizeof value);
    return value;
  }

  Stream* stream_;
};

/// Borrows its stream, which must outlive it, and shares its thread. It does not notice when the stream takes fewer
/// bytes than it is given.
class HVIO3_API BinaryStreamWriter {
 public:
  explicit BinaryStreamWriter(Stream& stream) : stream_(&stream) {}

  Stream& stream() const { return *stream_; }

  void Write(const void* source, std::uint64_t count) { stream_->Write(source, count); }

  void WriteByte(std::uint8_t value) { Write(&value, sizeof value); }
  void WriteChar(char value) { Write(&value, sizeof value); }
  void WriteInt16(std::int16_t value) { Write(&value, sizeof value); }
  void WriteUInt16(std::uint16_t value) { Write(&value, sizeof value); }
  void WriteInt32(std::int32_t value) { Write(&value, sizeof value); }
  void WriteUInt32(std::uint32_t value) { Write(&value, sizeof value); }
  void WriteInt64(std::int64_t value) { Write(&value, sizeof value); }
  void WriteUInt64(std::uint64_t value) { Write(&value, sizeof value); }
  void WriteFloat32(float value) { Write(&value, sizeof value); }

  /// Writes the low 32 bits.
  void WriteSize(std::uint64_t size) { WriteUInt32(static_cast<std::uint32_t>(size)); }

  void WriteString(const std::string& text) { WriteString(text.data(), text.size()); }
  void WriteString(const char* text, std::uint64_t length);

  /// Null is written as the empty string.
  void WriteString(const char* text);

  void WriteVarint32(std::uint32_t value);

  /// Packs its arguments. "%1i", "%2i" and "%4i" write that many bytes of an `int` (any other width writes none), and
  /// "%s" a C text as `WriteString` does. Any other character, also after a '%', is written as it is; a '%' that ends
  /// the format writes a zero byte.
  void Writef(const char* format, ...);
  void WritefArgs(const char* format, std::va_list arguments);

 private:
  Stream* stream_;
};

}  // namespace halvo::hvio3
