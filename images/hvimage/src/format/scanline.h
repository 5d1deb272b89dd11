// Rows of pixels copied from one channel order into another: the one answer to "which byte is red" for the writers
// whose files want an order of their own. Everything here is pure and thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "hvimage/pixel_format.h"

namespace halvo::image::scanline {

/// A channel as a copy matches them. Padding takes whatever the source keeps in its alpha or padding; alpha that
/// the source lacks, or keeps only as padding, is opaque.
enum class Channel : std::uint8_t { None, R, G, B, A, X };

struct Field {
  Channel channel = Channel::None;
  std::uint8_t bits = 0;

  constexpr bool operator==(const Field&) const = default;
};

/// How a pixel lies in memory: a little-endian word of `bytes` (one to four), its fields named from the most
/// significant down, as a format names its components. B8G8R8 lies red, green, blue in memory.
struct Layout {
  std::uint8_t bytes = 0;
  std::array<Field, 4> fields = {};

  constexpr bool operator==(const Layout&) const = default;

  /// The memory byte of the first field of `channel` when that field is a whole byte; nothing otherwise.
  constexpr std::optional<std::uint8_t> ByteOf(Channel channel) const {
    unsigned shift = 0;
    for (auto field = fields.rbegin(); field != fields.rend(); ++field) {
      if (field->channel == channel && field->bits == 8 && shift % 8 == 0) return static_cast<std::uint8_t>(shift / 8);
      shift += field->bits;
    }
    return std::nullopt;
  }

  /// The same pixel with its padding taken as alpha, so that a copy into it makes the padding opaque.
  constexpr Layout Opaque() const {
    Layout opaque = *this;
    for (Field& field : opaque.fields) {
      if (field.channel == Channel::X) field.channel = Channel::A;
    }
    return opaque;
  }
};

inline constexpr Layout kR5G6B5 = {2, {{{Channel::R, 5}, {Channel::G, 6}, {Channel::B, 5}}}};
inline constexpr Layout kX1R5G5B5 = {2, {{{Channel::X, 1}, {Channel::R, 5}, {Channel::G, 5}, {Channel::B, 5}}}};
inline constexpr Layout kR8G8B8 = {3, {{{Channel::R, 8}, {Channel::G, 8}, {Channel::B, 8}}}};
inline constexpr Layout kB8G8R8 = {3, {{{Channel::B, 8}, {Channel::G, 8}, {Channel::R, 8}}}};
inline constexpr Layout kX8R8G8B8 = {4, {{{Channel::X, 8}, {Channel::R, 8}, {Channel::G, 8}, {Channel::B, 8}}}};

/// The layout of an uncompressed format of at most four bytes whose components are all colour, alpha or padding, of
/// any sign or number kind; nothing for any other format.
inline std::optional<Layout> LayoutOf(PixelFormatDescriptor format) {
  PixelFormatMeta meta;
  if (IsCompressed(format) || !ParseFormat(format, &meta)) return std::nullopt;
  Layout layout;
  unsigned bits = 0;
  for (std::size_t i = 0; i < meta.components.size() && meta.components[i].bits != 0; ++i) {
    const ComponentMeta& component = meta.components[i];
    Channel channel = Channel::None;
    switch (component.type) {
      case ComponentType::R: channel = Channel::R; break;
      case ComponentType::G: channel = Channel::G; break;
      case ComponentType::B: channel = Channel::B; break;
      case ComponentType::A: channel = Channel::A; break;
      case ComponentType::X: channel = Channel::X; break;
      default: return std::nullopt;
    }
    layout.fields[i] = {channel, static_cast<std::uint8_t>(component.bits)};
    bits += static_cast<unsigned>(component.bits);
  }
  if (bits == 0 || bits > 32 || bits % 8 != 0) return std::nullopt;
  layout.bytes = static_cast<std::uint8_t>(bits / 8);
  return layout;
}

/// Copies rows of one layout into another. Each target field takes the source field of its channel, widened with
/// zero low bits or narrowed by dropping them; a colour that the source lacks is zero.
class Copy {
 public:
  constexpr Copy(const Layout& from, const Layout& to) : from_bytes_(from.bytes), to_bytes_(to.bytes) {
    unsigned to_shift = 0;
    for (auto field = to.fields.rbegin(); field != to.fields.rend(); ++field) {
      if (field->bits == 0) continue;
      moves_[count_++] = MoveFor(from, *field, to_shift);
      to_shift += field->bits;
    }
    identity_ = from_bytes_ == to_bytes_;
    whole_bytes_ = true;
    for (int i = 0; i < count_; ++i) {
      const Move& move = moves_[i];
      identity_ &= !move.fill && move.from_shift == move.to_shift && move.from_bits == move.to_bits;
      whole_bytes_ &=
          move.to_bits == 8 && move.to_shift % 8 == 0 && (move.fill || move.from_bits == 8) && move.from_shift % 8 == 0;
    }
  }

  /// Whether rows come out as they went in.
  constexpr bool Identity() const { return identity_; }

  /// Copies `width` pixels from `source` into `target`; the two do not overlap.
  void Row(const std::uint8_t* source, std::uint8_t* target, std::uint64_t width) const {
    if (width == 0) return;  // the row of a store without columns has no bytes at all
    if (identity_) {
      std::memcpy(target, source, width * to_bytes_);
    } else if (whole_bytes_) {
      ByteRow(source, target, width);
    } else {
      FieldRow(source, target, width);
    }
  }

 private:
  struct Move {
    std::uint8_t from_shift = 0, from_bits = 0, to_shift = 0, to_bits = 0;
    bool fill = false;  ///< all ones: no source field, or padding as alpha
  };

  static constexpr bool Matches(Channel source, Channel target) {
    return source == target || (target == Channel::X && source == Channel::A);
  }

  static constexpr Move MoveFor(const Layout& from, const Field& target, unsigned to_shift) {
    Move move{0, 0, static_cast<std::uint8_t>(to_shift), target.bits, false};
    unsigned shift = 0;
    for (auto field = from.fields.rbegin(); field != from.fields.rend(); ++field) {
      if (field->bits != 0 && Matches(field->channel, target.channel)) {
        move.from_shift = static_cast<std::uint8_t>(shift);
        move.from_bits = field->bits;
        return move;
      }
      shift += field->bits;
    }
    const bool alpha = target.channel == Channel::A || target.channel == Channel::X;
    move.fill = alpha;
    return move;
  }

  void ByteRow(const std::uint8_t* source, std::uint8_t* target, std::uint64_t width) const {
    constexpr std::uint8_t kOpaque = 0xFF;
    std::array<int, 4> byte_of = {};  // the source byte of each target byte, or -1 for opaque
    for (int i = 0; i < count_; ++i) byte_of[moves_[i].to_shift / 8] = moves_[i].fill ? -1 : moves_[i].from_shift / 8;
    for (std::uint64_t x = 0; x < width; ++x, source += from_bytes_, target += to_bytes_) {
      for (unsigned i = 0; i < to_bytes_; ++i) target[i] = byte_of[i] < 0 ? kOpaque : source[byte_of[i]];
    }
  }

  void FieldRow(const std::uint8_t* source, std::uint8_t* target, std::uint64_t width) const {
    for (std::uint64_t x = 0; x < width; ++x, source += from_bytes_, target += to_bytes_) {
      std::uint32_t in = 0, out = 0;
      for (unsigned i = 0; i < from_bytes_; ++i) in |= std::uint32_t{source[i]} << 8 * i;
      for (int i = 0; i < count_; ++i) out |= Moved(moves_[i], in) << moves_[i].to_shift;
      for (unsigned i = 0; i < to_bytes_; ++i) target[i] = static_cast<std::uint8_t>(out >> 8 * i);
    }
  }

  static constexpr std::uint32_t Ones(unsigned bits) { return bits >= 32 ? ~0u : (1u << bits) - 1; }

  static constexpr std::uint32_t Moved(const Move& move, std::uint32_t in) {
    if (move.fill) return Ones(move.to_bits);
    if (move.from_bits == 0) return 0;
    const std::uint32_t value = in >> move.from_shift & Ones(move.from_bits);
    return move.to_bits >= move.from_bits ? value << (move.to_bits - move.from_bits)
                                          : value >> (move.from_bits - move.to_bits);
  }

  std::array<Move, 4> moves_ = {};
  int count_ = 0;
  std::uint8_t from_bytes_;
  std::uint8_t to_bytes_;
  bool identity_ = false;
  bool whole_bytes_ = false;
};

}  // namespace halvo::image::scanline
