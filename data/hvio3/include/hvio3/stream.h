#pragma once

#include <cstddef>
#include <cstdint>

#include "hvio3/export.h"

namespace halvo::hvio3 {

/// Bytes with a position. A stream reports trouble only through its counts, and belongs to one thread at a time.
class HVIO3_API Stream {
 public:
  enum SeekOrigin : int {
    kFromStart = 0,
    kFromCurrent = 1,
    kFromEnd = 2,  ///< The memory streams subtract the offset from their length; files add it.
  };

  // Defined in the library, so that the class's vtable and type information live there alone.
  virtual ~Stream();

  virtual std::uint64_t Length() = 0;

  /// Both copy up to `count` bytes at the position, move past them, and give the number copied.
  virtual std::uint64_t Read(void* destination, std::uint64_t count) = 0;
  virtual std::uint64_t Write(const void* source, std::uint64_t count) = 0;

  /// Gives the new position.
  virtual std::uint64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;

  /// How many bytes from the position on lie in memory at `ContinuousData`; 0 when none do.
  virtual std::uint64_t ContinuousDataLength() = 0;
  virtual std::byte* ContinuousData() = 0;

  virtual std::uint64_t Position() { return SeekCur(0); }

  std::uint64_t SeekSet(std::uint64_t position) { return Seek(static_cast<std::int64_t>(position), kFromStart); }
  std::uint64_t SeekCur(std::int64_t offset) { return Seek(offset, kFromCurrent); }
  std::uint64_t SeekEnd(std::uint64_t offset) { return Seek(static_cast<std::int64_t>(offset), kFromEnd); }

  /// The bytes between the position and the end.
  std::uint64_t Remaining() {
    const std::uint64_t length = Length();
    const std::uint64_t position = Position();
    return position < length ? length - position : 0;
  }

 protected:
  Stream() = default;
  Stream(const Stream&) = default;
  Stream& operator=(const Stream&) = default;
};

}  // namespace halvo::hvio3
