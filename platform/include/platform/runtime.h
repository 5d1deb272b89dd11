// The file and time calls that Windows' C run time adds to the standard ones. They fail with -1 or null.
// Thread-safe, but the threads that share a descriptor share its position.
//
// A directory does not open. No descriptor is inherited by child processes, and new files get mode 0666 less the umask.
#pragma once

#include <cstdio>
#include <ctime>

#include "platform/types.h"

inline constexpr int _O_RDONLY = 0x0000;
inline constexpr int _O_WRONLY = 0x0001;
inline constexpr int _O_RANDOM = 0x0010;
inline constexpr int _O_CREAT = 0x0100;
inline constexpr int _O_BINARY = 0x8000;
inline constexpr int _SH_DENYNO = 0x40;
inline constexpr int _S_IWRITE = 0x0080;
inline constexpr int _S_IREAD = 0x0100;

PLATFORM_API int _wsopen(const wchar_t* path, int flags, int share_mode, int permission);
PLATFORM_API int _close(int descriptor);
/// Another descriptor on the same open file, which stays with that file whatever happens to its path later.
PLATFORM_API int _dup(int descriptor);

// Both move the whole count unless the file ends or an error comes.
PLATFORM_API std::int64_t _read(int descriptor, void* buffer, std::uint64_t count);
PLATFORM_API std::int64_t _write(int descriptor, const void* data, std::uint64_t count);

PLATFORM_API std::int64_t _lseeki64(int descriptor, std::int64_t offset, int origin);
PLATFORM_API std::int64_t _filelengthi64(int descriptor);

/// Gives 0, or an error number.
PLATFORM_API int _chsize_s(int descriptor, std::int64_t size);

PLATFORM_API std::FILE* _wfopen(const wchar_t* path, const wchar_t* mode);
PLATFORM_API int _fileno(std::FILE* file);
PLATFORM_API std::int64_t _ftelli64(std::FILE* file);

inline constexpr int _S_IFDIR = 0x4000;
inline constexpr int _S_IFREG = 0x8000;

struct _stat64i32 {
  WORD st_mode;          ///< _S_IFDIR, _S_IFREG or neither, and the owner's _S_IREAD and _S_IWRITE.
  std::int32_t st_size;  ///< At most INT32_MAX, also for a larger file.
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"  // The call has its record's name.
PLATFORM_API int _stat64i32(const char* path, struct _stat64i32* status);
#pragma GCC diagnostic pop

PLATFORM_API std::int64_t _mktime64(std::tm* local_time);

namespace halvo::platform {

/// `_read` at an offset. It leaves the descriptor's position alone, so any number of threads may call it at once.
PLATFORM_API std::int64_t ReadAt(int descriptor, std::uint64_t offset, void* buffer, std::uint64_t count);

}  // namespace halvo::platform
