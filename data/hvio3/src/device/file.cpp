/*
 * Defines the destructors of the file and device base classes.
 */
#include "hvio3/file.h"

namespace halvo::hvio3 {

IFile::~IFile() = default;

StreamedFile::~StreamedFile() = default;

IFileDevice::~IFileDevice() = default;

}  // namespace halvo::hvio3
