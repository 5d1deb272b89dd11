/*
 * Turns LZW codes into bytes and back, a block of input and a piece of output at a time. Bits pass
 * through one accumulator, in at the top and out at the bottom. What does not fit the output waits
 * there, and the input position is kept, so that the next call resumes where the last one stopped.
 * Decoding finds strings by code in one arena, while encoding finds codes by prefix and symbol.
 */
#include "lzw.h"

#include <algorithm>
#include <cstring>

namespace halvo::image {

LzwCodec::LzwCodec() : entries_(kCodeLimit) {}

void LzwCodec::Init(int minimum_code_size) {
  minimum_code_size_ = minimum_code_size;
  clear_code_ = std::min(1 << minimum_code_size, kCodeLimit);
  end_code_ = clear_code_ + 1;
  finished_ = false;
  accumulator_ = 0;
  bit_count_ = 0;
  input_length_ = 0;
  ResetDecoder();
}

// The buffer only grows, and a later call may move it. The block before must be used up first,
// since its bytes are overwritten and reading restarts at 0.
std::uint8_t* LzwCodec::PrepareInput(std::size_t size) {
  if (input_.size() < size) input_.resize(size);
  input_length_ = size;
  position_ = 0;
  return input_.data();
}

void LzwCodec::ResetDecoder() {
  // Room for the literals and the first strings; it grows as the table fills.
  if (!strings_) {
    strings_capacity_ = 1 << 16;
    strings_ = std::make_unique_for_overwrite<std::uint8_t[]>(strings_capacity_);
  }
  // Literal 65 is the single byte at offset 65. The clear and end codes get no entry here, so
  // `Decode` tests for them before it looks a code up.
  strings_size_ = clear_code_;
  for (int code = 0; code < clear_code_; ++code) {
    strings_[code] = static_cast<std::uint8_t>(code);
    entries_[code] = {static_cast<std::uint32_t>(code), 1};
  }
  next_code_ = end_code_ + 1;
  width_ = minimum_code_size_ + 1;
  mask_ = (1 << width_) - 1;
  previous_ = kNoCode;
}

bool LzwCodec::Decode(std::uint8_t* out, std::size_t* count) {
  // Codes still in the accumulator count as input: one that did not fit the last output may sit there.
  if (finished_ || (input_length_ == 0 && bit_count_ < width_)) return false;
  const std::size_t room = *count;
  std::size_t written = 0;
  for (;;) {
    while (bit_count_ >= width_) {
      const int code = static_cast<int>(accumulator_ & static_cast<std::uint64_t>(mask_));
      if (code == clear_code_) {
        accumulator_ >>= width_;
        bit_count_ -= width_;
        ResetDecoder();
        continue;
      }
      // A code may be the one about to be defined: after "a", with `next_code_` at 258, code 258
      // means "aa". With no previous string it has no meaning.
      if (code > next_code_ || code == end_code_ || (code == next_code_ && previous_ == kNoCode)) {
        finished_ = true;
        *count = written;
        return true;
      }
      const bool adds = previous_ != kNoCode && next_code_ < kCodeLimit;
      const std::uint32_t length = code == next_code_ ? entries_[previous_].length + 1 : entries_[code].length;
      // Tested before the bits are taken or the table changes, so the next call meets the same
      // code in the same state.
      if (length > room - written) {
        *count = written;
        return true;
      }
      accumulator_ >>= width_;
      bit_count_ -= width_;
      if (adds) {
        // The previous string and the first byte of this one, which for the code being defined is its own first.
        AddString(entries_[previous_], strings_[entries_[code == next_code_ ? previous_ : code].offset]);
      }
      std::memcpy(out + written, &strings_[entries_[code].offset], length);
      written += length;
      // At 512 the mask 511 gives 0, so codes widen from 9 to 10 bits. At 4096 the width stays 12,
      // and no string is added until a clear code.
      if (adds && ++next_code_ < kCodeLimit && (next_code_ & mask_) == 0) {
        ++width_;
        mask_ |= next_code_;
      }
      previous_ = code;
    }
    if (position_ >= input_length_) {
      input_length_ = 0;
      *count = written;
      return true;
    }
    accumulator_ |= static_cast<std::uint64_t>(input_[position_++]) << bit_count_;
    bit_count_ += 8;
  }
}

void LzwCodec::AddString(const Entry& previous, std::uint8_t last) {
  const std::size_t needed = strings_size_ + previous.length + 1;
  if (needed > strings_capacity_) {
    const std::size_t capacity = std::max(needed, 2 * strings_capacity_);
    auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    std::memcpy(grown.get(), strings_.get(), strings_size_);
    // Entries hold offsets, not pointers, so they outlive the move.
    strings_ = std::move(grown);
    strings_capacity_ = capacity;
  }
  std::memcpy(&strings_[strings_size_], &strings_[previous.offset], previous.length);
  strings_[strings_size_ + previous.length] = last;
  entries_[next_code_] = {static_cast<std::uint32_t>(strings_size_), previous.length + 1};
  strings_size_ = needed;
}

void LzwCodec::ResetEncoder() {
  codes_.assign(kCodeLimit * kSymbols, -1);
  next_code_ = end_code_ + 1;
  width_ = minimum_code_size_ + 1;
}

void LzwCodec::BeginEncode() {
  ResetEncoder();
  Put(clear_code_);
}

void LzwCodec::Put(int code) {
  accumulator_ |= static_cast<std::uint64_t>(code) << bit_count_;
  bit_count_ += width_;
}

std::size_t LzwCodec::Flush(std::uint8_t* out, std::size_t room) {
  std::size_t written = 0;
  for (; bit_count_ >= 8 && written < room; bit_count_ -= 8, accumulator_ >>= 8) {
    out[written++] = static_cast<std::uint8_t>(accumulator_);
  }
  return written;
}

bool LzwCodec::Encode(std::uint8_t* out, std::size_t* count) {
  if (input_length_ == 0) return false;
  const std::size_t room = *count;
  std::size_t written = Flush(out, room);
  for (; position_ < input_length_; ++position_) {
    // Two codes at most come of a symbol, so the accumulator never holds more than 31 bits.
    if (bit_count_ >= 8) {
      *count = written;
      return true;
    }
    const int symbol = input_[position_];
    if (!started_) {
      prefix_ = symbol;
      started_ = true;
      continue;
    }
    std::int32_t& known = codes_[(prefix_ & (kCodeLimit - 1)) * kSymbols + symbol];
    if (known >= 0) {
      prefix_ = known;
      continue;
    }
    Put(prefix_);
    known = next_code_;
    // Giving out code 512 widens 9 bits to 10. `Decode` defines each string one code later, so its
    // `next_code_` reaches 512 at this same point.
    if (next_code_ == 1 << width_) ++width_;
    if (++next_code_ == kCodeLimit) {
      // Must come before the reset, as the reader still expects the old width.
      Put(clear_code_);
      ResetEncoder();
    }
    prefix_ = symbol;
    written += Flush(out + written, room - written);
  }
  input_length_ = 0;
  *count = written;
  return true;
}

std::size_t LzwCodec::FinishEncode(std::uint8_t* out) {
  if (started_) Put(prefix_);
  Put(end_code_);
  // At most 31 waiting bits and two 12-bit codes make 55, which the accumulator holds and 7 bytes
  // take.
  std::size_t written = Flush(out, sizeof accumulator_);
  if (bit_count_ > 0) {
    out[written++] = static_cast<std::uint8_t>(accumulator_);
    bit_count_ = 0;
    accumulator_ = 0;
  }
  return written;
}

}  // namespace halvo::image
