/*
 * Gives file handles a single owner that closes them.
 */
#pragma once

#include <memory>

#include "platform/files.h"

namespace halvo::io {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};

using Handle = std::unique_ptr<void, HandleCloser>;

/// Empty when the file does not open.
inline Handle OpenForReading(const std::wstring& path, DWORD share_mode) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, share_mode, nullptr, OPEN_EXISTING, 0, nullptr);
  // CreateFileW reports failure with a value that is not null, which the pointer would otherwise
  // hold and close as a file.
  return Handle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

}  // namespace halvo::io
