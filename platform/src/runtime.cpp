/*
 * Provides the Windows C runtime's file calls on top of the host's descriptors and streams. Reads
 * and writes carry on after a partial transfer, so a short read count means the end of the file.
 * Opening a file goes through HostPath and refuses directories, and what is opened or duplicated
 * here is closed on exec.
 */
#include "platform/runtime.h"

#include "open_file.h"
#include "platform/descriptor.h"
#include "transcode/transcode.h"

using namespace halvo;
using namespace halvo::platform;

namespace {

/// Calls `read_some(bytes done so far)` until the count is reached or the file ends.
std::int64_t ReadFully(std::uint64_t count, auto read_some) {
  std::uint64_t done = 0;
  while (done < count) {
    const ssize_t got = TEMP_FAILURE_RETRY(read_some(done));
    // An error discards the count of bytes already read, though they are in the buffer.
    if (got < 0) return -1;
    // With 6 bytes left and 10 asked for, the first read may give 6; the next gives 0, and the
    // result is 6.
    if (got == 0) break;
    done += got;
  }
  return static_cast<std::int64_t>(done);
}

}  // namespace

int _wsopen(const wchar_t* path, int flags, int, int) {
  return OpenFile(path, (flags & _O_WRONLY ? O_WRONLY : O_RDONLY) | (flags & _O_CREAT ? O_CREAT : 0));
}

int _close(int descriptor) { return close(descriptor); }

// Plain dup would clear the close-on-exec flag on the copy.
int _dup(int descriptor) { return fcntl(descriptor, F_DUPFD_CLOEXEC, 0); }

std::int64_t _read(int descriptor, void* buffer, std::uint64_t count) {
  return ReadFully(count, [&](auto done) { return read(descriptor, static_cast<char*>(buffer) + done, count - done); });
}

std::int64_t halvo::platform::ReadAt(int descriptor, std::uint64_t offset, void* buffer, std::uint64_t count) {
  // pread leaves the descriptor's own position alone, so this does not disturb _read or _lseeki64
  // on the same descriptor.
  return ReadFully(count, [&](auto done) {
    return pread(descriptor, static_cast<char*>(buffer) + done, count - done, static_cast<off_t>(offset + done));
  });
}

std::int64_t _write(int descriptor, const void* data, std::uint64_t count) {
  return WriteAll(descriptor, {static_cast<const char*>(data), count}) ? static_cast<std::int64_t>(count) : -1;
}

std::int64_t _lseeki64(int descriptor, std::int64_t offset, int origin) {
  const bool known = origin == SEEK_SET || origin == SEEK_CUR || origin == SEEK_END;  // The host has more.
  return known ? lseek(descriptor, offset, origin) : -1;
}

std::int64_t _filelengthi64(int descriptor) {
  struct stat status;
  return fstat(descriptor, &status) == 0 ? status.st_size : -1;
}

// The error number is the result itself, not -1 with errno.
int _chsize_s(int descriptor, std::int64_t size) { return ftruncate(descriptor, size) == 0 ? 0 : errno; }

std::FILE* _wfopen(const wchar_t* path, const wchar_t* mode) {
  constexpr char kCloseOnExec = 'e';
  // The mode "rb" becomes "rbe", which makes the stream close on exec.
  std::FILE* file = std::fopen(HostPath(path).c_str(), (transcode::ToUtf8(mode) + kCloseOnExec).c_str());
  // The host lets a directory be opened for reading, so the check has to follow the open.
  if (!file || !RefuseDirectory(fileno(file))) return file;
  std::fclose(file);
  return nullptr;
}

int _fileno(std::FILE* file) { return fileno(file); }

std::int64_t _ftelli64(std::FILE* file) { return ftello(file); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
int _stat64i32(const char* path, struct _stat64i32* status) {
#pragma GCC diagnostic pop
  struct stat host;
  if (stat(HostPath(path).c_str(), &host) != 0) return -1;
  // Devices, pipes and sockets get no kind bit.
  const int kind = S_ISDIR(host.st_mode) ? _S_IFDIR : S_ISREG(host.st_mode) ? _S_IFREG : 0;
  // The owner's permission bits decide, whoever is calling.
  const int access = (host.st_mode & S_IRUSR ? _S_IREAD : 0) | (host.st_mode & S_IWUSR ? _S_IWRITE : 0);
  *status = {static_cast<WORD>(kind | access), static_cast<std::int32_t>(std::min<off_t>(host.st_size, INT32_MAX))};
  return 0;
}

std::int64_t _mktime64(std::tm* local_time) { return std::mktime(local_time); }
