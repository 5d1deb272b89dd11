/*
 * Presents an IFile as a stream and builds reading and writing of whole files on it. The deleter
 * of file_ decides whether the file is closed with the stream or left open for its owner. Without
 * a file, lengths and counts are 0 and the data pointer is null. The whole-file functions use a
 * local stream, so the file they opened is let go on each return.
 */
#include "hvio3/file_stream.h"

#include <cstring>

#include "hvio3/file_system.h"

namespace halvo::hvio3 {
namespace {

void CloseAndRelease(IFile* file) {
  file->Close();
  file->Release();
}

void LeaveOpen(IFile*) {}

template <class Buffer>
bool ReadAll(std::string_view path, Buffer& out) {
  FileStream file;
  if (!file.OpenRead(path)) return false;
  // Parentheses matter here: braces would choose the constructor that takes a list of elements.
  Buffer content(file.Length(), 0);
  if (file.Read(content.data(), content.size()) != content.size()) return false;
  // The caller's buffer is replaced only after everything was read, so a failure leaves it
  // untouched.
  out = std::move(content);
  return true;
}

}  // namespace

FileStream::FileStream(IFile* file, bool owned) {
  // A shared pointer given a null pointer and a deleter would still run that deleter, so a failed
  // open must leave file_ empty.
  if (file) file_.reset(file, owned ? CloseAndRelease : LeaveOpen);
}

bool FileStream::OpenRead(std::string_view path) {
  // Lets go of the old file before opening the new one, which matters if both are the same path.
  Close();
  *this = FileStream(hvio3::OpenRead(path), true);
  return Valid();
}

bool FileStream::OpenNew(std::string_view path) {
  Close();
  *this = FileStream(hvio3::OpenNew(path), true);
  return Valid();
}

std::uint64_t FileStream::Length() { return file_ ? file_->Length() : 0; }
std::uint64_t FileStream::Read(void* destination, std::uint64_t count) {
  return file_ ? file_->Read(destination, count) : 0;
}
std::uint64_t FileStream::Write(const void* source, std::uint64_t count) {
  return file_ ? file_->Write(source, count) : 0;
}
std::uint64_t FileStream::Seek(std::int64_t offset, SeekOrigin origin) {
  return file_ ? file_->Seek(offset, origin) : 0;
}
std::uint64_t FileStream::ContinuousDataLength() { return file_ ? file_->ContinuousDataLength() : 0; }
std::byte* FileStream::ContinuousData() { return file_ ? file_->ContinuousData() : nullptr; }

bool FileStream::ReadAllText(std::string_view path, std::string& text) { return ReadAll(path, text); }
bool FileStream::ReadAllBinary(std::string_view path, std::vector<std::uint8_t>& data) { return ReadAll(path, data); }

bool FileStream::ReadAllBinary(std::string_view path, std::shared_ptr<char>& data, std::uint64_t& size) {
  FileStream file;
  if (!file.OpenRead(path)) return false;

  const std::uint64_t length = file.Length();
  // If the file can share its content, that buffer is handed out without a copy. Otherwise the
  // content is read into a new array, which needs the array deleter because the pointer's type is
  // plain char.
  std::shared_ptr<char> content = file.file_->SharedBuffer();
  if (!content) {
    content.reset(new char[length], std::default_delete<char[]>());
    if (file.Read(content.get(), length) != length) return false;
  }
  data = std::move(content);
  size = length;
  return true;
}

bool FileStream::WriteAllBinary(std::string_view path, const void* data, std::uint64_t size) {
  FileStream file;
  return file.OpenNew(path) && file.Write(data, size) == size;
}

bool FileStream::WriteAllText(std::string_view path, const std::string& text) {
  return WriteAllBinary(path, text.data(), text.size());
}

bool FileStream::WriteAllText(std::string_view path, const char* text, std::uint64_t length) {
  return WriteAllBinary(path, text, length == kTerminated ? std::strlen(text) : length);
}

bool FileStream::Exists(std::string_view path) { return hvio3::Exists(path); }

}  // namespace halvo::hvio3
