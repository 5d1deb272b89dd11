#include <algorithm>
#include <ostream>
#include <vector>

#include "hvio3/ujson.h"
#include "json/scan.h"
#include "number_text.h"
#include "transcode/code_point.h"
#include "value_impl.h"

namespace halvo::ujson {
namespace {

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

constexpr bool IsAscii(char byte) { return static_cast<unsigned char>(byte) < 0x80; }

class Writer {
 public:
  explicit Writer(const to_string_options& options) : options_(options), indent_(std::max(options.indent, 0)) {}

  std::string Write(const value& root) && {
    WriteValue(root, 0);
    while (!open_.empty()) WriteNext();
    return std::move(out_);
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
    switch (item.type()) {
      case value_type::null: out_ += "null"; break;
      case value_type::boolean: out_ += value_internals::boolean_of(item) ? "true" : "false"; break;
      case value_type::number:
        AppendDouble(out_, value_internals::number_of<double>(item), options_.max_decimals);
        break;
      case value_type::int64: AppendInteger(out_, value_internals::number_of<std::int64_t>(item)); break;
      case value_type::uint64: AppendInteger(out_, value_internals::number_of<std::uint64_t>(item)); break;
      case value_type::string: WriteString(value_internals::string_of(item)); break;
      case value_type::array: StartArray(value_internals::array_of(item), level); break;
      case value_type::object: StartObject(value_internals::object_of(item), level); break;
    }
  }

  void StartArray(const array_items& items, std::size_t level) {
    out_ += '[';
    if (items.empty()) {
      out_ += ']';
      return;
    }
    BreakLine(level + indent_);
    open_.push_back({&items, nullptr, 0, level});
  }

  void StartObject(const object_members& members, std::size_t level) {
    out_ += '{';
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
        out_ += ',';
        const value& previous = items[open.next - 1];
        if (indent_ > 0 && (previous.is_array() || previous.is_object())) BreakLine(level + indent_);
      }
      return WriteValue(items[open.next++], level + indent_);  // May push, which moves `open`.
    }
    const object_members& members = *open.members;
    if (open.next == members.size()) return Close('}');
    if (open.next > 0) out_ += ',';
    const auto& member = members[open.next++];
    BreakLine(level + indent_);
    WriteString(member.first);
    if (indent_ > 0) {
      out_ += " : ";
    } else {
      out_ += ':';
    }
    WriteValue(member.second, level + indent_);
  }

  void Close(char bracket) {
    BreakLine(open_.back().level);
    out_ += bracket;
    open_.pop_back();
  }

  void BreakLine(std::size_t level) {
    if (indent_ == 0) return;
    out_ += '\n';
    out_.append(level, '\t');
  }

  void WriteString(string_view text) {
    out_ += '"';
    for (const char *next = text.data(), *end = next + text.size();;) {
      const char* const special = SkipUnescaped(next, end);
      out_.append(next, special - next);
      if (special == end) break;
      next = WriteEscape(special, end);
    }
    out_ += '"';
  }

  const char* SkipUnescaped(const char* next, const char* end) const {
    const bool keeps_utf8 = options_.encoding == to_string_options::utf8;
    while ((next = hvio3::json::SkipPlainAscii(next, end)) != end && keeps_utf8 && !IsAscii(*next)) {
      next = std::find_if(next, end, IsAscii);
    }
    return next;
  }

  /// Writes the character at `next` and gives its end. Malformed UTF-8 becomes U+FFFD.
  const char* WriteEscape(const char* next, const char* end) {
    if (const char letter = EscapeLetter(*next)) {
      out_ += {'\\', letter};
      return next + 1;
    }
    char32_t character = transcode::DecodeUtf8(next, end);
    if (character == transcode::kMalformed) character = transcode::kReplacementCharacter;
    char16_t units[2];
    std::for_each(units, transcode::EncodeUtf16(character, units), [this](char16_t unit) {
      constexpr char kHex[] = "0123456789ABCDEF";
      out_ += {'\\', 'u', kHex[unit >> 12], kHex[unit >> 8 & 15], kHex[unit >> 4 & 15], kHex[unit & 15]};
    });
    return next;
  }

  const to_string_options options_;
  const std::size_t indent_;
  std::string out_;
  std::vector<Open> open_;
};

}  // namespace

std::string to_string(const value& root, const to_string_options& options) { return Writer(options).Write(root); }

std::ostream& operator<<(std::ostream& out, const value& root) { return out << to_string(root); }

}  // namespace halvo::ujson
