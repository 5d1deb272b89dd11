#pragma once

#include <optional>

#include "bytes/bytes.h"

namespace halvo::bytes {

/// The bounds-checked cursor that every parser reads through. It does not own the bytes, which must outlive it; the
/// views it gives borrow the same bytes, so they may outlive the reader. Never throws. Not thread-safe.
///
/// A call that would pass the end gives nothing, or false, and leaves the cursor where it was. Numbers are
/// little-endian unless the call says "Big". A copy is a second cursor, which is the way to look ahead.
class Reader {
 public:
  explicit Reader(View data) : data_(data) {}

  std::size_t Position() const { return position_; }
  std::size_t Remaining() const { return data_.size() - position_; }
  bool AtEnd() const { return Remaining() == 0; }
  View Rest() const { return data_.subspan(position_); }

  /// Whether `count` items of `item_size` bytes can follow. Ask before allocating for a count that the data claims.
  bool Holds(std::uint64_t count, std::uint64_t item_size) const {
    return item_size == 0 || count <= Remaining() / item_size;
  }

  [[nodiscard]] bool Seek(std::uint64_t position) {
    if (position > data_.size()) return false;
    position_ = position;
    return true;
  }

  [[nodiscard]] bool Skip(std::uint64_t count) { return Take(count).has_value(); }

  std::optional<View> Take(std::uint64_t count) {
    if (count > Remaining()) return std::nullopt;
    const View taken = data_.subspan(position_, count);
    position_ += count;
    return taken;
  }

  std::optional<std::string_view> TakeText(std::uint64_t count) {
    const auto taken = Take(count);
    if (!taken) return std::nullopt;
    return AsText(*taken);
  }

  /// The text before the next `terminator`, which is passed as well.
  std::optional<std::string_view> TakeUntil(char terminator) {
    const std::string_view rest = AsText(Rest());
    const std::size_t length = rest.find(terminator);
    if (length == std::string_view::npos) return std::nullopt;
    position_ += length + 1;
    return rest.substr(0, length);
  }

  /// Passes `expected` if it comes next.
  [[nodiscard]] bool Match(std::string_view expected) {
    return AsText(Rest()).starts_with(expected) && Skip(expected.size());
  }

  template <Plain T>
  std::optional<T> Read() {
    const auto taken = Take(sizeof(T));
    if (!taken) return std::nullopt;
    return Load<T>(taken->data());
  }

  template <Number T>
  std::optional<T> ReadBig() {
    const auto taken = Take(sizeof(T));
    if (!taken) return std::nullopt;
    return LoadBig<T>(taken->data());
  }

  /// Unsigned LEB128. The tenth byte ends the number whatever its high bit, and bits beyond the 64th are dropped.
  std::optional<std::uint64_t> ReadVarint() {
    std::uint64_t value = 0;
    for (std::size_t next = position_, shift = 0; next < data_.size(); shift += 7) {
      const auto byte = std::to_integer<std::uint64_t>(data_[next++]);
      value |= (byte & 0x7F) << shift;
      if (byte < 0x80 || shift == 63) {
        position_ = next;
        return value;
      }
    }
    return std::nullopt;
  }

  /// Reads all the fields, in order, or none of them.
  template <Plain... T>
  [[nodiscard]] bool ReadInto(T&... fields) {
    if ((sizeof(T) + ...) > Remaining()) return false;
    ((std::memcpy(&fields, data_.data() + position_, sizeof(T)), position_ += sizeof(T)), ...);
    return true;
  }

 private:
  View data_;
  std::size_t position_ = 0;
};

}  // namespace halvo::bytes
