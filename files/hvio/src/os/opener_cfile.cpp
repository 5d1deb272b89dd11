/*
 * Implements the "cfile" opener over stdio. Sequential reads, writes and seeks go through the
 * `FILE`, while `ReadAt` and `Reopen` come from `FileInput` and use the descriptor beneath it, so
 * they pass by the stdio buffer and position.
 */
#include <utility>

#include "os/file_stream.h"
#include "os/openers.h"
#include "transcode/transcode.h"

namespace halvo::io {
namespace {

template <class Base>
class StreamCFile : public Base {
 public:
  // The base is built before `file_`, so its arguments come from the parameter. An output's size
  // is 0 here, since "wb" has just emptied the file.
  StreamCFile(const std::string& path, Opener* owner, std::FILE* file)
      : Base(path, owner, _fileno(file), Base::OrZero(_filelengthi64(_fileno(file)))), file_(file) {}
  ~StreamCFile() override { StreamCFile::Close(); }

  std::uint64_t Tell() override { return file_ ? Base::OrZero(_ftelli64(file_)) : 0; }
  int Seek(std::int32_t offset, int origin) override { return file_ ? std::fseek(file_, offset, origin) : -1; }
  /// As in stdio, true only after a read has met the end.
  bool Eof() override { return !file_ || std::feof(file_); }

  void Close() override {
    // `fclose` also closes the descriptor, so that one is only marked as gone. Clearing `file_`
    // makes a second call, such as the destructor's, harmless.
    if (file_) std::fclose(std::exchange(file_, nullptr));
    this->descriptor_ = -1;
  }

 protected:
  std::FILE* file_;
};

class InputCFile final : public StreamCFile<FileInput> {
 public:
  using StreamCFile::StreamCFile;

  std::uint64_t Read(char* buffer, std::uint64_t size) override {
    return file_ && size > 0 ? std::fread(buffer, 1, size, file_) : 0;
  }
};

class OutputCFile final : public StreamCFile<FileOutput> {
 public:
  using StreamCFile::StreamCFile;

  std::uint64_t Write(const char* data, std::uint64_t size) override {
    return file_ && size > 0 ? std::fwrite(data, 1, size, file_) : 0;
  }
};

template <class Opened>
Opened* Open(const std::string& path, Opener* owner, const wchar_t* mode) {
  std::FILE* file = _wfopen(transcode::ToUtf16(path).c_str(), mode);
  return file ? new Opened(path, owner, file) : nullptr;
}

}  // namespace

Input* OpenerCFile::OpenInput(const std::string& path) { return Open<InputCFile>(path, this, L"rb"); }

Output* OpenerCFile::OpenOutput(const std::string& path) { return Open<OutputCFile>(path, this, L"wb"); }

}  // namespace halvo::io
