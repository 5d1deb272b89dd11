#include <algorithm>
#include <bit>
#include <cstring>
#include <ostream>
#include <vector>

#include "hvio3/ujson.h"
#include "json/scan.h"
#include "number_text.h"
#include "transcode/code_point.h"
#include "value_impl.h"

namespace halvo::ujson {
namespace {

using hvio3::json::Chunk;

/// The letter that follows the backslash, or 0 for a character without a short escape.
constexpr char EscapeLetter(char character) {
  switch (character) {
    case '"': return '"';
    case '\\': return '\\';
    case '\b': return 'b';
    case '\f': return 'f';
    case '\n': return 'n';
    case '\r': return 'r';
    case '\t': return 't';
    default: return 0;
  }
}

/// The most bytes that one byte of a string can take in the text: a control byte as "\u00XX", or a byte of a
/// sequence that stands for one or two escapes of six bytes each.
constexpr std::size_t kMostTextPerByte = 6;

/// The text in the making. Each step asks once for the most room that it can need and writes through a raw pointer;
/// the string grows by doubling, and is cut to what was written at the end. Not to be moved.
class Output {
 public:
  Output() : next_(text_.data()), end_(next_) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  /// Where to write at most `bytes` bytes; `Wrote` gives back the end of what was written.
  char* Room(std::size_t bytes) {
    if (static_cast<std::size_t>(end_ - next_) < bytes) Grow(bytes);
    return next_;
  }
  void Wrote(char* end) { next_ = end; }

  template <std::size_t kSize>
  void Put(const char (&word)[kSize]) {
    char* const out = Room(kSize);
    std::memcpy(out, word, kSize - 1);
    Wrote(out + kSize - 1);
  }

  std::string Take() && {
    text_.resize(static_cast<std::size_t>(next_ - text_.data()));
    return std::move(text_);
  }

 private:
  static constexpr std::size_t kFirstSize = 4096;

  void Grow(std::size_t bytes) {
    const auto used = static_cast<std::size_t>(next_ - text_.data());
    text_.resize(std::max({text_.size() * 2, used + bytes, kFirstSize}));
    next_ = text_.data() + used;
    end_ = text_.data() + text_.size();
  }

  std::string text_;
  char* next_;
  char* end_;
};

class Writer {
 public:
  explicit Writer(const to_string_options& options)
      : max_decimals_(options.max_decimals),
        indent_(std::max(options.indent, 0)),
        keeps_utf8_(options.encoding == to_string_options::utf8),
        double_room_(DoubleRoom(options.max_decimals)) {}

  std::string Write(const value& root) && {
    WriteValue(root, 0);
    while (!open_.empty()) WriteNext();
    return std::move(out_).Take();
  }

 private:
  /// A container that is being written, and the place of its next item. Held on a stack of the writer's own, so that
  /// the depth of a value costs no stack of the thread's.
  struct Open {
    const array_items* items;
    const object_members* members;
    std::size_t next;
    std::size_t level;
  };

  /// Writes a scalar whole, and the start of a container, which `WriteNext` goes on with. `level` is the number of
  /// tabs before the line on which the value starts.
  void WriteValue(const value& item, std::size_t level) {
    switch (value_internals::kind_of(item)) {
      case kind_t::kNull: return out_.Put("null");
      case kind_t::kBoolean: return value_internals::boolean_of(item) ? out_.Put("true") : out_.Put("false");
      case kind_t::kReal:
        return out_.Wrote(
            WriteDouble(out_.Room(double_room_), value_internals::number_of<double>(item), max_decimals_));
      case kind_t::kInt64:
        return out_.Wrote(WriteInteger(out_.Room(kIntegerRoom), value_internals::number_of<std::int64_t>(item)));
      case kind_t::kUInt64:
        return out_.Wrote(WriteInteger(out_.Room(kIntegerRoom), value_internals::number_of<std::uint64_t>(item)));
      case kind_t::kShortString: return WriteShortString(value_internals::short_string_of(item));
      case kind_t::kLongString: return WriteString(value_internals::long_string_of(item));
      case kind_t::kArray: return StartArray(value_internals::array_of(item), level);
      case kind_t::kObject: return StartObject(value_internals::object_of(item), level);
    }
  }

  void StartArray(const array_items& items, std::size_t level) {
    if (items.empty()) return out_.Put("[]");
    out_.Put("[");
    BreakLine(level + indent_);
    open_.push_back({&items, nullptr, 0, level});
  }

  void StartObject(const object_members& members, std::size_t level) {
    out_.Put("{");
    open_.push_back({nullptr, &members, 0, level});
  }

  /// The next item of the innermost open container, or its end.
  void WriteNext() {
    Open& open = open_.back();
    const std::size_t level = open.level;
    if (open.items) {
      const array_items& items = *open.items;
      if (open.next == items.size()) return Close(']');
      // Scalars share a line; only a container ends one.
      if (open.next > 0) {
        out_.Put(",");
        const value& previous = items[open.next - 1];
        if (indent_ > 0 && (previous.is_array() || previous.is_object())) BreakLine(level + indent_);
      }
      return WriteValue(items[open.next++], level + indent_);  // May push, which moves `open`.
    }
    const object_members& members = *open.members;
    if (open.next == members.size()) return Close('}');
    if (open.next > 0) out_.Put(",");
    const auto& member = members[open.next++];
    BreakLine(level + indent_);
    WriteString(member.first);
    if (indent_ > 0) {
      out_.Put(" : ");
    } else {
      out_.Put(":");
    }
    WriteValue(member.second, level + indent_);
  }

  void Close(char bracket) {
    BreakLine(open_.back().level);
    char* const out = out_.Room(1);
    *out = bracket;
    out_.Wrote(out + 1);
    open_.pop_back();
  }

  void BreakLine(std::size_t level) {
    if (indent_ == 0) return;
    char* const out = out_.Room(level + 1);
    *out = '\n';
    std::memset(out + 1, '\t', level);
    out_.Wrote(out + 1 + level);
  }

  /// The bytes that stand for something else in the text.
  unsigned Special(const Chunk& chunk) const {
    return chunk.AnyOf('"', '\\') | (keeps_utf8_ ? chunk.Control() : chunk.ControlOrNonAscii());
  }
  bool IsSpecial(char byte) const {
    return byte == '"' || byte == '\\' || static_cast<unsigned char>(byte) < ' ' ||
           (!keeps_utf8_ && static_cast<unsigned char>(byte) >= 0x80);
  }

  /// Room for the worst case of the string, and its opening quotation mark. A chunk may be copied whole where fewer
  /// of its bytes belong to the string, so the room has a chunk to spare.
  char* OpenString(std::size_t length) {
    char* const out = out_.Room(kMostTextPerByte * length + 2 + Chunk::kSize);
    *out = '"';
    return out + 1;
  }

  void CloseString(char* out) {
    *out = '"';
    out_.Wrote(out + 1);
  }

  /// A short string lies in one chunk of the value, all of which may be read.
  void WriteShortString(string_view text) {
    WriteString(text.data(), text.size(), text.data() + value_internals::kShortStringBytes);
  }

  /// The block of a `std::string` holds its capacity and a terminator, all of which may be read, whatever it holds
  /// past the end of the text.
  void WriteString(const std::string& text) {
    WriteString(text.data(), text.size(), text.data() + text.capacity() + 1);
  }

  /// `readable` is where the bytes that may be read end, at or after the end of the string.
  void WriteString(const char* next, std::size_t length, const char* readable) {
    char* out = out_.Room(kMostTextPerByte * length + 2 + Chunk::kSize);
    *out++ = '"';
    const char* const end = next + length;
    for (;;) {
      out = CopyPlain(next, end, readable, out);
      if (next == end) break;
      next = WriteEscape(next, end, out);
    }
    *out++ = '"';
    out_.Wrote(out);
  }

  /// Copies the bytes up to the next that needs an escape, or up to the end, a chunk at a time, and moves past them.
  /// The room of a string has a chunk to spare, so a chunk may be copied whole where fewer of its bytes belong to the
  /// string.
  char* CopyPlain(const char*& next, const char* end, const char* readable, char* out) const {
    while (readable - next >= Chunk::kSize) {
      const Chunk chunk(next);
      chunk.CopyTo(out);
      const unsigned special = Special(chunk);
      const auto plain = std::min<std::ptrdiff_t>(std::countr_zero(special | 1u << Chunk::kSize), end - next);
      next += plain;
      out += plain;
      if (plain < Chunk::kSize) return out;
    }
    while (next != end && !IsSpecial(*next)) *out++ = *next++;
    return out;
  }

  /// Writes the character at `next` and gives its end. Malformed UTF-8 becomes U+FFFD.
  static const char* WriteEscape(const char* next, const char* end, char*& out) {
    if (const char letter = EscapeLetter(*next)) {
      *out++ = '\\';
      *out++ = letter;
      return next + 1;
    }
    char32_t character = transcode::DecodeUtf8(next, end);
    if (character == transcode::kMalformed) character = transcode::kReplacementCharacter;
    char16_t units[2];
    std::for_each(units, transcode::EncodeUtf16(character, units), [&out](char16_t unit) {
      constexpr char kHex[] = "0123456789ABCDEF";
      const char escape[] = {'\\', 'u', kHex[unit >> 12], kHex[unit >> 8 & 15], kHex[unit >> 4 & 15], kHex[unit & 15]};
      out = std::copy(std::begin(escape), std::end(escape), out);
    });
    return next;
  }

  const int max_decimals_;
  const std::size_t indent_;
  const bool keeps_utf8_;
  const std::size_t double_room_;
  Output out_;
  std::vector<Open> open_;
};

}  // namespace

std::string to_string(const value& root, const to_string_options& options) { return Writer(options).Write(root); }

std::ostream& operator<<(std::ostream& out, const value& root) { return out << to_string(root); }

}  // namespace halvo::ujson
