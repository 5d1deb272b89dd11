// Opened files of the virtual file system. They pass as shared handles, but each is for one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hvfilesystem/export.h"
#include "hvio/stream.h"

namespace halvo::filesystem {

class HVFILESYSTEM_API HVFile {
 public:
  /// The empty handle, which is what every call gives that finds no file.
  static const std::shared_ptr<HVFile> Null;

  virtual ~HVFile();

  /// A stream reads on demand and has no buffer.
  virtual bool IsStream() const = 0;
  /// Gives the count copied: 0 at the end, on an error and once closed.
  virtual std::uint64_t Read(char* destination, std::uint64_t count) = 0;
  virtual std::uint64_t Tell() const = 0;
  /// `origin` is SEEK_SET, SEEK_CUR or SEEK_END. Gives 0; or -1, without moving, for a place outside 0 to `Size`.
  virtual int Seek(std::int32_t offset, int origin) = 0;
  virtual bool Eof() const = 0;
  virtual void Close() = 0;
  virtual bool Closed() const = 0;
  virtual std::uint64_t Size() const = 0;
  /// The whole contents, valid until the file is closed or goes; null for a stream and once closed. `SharedBuffer`
  /// shares them.
  virtual char* Buffer() const = 0;
  virtual std::shared_ptr<char> SharedBuffer() = 0;
  /// The virtual path that the file was opened by.
  virtual const std::string& Path() const = 0;
  virtual void SetPath(const std::string& path) = 0;
  /// For a stream: a descriptor that stays the file's, and the offset of the contents in it.
  virtual bool GetFileDescriptor(int* descriptor, std::uint64_t* offset) const = 0;
};

/// The whole contents in one buffer. Copies share it, and can be read on different threads.
class HVFILESYSTEM_API HVMemoryFile : public HVFile {
 public:
  /// Room for the caller to fill, with a zero behind it.
  explicit HVMemoryFile(std::uint64_t size);
  HVMemoryFile(const std::shared_ptr<char>& buffer, std::uint64_t size);

  /// Another file over the same bytes, at position 0.
  std::shared_ptr<HVMemoryFile> NewSharedMemoryFile();

  bool IsStream() const override;
  std::uint64_t Read(char* destination, std::uint64_t count) override;
  std::uint64_t Tell() const override;
  int Seek(std::int32_t offset, int origin) override;
  bool Eof() const override;
  void Close() override;
  bool Closed() const override;
  std::uint64_t Size() const override;
  char* Buffer() const override;
  std::shared_ptr<char> SharedBuffer() override;
  const std::string& Path() const override;
  void SetPath(const std::string& path) override;
  bool GetFileDescriptor(int* descriptor, std::uint64_t* offset) const override;

 private:
  std::shared_ptr<std::string> path_;
  std::uint64_t size_;
  std::uint64_t position_ = 0;
  std::shared_ptr<char> buffer_;
};

/// A window of an input. It reads through the input's own position, and never outside the window.
class HVFILESYSTEM_API HVStreamFile : public HVFile {
 public:
  /// A size of 0 stands for the input's whole size, whatever the offset.
  void SetRealFile(const std::shared_ptr<io::Input>& input, std::uint64_t offset, std::uint64_t size);
  void SetRealFile(const std::shared_ptr<io::Input>& input) { SetRealFile(input, 0, 0); }
  const std::shared_ptr<io::Input>& RealFile() const { return input_; }

  bool IsStream() const override;
  std::uint64_t Read(char* destination, std::uint64_t count) override;
  std::uint64_t Tell() const override;
  int Seek(std::int32_t offset, int origin) override;
  bool Eof() const override;
  void Close() override;
  bool Closed() const override;
  std::uint64_t Size() const override;
  char* Buffer() const override;
  std::shared_ptr<char> SharedBuffer() override;
  const std::string& Path() const override;
  void SetPath(const std::string& path) override;
  bool GetFileDescriptor(int* descriptor, std::uint64_t* offset) const override;

 private:
  std::string path_;
  std::shared_ptr<io::Input> input_;
  std::uint64_t size_ = 0;
  std::uint64_t offset_ = 0;
};

/// An archive that is itself a file of the virtual file system. A missing entry gives the empty handle. Loads may run
/// on several threads at once; `SetRealFile` and `Close` need it to themselves. Its files have inputs of their own.
class HVFILESYSTEM_API HVStream {
 public:
  virtual ~HVStream();

  virtual void SetRealFile(const std::shared_ptr<io::Input>& input) = 0;
  /// A size of 0 stands for the input's whole size.
  virtual void SetRealFile(const std::shared_ptr<io::Input>& input, std::uint64_t offset, std::uint64_t size) = 0;
  virtual void Close() = 0;
  virtual std::shared_ptr<HVFile> Load(const std::string& path) = 0;
  virtual bool HasFile(const std::string& path) = 0;
};

}  // namespace halvo::filesystem
