/*
 * Opens files through the C run time's descriptor calls and wraps each descriptor in an input or
 * an output. Open turns a path into a descriptor and Adopt turns a descriptor into a stream, so a
 * descriptor that is open already can enter at Adopt. The stream then owns the descriptor until
 * Close, which its destructor calls as well.
 */
#include <utility>

#include "os/file_stream.h"
#include "os/openers.h"
#include "transcode/transcode.h"

namespace halvo::io {
namespace {

template <class Base>
class StreamSys : public Base {
 public:
  StreamSys(const std::string& path, Opener* owner, int descriptor, std::uint64_t size)
      : Base(path, owner, descriptor, size) {}
  ~StreamSys() override { StreamSys::Close(); }

  std::uint64_t Tell() override { return Base::OrZero(_lseeki64(descriptor_, 0, SEEK_CUR)); }
  int Seek(std::int32_t offset, int origin) override { return _lseeki64(descriptor_, offset, origin) < 0 ? -1 : 0; }
  bool Eof() override { return this->Closed() || Tell() >= this->Size(); }

  void Close() override {
    // The member becomes -1 before the descriptor is closed, because the run time may soon give
    // the same number to another file.
    if (!this->Closed()) _close(std::exchange(descriptor_, -1));
  }

 protected:
  using Base::descriptor_;
};

class InputSys final : public StreamSys<FileInput> {
 public:
  using StreamSys::StreamSys;

  std::uint64_t Read(char* buffer, std::uint64_t size) override {
    // A failed _read gives -1, which turns into the largest 64-bit value here; Input::ReadAt and
    // InputZip::Read know it by being more than they asked for.
    return Closed() ? 0 : _read(descriptor_, buffer, size);
  }
};

class OutputSys final : public StreamSys<FileOutput> {
 public:
  using StreamSys::StreamSys;

  std::uint64_t Write(const char* data, std::uint64_t size) override {
    return Closed() ? 0 : _write(descriptor_, data, size);
  }
};

// Takes over the descriptor even when it fails: one whose length cannot be found is closed before
// null is returned.
template <class Opened>
Opened* Adopt(const std::string& path, Opener* owner, int descriptor) {
  if (descriptor < 0) return nullptr;
  const std::int64_t size = _filelengthi64(descriptor);
  if (size >= 0) return new Opened(path, owner, descriptor, size);
  _close(descriptor);
  return nullptr;
}

template <class Opened>
Opened* Open(const std::string& path, Opener* owner, int flags, int permission) {
  return Adopt<Opened>(
      path, owner, _wsopen(transcode::ToUtf16(path).c_str(), flags | _O_BINARY | _O_RANDOM, _SH_DENYNO, permission));
}

}  // namespace

Output* AdoptOutputSys(const std::string& path, Opener* owner, int descriptor) {
  return Adopt<OutputSys>(path, owner, descriptor);
}

Input* OpenerSys::OpenInput(const std::string& path) { return Open<InputSys>(path, this, _O_RDONLY, _S_IREAD); }

Output* OpenerSys::OpenOutput(const std::string& path) {
  // Without _O_TRUNC an existing file keeps its length and tail: writing "new" over "0123456789"
  // leaves "new3456789".
  return Open<OutputSys>(path, this, _O_WRONLY | _O_CREAT, _S_IWRITE);
}

}  // namespace halvo::io
