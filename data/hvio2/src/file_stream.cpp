/*
 * Turns each path into its place in the file system and hands the work to hvio3::FileStream.
 * Reading uses PathForReading, creating and writing use PathForWriting, and the two treat a type
 * differently. With kResource, a.txt is read from res:/a.txt but written to res/a.txt, so a read
 * with the same arguments need not find a file just written.
 */
#include "hvio2/file_stream.h"

#include "resource_path.h"

namespace halvo::hvio {

using Base = hvio3::FileStream;

bool FileStream::OpenRead(std::string_view path, FileSystemType type) {
  return Base::OpenRead(PathForReading(path, type));
}

bool FileStream::OpenNew(std::string_view path, FileSystemType type) {
  return Base::OpenNew(PathForWriting(path, type));
}

// Looks where a read would, so except with kDirect it need not find a file that OpenNew made.
bool FileStream::Exists(std::string_view path, FileSystemType type) { return Base::Exists(PathForReading(path, type)); }

bool FileStream::ReadAllText(std::string_view path, std::string& text, FileSystemType type) {
  return Base::ReadAllText(PathForReading(path, type), text);
}

bool FileStream::ReadAllBinary(std::string_view path, std::vector<std::uint8_t>& data, FileSystemType type) {
  return Base::ReadAllBinary(PathForReading(path, type), data);
}

bool FileStream::ReadAllBinary(std::string_view path, std::shared_ptr<char>& data, std::size_t& size,
                               FileSystemType type) {
  return Base::ReadAllBinary(PathForReading(path, type), data, size);
}

bool FileStream::WriteAllBinary(std::string_view path, const void* data, std::size_t size, FileSystemType type) {
  return Base::WriteAllBinary(PathForWriting(path, type), data, size);
}

bool FileStream::WriteAllText(std::string_view path, const std::string& text, FileSystemType type) {
  return Base::WriteAllText(PathForWriting(path, type), text);
}

bool FileStream::WriteAllText(std::string_view path, const char* text, std::size_t length, FileSystemType type) {
  return Base::WriteAllText(PathForWriting(path, type), text, length);
}

}  // namespace halvo::hvio
