// The stream interfaces of ebf code, and a `Stream` presented as either.
#pragma once

#include "hvio3/stream.h"

namespace ebf {

/// A source of bytes. It reports nothing: a read past the end leaves the rest of the destination as it was.
class HVIO3_API InStream {
 public:
  /// The next byte, or 0 at the end.
  virtual char Read();
  virtual void Read(void* destination, std::uint64_t count) = 0;
  virtual std::uint64_t Tell() = 0;
  virtual void Seek(std::uint64_t position) = 0;
  virtual char Peek() = 0;
  virtual bool Eof() = 0;

 protected:
  ~InStream() = default;
};

/// A sink of bytes. It reports nothing, not even a short write.
class HVIO3_API OutStream {
 public:
  virtual void Write(const void* source, std::uint64_t count) = 0;
  virtual std::uint64_t Tell() = 0;

  void Write(char byte) { Write(&byte, 1); }

 protected:
  // Defined in the library, so that the class's vtable and type information live there alone.
  virtual ~OutStream();
};

}  // namespace ebf

namespace halvo::hvio3 {

/// Borrows the stream, which must outlive it, and shares its thread. Positions count from where the stream stood when
/// the adapter was made.
class HVIO3_API EbfInStreamAdapter final : public ebf::InStream {
 public:
  explicit EbfInStreamAdapter(Stream& stream) : base_(stream.Position()), stream_(&stream) {}

  using InStream::Read;
  void Read(void* destination, std::uint64_t count) override { stream_->Read(destination, count); }
  std::uint64_t Tell() override { return stream_->Position() - base_; }
  void Seek(std::uint64_t position) override { stream_->SeekSet(base_ + position); }
  char Peek() override;

  /// Always false, even at the end.
  bool Eof() override { return false; }

 private:
  std::uint64_t base_;
  Stream* stream_;
};

/// Borrows the stream, which must outlive it, and shares its thread. Positions count from where the stream stood when
/// the adapter was made.
class HVIO3_API EbfOutStreamAdapter final : public ebf::OutStream {
 public:
  explicit EbfOutStreamAdapter(Stream& stream) : base_(stream.Position()), stream_(&stream) {}

  using OutStream::Write;
  void Write(const void* source, std::uint64_t count) override { stream_->Write(source, count); }
  std::uint64_t Tell() override { return stream_->Position() - base_; }

 private:
  std::uint64_t base_;
  Stream* stream_;
};

}  // namespace halvo::hvio3
