#pragma once

#include "hvio3/file.h"
#include "hvio3/path.h"
#include "hvio3/stream.h"

namespace halvo::hvio3 {

/// A stream over a file of the device layer; its paths may name a device. It does not buffer. Without a file, every
/// operation gives 0 or null.
///
/// A copy shares the file and its position, so all copies belong to one thread at a time. An owned file stays open
/// until the last copy lets go of it. The static functions are as thread-safe as the device registry.
class HVIO3_API FileStream : public Stream {
 public:
  FileStream() = default;

  /// Takes the file when `owned`; otherwise borrows it, and it must outlive every copy.
  FileStream(IFile* file, bool owned);

  /// Both close first, and own the file that they open.
  bool OpenRead(std::string_view path);
  bool OpenNew(std::string_view path);

  /// Lets go of the file. One that is not owned stays open.
  void Close() { file_.reset(); }
  bool Valid() const { return file_ != nullptr; }

  std::uint64_t Length() override;
  std::uint64_t Read(void* destination, std::uint64_t count) override;
  std::uint64_t Write(const void* source, std::uint64_t count) override;
  std::uint64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  std::uint64_t ContinuousDataLength() override;
  std::byte* ContinuousData() override;

  // Whole files. False when the file cannot be opened or fewer bytes than all are transferred; a read that fails leaves
  // its outputs as they were.

  static bool ReadAllText(std::string_view path, std::string& text);
  static bool ReadAllBinary(std::string_view path, std::vector<std::uint8_t>& data);

  /// Shares the file's own buffer when it has one.
  static bool ReadAllBinary(std::string_view path, std::shared_ptr<char>& data, std::uint64_t& size);

  static bool WriteAllBinary(std::string_view path, const void* data, std::uint64_t size);
  static bool WriteAllText(std::string_view path, const std::string& text);

  /// `length` may be `kTerminated`.
  static bool WriteAllText(std::string_view path, const char* text, std::uint64_t length);

  static bool Exists(std::string_view path);

 private:
  std::shared_ptr<IFile> file_;
};

}  // namespace halvo::hvio3
