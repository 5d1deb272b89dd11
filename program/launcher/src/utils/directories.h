// The directories of this process, as UTF-8 texts of any length with '\' separators and none at the end.
#pragma once

#include <string>

namespace halvo::utils {

/// Both are empty on failure.
std::string GetExecutablePath();
std::string GetExecutableDirectory();

/// Read once and then remembered, so a change that bypasses `SetWorkingDirectory` goes unnoticed. Null while it cannot
/// be read. Any thread may ask; the text lives until the directory is set and read again.
const std::string* GetWorkingDirectory();
std::string WorkingDirectoryOrEmpty();
bool SetWorkingDirectory(const std::string& path);

/// Where a game keeps what it writes.
std::string DocumentsDirectory(const std::string& working_directory);

}  // namespace halvo::utils
