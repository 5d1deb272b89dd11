#pragma once

#include <string_view>
#include <utility>

#include "platform/export.h"

namespace halvo::platform {

/// Owns one of the host's file descriptors, and closes it when it goes. For this layer and for the src/posix/ folders
/// of the support libraries. The calls below fail with an empty object or false.
class PLATFORM_API Descriptor {
 public:
  /// A negative number, as a failed call gives it, makes an empty object.
  explicit Descriptor(int number = -1) : number_(number) {}
  Descriptor(Descriptor&& other) noexcept : number_(std::exchange(other.number_, -1)) {}
  Descriptor& operator=(Descriptor other) noexcept {
    std::swap(number_, other.number_);
    return *this;
  }
  ~Descriptor();

  explicit operator bool() const { return number_ >= 0; }
  int Get() const { return number_; }

 private:
  int number_;
};

/// Creates or empties the file at a path in the host's form. Safe in a signal handler.
PLATFORM_API Descriptor CreateForWriting(const char* host_path);

/// Removes whatever has the name at a path in the host's form, then creates a file there that only the user may read
/// and write; a link planted in between makes it fail rather than be followed. Safe in a signal handler.
PLATFORM_API Descriptor CreatePrivateFile(const char* host_path);

/// Writes through interruptions and short writes; false on an error. Safe in a signal handler.
PLATFORM_API bool WriteAll(int descriptor, std::string_view data);

/// How far a write came: the bytes that reached the file, and why it stopped short, as the host's error number (that
/// of a full disk for a write that took nothing), or 0.
struct Written {
  std::size_t kept = 0;
  int error = 0;
};

/// `WriteAll` that says how far it came. Safe in a signal handler.
PLATFORM_API Written WriteCounted(int descriptor, std::string_view data);

/// A TCP socket that listens on 127.0.0.1 and never blocks. Empty when the port is 0, too large or taken.
PLATFORM_API Descriptor ListenOnLoopback(unsigned port);

/// Whether a read, or an accept, would return at once. Much cheaper than an accept that finds nobody.
PLATFORM_API bool IsReadable(const Descriptor& descriptor);

}  // namespace halvo::platform
