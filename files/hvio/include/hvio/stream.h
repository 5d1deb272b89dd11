// Open files. A stream belongs to whoever opened it, closes when it is deleted, and must not outlive its opener. It is
// for one thread at a time, except for `Input::ReadAt`. On a closed stream every call gives 0, -1 or false.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "hvio/export.h"

namespace halvo::io {

class Opener;

class HVIO_API Stream {
 public:
  virtual ~Stream();

  virtual std::uint64_t Tell() = 0;
  /// `origin` is SEEK_SET, SEEK_CUR or SEEK_END. Gives 0, or -1 on failure. `SeekTo` reaches beyond 2 GiB.
  virtual int Seek(std::int32_t offset, int origin) = 0;
  /// The size that the file had when it was opened.
  virtual std::uint64_t Size() = 0;
  virtual bool Eof() = 0;
  virtual void Close() = 0;
  virtual bool Closed() = 0;
  virtual const std::string& Path() = 0;
  virtual Opener* Owner() = 0;
  /// A descriptor that stays the stream's, and the offset of the stream's first byte in its file.
  virtual bool GetFileDescriptor(int* descriptor, std::uint64_t* offset) = 0;
};

class HVIO_API Input : public Stream {
 public:
  /// Gives the count read. The "sys" opener's inputs give all bits set on an error.
  virtual std::uint64_t Read(char* buffer, std::uint64_t size) = 0;

  /// A new input on the same file, at position 0, for the caller to delete. Null on failure.
  virtual Input* Reopen() = 0;

  /// Reads at an offset without moving the position, and gives the count read. Several threads may call it at once.
  /// The built-in inputs take no lock for it; this default seeks there and back under one.
  virtual std::uint64_t ReadAt(std::uint64_t offset, char* buffer, std::uint64_t size);

  bool ReadExactlyAt(std::uint64_t offset, void* buffer, std::uint64_t size) {
    return size == 0 || ReadAt(offset, static_cast<char*>(buffer), size) == size;
  }
};

class HVIO_API Output : public Stream {
 public:
  // Defined in the library, so that the class's vtable and type information live there alone.
  ~Output() override;

  /// Gives the count written. The "sys" opener's outputs give all bits set on an error.
  virtual std::uint64_t Write(const char* data, std::uint64_t size) = 0;
};

/// Seeks to any position from the start.
HVIO_API bool SeekTo(Stream& stream, std::uint64_t position);

/// Writes out what is buffered and makes the file end at the output's position.
HVIO_API bool Truncate(Output& output);

/// Where a seek leads in `size` bytes; nothing when that is outside 0 to `size`, or the origin is unknown.
constexpr std::optional<std::uint64_t> SeekTarget(std::int32_t offset, int origin, std::uint64_t position,
                                                  std::uint64_t size) {
  if (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END) return std::nullopt;
  const std::uint64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? position : size;
  const std::uint64_t target = base + offset;  // A target before the start wraps to far beyond the end.
  if (target > size) return std::nullopt;
  return target;
}

}  // namespace halvo::io
