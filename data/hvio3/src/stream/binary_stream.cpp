/*
 * Reads and writes strings, variable-length integers and simple formatted records on top of a
 * Stream. Strings are stored as a size followed by their bytes, without a terminator.
 * Variable-length integers hold seven bits per byte, lowest group first, and a set high bit says
 * that another byte follows.
 */
#include "hvio3/binary_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace halvo::hvio3 {
namespace {

constexpr int kVarintGroupBits = 7;
constexpr std::uint8_t kVarintMoreFollows = 0x80;

template <class T>
constexpr std::uint64_t kMaxVarintLength = (std::numeric_limits<T>::digits + kVarintGroupBits - 1) / kVarintGroupBits;

template <class T>
T DecodeVarint(auto next_byte) {
  T value = 0;
  // The bound on the shift ends the loop even if each byte claims that more follow, so no more
  // than kMaxVarintLength bytes are taken.
  for (int shift = 0; shift < std::numeric_limits<T>::digits; shift += kVarintGroupBits) {
    const std::uint8_t byte = next_byte();
    value |= static_cast<T>(byte & ~kVarintMoreFollows) << shift;
    if (!(byte & kVarintMoreFollows)) break;
  }
  return value;
}

template <class T>
T ReadVarint(BinaryStreamReader& reader) {
  Stream& stream = reader.stream();
  // With more continuous bytes than the longest encoding, the bytes can be decoded in place
  // without a check for each. Otherwise they are read singly, which also works across the end of a
  // block.
  if (stream.ContinuousDataLength() <= kMaxVarintLength<T>) return DecodeVarint<T>([&] { return reader.ReadByte(); });

  const std::byte* data = stream.ContinuousData();
  std::int64_t used = 0;
  const T value = DecodeVarint<T>([&] { return std::to_integer<std::uint8_t>(data[used++]); });
  stream.SeekCur(used);
  return value;
}

/// Gives the number of bytes stored.
int EncodeVarint(std::uint32_t value, std::byte* out) {
  int length = 0;
  for (; value >= kVarintMoreFollows; value >>= kVarintGroupBits) {
    // The cast keeps the low eight bits. For 300 this stores 0xAC, and the remaining 2 is stored
    // as the last byte.
    out[length++] = static_cast<std::byte>(value | kVarintMoreFollows);
  }
  out[length++] = static_cast<std::byte>(value);
  return length;
}

/// Passes the digits at `format`. Only small widths mean anything, so large ones need not be exact.
int TakeWidth(const char*& format) {
  constexpr int kLargeWidth = 100;
  int width = 0;
  while (*format >= '0' && *format <= '9') width = std::min(width * 10 + (*format++ - '0'), kLargeWidth);
  return width;
}

}  // namespace

std::string BinaryStreamReader::ReadString() {
  // Asking a file for its length costs more than a short string does, so only a long claim is checked beforehand.
  constexpr std::uint64_t kHarmlessLength = 4096;
  const std::uint64_t claimed = ReadSize();
  std::string text(claimed <= kHarmlessLength ? claimed : std::min(claimed, stream_->Remaining()), '\0');
  // Cuts the text to what really arrived if the stream ended early.
  text.resize(Read(text.data(), text.size()));
  return text;
}

std::uint64_t BinaryStreamReader::ReadString(char* buffer, std::uint64_t capacity) {
  const std::uint64_t length = ReadSize();
  if (length == 0) return 0;

  // One byte is kept for the terminator, so the capacity must be at least 1.
  const std::uint64_t wanted = std::min(length, capacity - 1);
  const std::uint64_t stored = Read(buffer, wanted);
  buffer[stored] = '\0';
  // Skips the part that did not fit, so the stream stands behind the whole string. With a capacity
  // of 4 and a length of 10, 3 bytes are stored and 7 are skipped.
  if (wanted < length) stream_->SeekCur(static_cast<std::int64_t>(length - wanted));
  return stored;
}

std::string BinaryStreamReader::ReadNullTerminatedString() {
  std::string text;
  while (const char next = ReadChar()) text += next;
  return text;
}

std::uint32_t BinaryStreamReader::ReadVarint32() { return ReadVarint<std::uint32_t>(*this); }
std::uint64_t BinaryStreamReader::ReadVarint64() { return ReadVarint<std::uint64_t>(*this); }

char BinaryStreamReader::PeekChar() {
  char next = 0;
  // Steps back only if a byte was read. At the end of the stream the result is 0, the same as for
  // a zero byte.
  if (Read(&next, 1) == 1) stream_->SeekCur(-1);
  return next;
}

bool BinaryStreamReader::UnReadChar() {
  if (stream_->Position() == 0) return false;
  stream_->SeekCur(-1);
  return true;
}

void BinaryStreamWriter::WriteString(const char* text, std::uint64_t length) {
  WriteSize(length);
  if (length != 0) Write(text, length);
}

// A null pointer is written as an empty string.
void BinaryStreamWriter::WriteString(const char* text) { WriteString(text, text ? std::strlen(text) : 0); }

void BinaryStreamWriter::WriteVarint32(std::uint32_t value) {
  // Not in place: the continuous data of a read-only stream may lie in read-only memory.
  std::byte encoded[kMaxVarintLength<std::uint32_t>];
  Write(encoded, EncodeVarint(value, encoded));
}

void BinaryStreamWriter::Writef(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  WritefArgs(format, arguments);
  va_end(arguments);
}

// "%1i", "%2i" and "%4i" write that many bytes of an int as they lie in memory, and "%s" writes a
// string with its size. After any other conversion the character itself is written, so "%%" gives
// one percent sign.
void BinaryStreamWriter::WritefArgs(const char* format, std::va_list arguments) {
  while (const char next = *format++) {
    if (next != '%') {
      WriteChar(next);
      continue;
    }
    const int width = TakeWidth(format);
    const char conversion = *format++;
    if (conversion == 'i') {
      // The argument is taken even if the width is not supported, so that the following
      // conversions still get their own.
      const std::int32_t value = va_arg(arguments, int);
      if (width == 1 || width == 2 || width == 4) Write(&value, width);
    } else if (conversion == 's') {
      WriteString(va_arg(arguments, const char*));
    } else {
      WriteChar(conversion);
      // The format ended right after a percent sign and its terminator has been consumed, so going
      // on would read past the end.
      if (conversion == '\0') return;
    }
  }
}

}  // namespace halvo::hvio3
