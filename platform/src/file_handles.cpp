#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "failure.h"
#include "file_time.h"
#include "open_file.h"
#include "platform/descriptor.h"
#include "platform/files.h"

using namespace halvo::platform;

namespace {

/// What the handle of a file or of a mapping points at.
struct OpenedFile {
  Descriptor descriptor;
  std::size_t mapping_size = 0;
};

OpenedFile* FromHandle(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE ? nullptr : static_cast<OpenedFile*>(handle);
}

BOOL ReadStatus(HANDLE handle, struct stat& status) {
  const OpenedFile* file = FromHandle(handle);
  if (!file) return Fail(ERROR_INVALID_HANDLE);
  return fstat(file->descriptor.Get(), &status) == 0 ? TRUE : FailFromErrno();
}

/// The host wants to be told a view's size when it is unmapped.
struct Views {
  std::mutex mutex;
  std::map<const void*, std::size_t> sizes;
};

Views& MappedViews() {
  static Views& views = *new Views;  // Static destructors may still unmap.
  return views;
}

}  // namespace

HANDLE CreateFileW(const wchar_t* path, DWORD access, DWORD, void*, DWORD disposition, DWORD, HANDLE) {
  if (access != GENERIC_READ || disposition != OPEN_EXISTING) {
    return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  }
  Descriptor descriptor(OpenFile(path, O_RDONLY));
  return descriptor ? new OpenedFile{std::move(descriptor)} : FailFromErrno(INVALID_HANDLE_VALUE);
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
  struct stat status;
  if (!ReadStatus(file, status)) return FALSE;
  size->QuadPart = status.st_size;
  return TRUE;
}

BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* last_access, FILETIME* last_write) {
  struct stat status;
  if (!ReadStatus(file, status)) return FALSE;
  if (creation) *creation = MomentToFileTime(status.st_ctim);
  if (last_access) *last_access = MomentToFileTime(status.st_atim);
  if (last_write) *last_write = MomentToFileTime(status.st_mtim);
  return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
  const OpenedFile* file = FromHandle(handle);
  if (!file) return Fail(ERROR_INVALID_HANDLE);
  delete file;
  return TRUE;
}

HANDLE CreateFileMappingW(HANDLE file, void*, DWORD protection, DWORD size_high, DWORD size_low, const wchar_t* name) {
  if (protection != PAGE_READONLY || size_high || size_low || name) return Fail(ERROR_INVALID_PARAMETER, nullptr);
  struct stat status;
  if (!ReadStatus(file, status)) return nullptr;
  if (status.st_size == 0) return Fail(ERROR_FILE_INVALID, nullptr);
  Descriptor copy(fcntl(FromHandle(file)->descriptor.Get(), F_DUPFD_CLOEXEC, 0));
  if (!copy) return FailFromErrno(nullptr);
  return new OpenedFile{std::move(copy), static_cast<std::size_t>(status.st_size)};
}

void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offset_high, DWORD offset_low, SIZE_T size) {
  const OpenedFile* file = FromHandle(mapping);
  if (!file || file->mapping_size == 0) return Fail(ERROR_INVALID_HANDLE, nullptr);
  if (access != FILE_MAP_READ || offset_high || offset_low || size) return Fail(ERROR_INVALID_PARAMETER, nullptr);
  void* view = mmap(nullptr, file->mapping_size, PROT_READ, MAP_SHARED, file->descriptor.Get(), 0);
  if (view == MAP_FAILED) return FailFromErrno(nullptr);
  Views& views = MappedViews();
  const std::lock_guard lock(views.mutex);
  views.sizes[view] = file->mapping_size;
  return view;
}

BOOL UnmapViewOfFile(const void* view) {
  Views& views = MappedViews();
  const std::lock_guard lock(views.mutex);
  const auto known = views.sizes.extract(view);
  if (!known) return Fail(ERROR_INVALID_PARAMETER);
  return munmap(const_cast<void*>(view), known.mapped()) == 0 ? TRUE : FailFromErrno();
}

// The kernel's copy between address spaces, aimed at this process, reports a page that the file no longer backs as an
// error where a copy by the processor would raise SIGBUS.
std::size_t halvo::platform::CopyFromView(char* to, const char* from, std::size_t size) {
  std::size_t copied = 0;
  while (copied < size) {
    const iovec local = {to + copied, size - copied};
    const iovec remote = {const_cast<char*>(from + copied), size - copied};
    const ssize_t count = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    if (count < 0 && errno != EFAULT) {
      // A sandbox that forbids the call leaves the plain copy, which is as safe as the file is whole.
      std::memcpy(to + copied, from + copied, size - copied);
      return size;
    }
    if (count <= 0) break;
    copied += static_cast<std::size_t>(count);
  }
  return copied;
}
