// The variable-length LZW code of GIF files, both ways. Codes are packed least significant bit first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace halvo::image {

/// One object serves one decode or one encode run; calls go in this order: `Init`, then `PrepareInput` and `Decode`,
/// or `BeginEncode`, `PrepareInput` and `Encode`, and `FinishEncode`. Input is fed a block at a time, and output
/// comes in pieces of the caller's size, so that codes may span blocks and pieces. Not thread-safe.
class LzwCodec {
 public:
  static constexpr int kLargestMinimumCodeSize = 11;

  LzwCodec();

  /// `minimum_code_size` is at most `kLargestMinimumCodeSize`.
  void Init(int minimum_code_size);
  /// The buffer for the caller to fill with the next `size` bytes.
  std::uint8_t* PrepareInput(std::size_t size);

  /// Writes what it can of the input into `out`, at most `*count` bytes, and sets `*count` to the bytes written. False
  /// once nothing is left to decode, or the end code or an invalid code came. A string longer than the room is left
  /// for the next call.
  bool Decode(std::uint8_t* out, std::size_t* count);
  bool Finished() const { return finished_; }

  /// Each input byte is one symbol of 8 bits, the only kind that GIF files of 256 colours need.
  void BeginEncode();
  /// Like `Decode`, the other way: false when the input is used up.
  bool Encode(std::uint8_t* out, std::size_t* count);
  /// Writes the last code, the end code and the bits left over, at most 8 bytes. Gives their number.
  std::size_t FinishEncode(std::uint8_t* out);

 private:
  static constexpr int kCodeLimit = 4096;
  static constexpr int kNoCode = kCodeLimit;
  static constexpr int kSymbols = 256;

  struct Entry {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
  };

  void ResetDecoder();
  void ResetEncoder();
  void Put(int code);
  std::size_t Flush(std::uint8_t* out, std::size_t room);

  int minimum_code_size_ = 8;
  int clear_code_ = 256;
  int end_code_ = 257;
  int next_code_ = 258;
  int width_ = 9;
  int mask_ = 511;
  int previous_ = kNoCode;
  bool finished_ = false;

  std::uint64_t accumulator_ = 0;
  int bit_count_ = 0;

  void AddString(const Entry& previous, std::uint8_t last);

  // Each code's whole string, in one arena that grows by doubling and starts again at each clear code.
  std::vector<Entry> entries_;
  std::unique_ptr<std::uint8_t[]> strings_;
  std::size_t strings_size_ = 0;
  std::size_t strings_capacity_ = 0;

  // The code of each (prefix, symbol), or -1. Made by the first encoder reset, since decoders do not need it.
  std::vector<std::int32_t> codes_;
  int prefix_ = 0;
  bool started_ = false;

  std::vector<std::uint8_t> input_;
  std::size_t input_length_ = 0;
  std::size_t position_ = 0;
};

}  // namespace halvo::image
