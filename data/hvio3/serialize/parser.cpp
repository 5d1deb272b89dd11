#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "hvio3/limits.h"
#include "hvio3/ujson.h"
#include "json/scan.h"
#include "value_impl.h"

namespace halvo::ujson {
namespace {

namespace json = hvio3::json;

enum class Token {
  kColon,
  kComma,
  kNull,
  kTrue,
  kFalse,
  kNumber,
  kString,
  kOpenArray,
  kCloseArray,
  kOpenObject,
  kCloseObject,
  kEnd,  ///< Also after a NUL or a malformed token. Nothing follows it.
};

/// Cuts the text into tokens, with one of look-ahead, and keeps the latest error.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : start_(text.data()), next_(start_), end_(start_ + text.size()) {}

  Token Peek() {
    if (!ahead_) ahead_ = Read();
    return *ahead_;
  }

  Token Take() {
    const Token token = Peek();
    ahead_.reset();
    return token;
  }

  /// Uses up a token, and records an error if it is another.
  bool Expect(Token wanted) {
    const bool found = Take() == wanted;
    if (!found) Fail(invalid_syntax);
    return found;
  }

  // What the latest token of its kind holds.
  const json::Number& Number() const { return number_; }
  const json::RawString& String() const { return string_; }

  void Fail(error_code error) {
    error_ = error;
    error_position_ = next_;
  }

  /// Records an error after which the rest of the text cannot be trusted.
  Token GiveUp() {
    Fail(invalid_syntax);
    return Stop();
  }

  error_code Error() const { return error_; }

  std::int32_t ErrorLine() const {
    if (error_ == none) return -1;
    const std::ptrdiff_t line = 1 + std::count(start_, error_position_, '\n');
    return static_cast<std::int32_t>(std::min<std::ptrdiff_t>(line, std::numeric_limits<std::int32_t>::max()));
  }

 private:
  Token Read() {
    next_ = json::SkipWhiteSpace(next_, end_);
    if (next_ == end_) return Token::kEnd;
    switch (*next_) {
      case '\0': return Stop();
      case ':': return Pass(Token::kColon);
      case ',': return Pass(Token::kComma);
      case '[': return Pass(Token::kOpenArray);
      case ']': return Pass(Token::kCloseArray);
      case '{': return Pass(Token::kOpenObject);
      case '}': return Pass(Token::kCloseObject);
      case 'n': return ReadWord("null", Token::kNull);
      case 't': return ReadWord("true", Token::kTrue);
      case 'f': return ReadWord("false", Token::kFalse);
      case '"': return ReadString();
      default: return ReadNumber();
    }
  }

  Token Pass(Token token) {
    ++next_;
    return token;
  }

  Token Stop() {
    end_ = next_;
    return Token::kEnd;
  }

  Token ReadWord(std::string_view word, Token token) {
    if (!std::string_view(next_, end_).starts_with(word)) return GiveUp();
    next_ += word.size();
    return token;
  }

  Token ReadString() {
    const auto string = json::ScanString(++next_, end_);
    if (!string) return GiveUp();
    string_ = *string;
    return Token::kString;
  }

  Token ReadNumber() {
    number_ = json::ScanNumber(next_, end_);
    return number_.kind == json::Number::Kind::kMalformed ? GiveUp() : Token::kNumber;
  }

  const char* const start_;
  const char* next_;
  const char* end_;
  std::optional<Token> ahead_;
  json::Number number_{};
  json::RawString string_{};
  error_code error_ = none;
  const char* error_position_ = nullptr;
};

std::string Decoded(const json::RawString& raw) {
  std::string text(raw.text);
  if (raw.has_escapes) text.resize(json::DecodeString(raw.text, text.data()) - text.data());
  return text;
}

/// A key on the stack of open objects: in the text when it has no escapes, else decoded into the parser's key bytes.
struct KeyText {
  const char* text;  ///< Null when decoded.
  std::size_t offset;
  std::size_t size;
};

/// Builds the tree. After an error it goes on to the end of the open containers, so that their contents are kept.
///
/// The entries of all open containers lie on two stacks, the innermost last, each built in place in a slot of its
/// own; a container's entries are moved once, as plain bytes, into a list that has just the room for them.
class Parser {
 public:
  explicit Parser(std::string_view text) : tokens_(text) {}
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  /// After an exception, the entries that are still on the stacks.
  ~Parser() {
    for (value_slot& slot : items_) value_internals::end(slot);
    for (Member& member : members_) value_internals::end(member.slot);
  }

  parse_result ParseDocument() {
    value_slot slot;
    ParseValue(slot, 0);
    value root;
    value_internals::move_into(root, slot);
    if (tokens_.Error() == none) tokens_.Expect(Token::kEnd);
    return {std::move(root), tokens_.Error(), tokens_.ErrorLine()};
  }

 private:
  struct Member {
    KeyText key;
    value_slot slot;
  };

  /// Makes the value in `slot`, which holds no object. `depth` counts the containers around the value.
  void ParseValue(value_slot& slot, int depth) {
    switch (tokens_.Peek()) {
      case Token::kNull: tokens_.Take(); return value_internals::make_null(slot);
      case Token::kTrue:
      case Token::kFalse: return value_internals::make_boolean(slot, tokens_.Take() == Token::kTrue);
      case Token::kNumber: return ParseNumber(slot);
      case Token::kString: tokens_.Take(); return ParseString(slot, tokens_.String());
      case Token::kOpenArray: return Open(depth) ? ParseArray(slot, depth + 1) : value_internals::make_null(slot);
      case Token::kOpenObject: return Open(depth) ? ParseObject(slot, depth + 1) : value_internals::make_null(slot);
      default:
        // The token stays, so that a closing bracket still closes its container.
        tokens_.Fail(invalid_syntax);
        return value_internals::make_null(slot);
    }
  }

  void ParseNumber(value_slot& slot) {
    tokens_.Take();
    const json::Number& number = tokens_.Number();
    switch (number.kind) {
      case json::Number::Kind::kDouble: return value_internals::make_number(slot, number.real);
      case json::Number::Kind::kSigned: return value_internals::make_number(slot, number.signed_integer);
      case json::Number::Kind::kUnsigned: return value_internals::make_number(slot, number.unsigned_integer);
      default: tokens_.Fail(bad_number); return value_internals::make_null(slot);
    }
  }

  void ParseString(value_slot& slot, const json::RawString& raw) {
    // Decoding never lengthens a string, so that a short text gives a short string.
    if (raw.text.size() <= kShortest) {
      char decoded[kShortest];
      const std::size_t size =
          raw.has_escapes ? json::DecodeString(raw.text, decoded) - decoded : raw.text.copy(decoded, kShortest);
      return value_internals::make_short_string(slot, string_view(decoded, size));
    }
    value_internals::make_string(slot, Decoded(raw), pool_);
  }

  void ParseArray(value_slot& slot, int depth) {
    const std::size_t first = items_.size();
    while (HasEntry(Token::kCloseArray, items_.size() == first)) {
      // The slot holds null until the entry is made, so that it may be ended whatever happens.
      const std::size_t entry = items_.size();
      value_internals::make_null(items_.emplace_back());
      value_slot made;
      ParseValue(made, depth);
      value_internals::end(items_[entry]);
      items_[entry] = made;
    }
    array_items list(items_.size() - first);
    value_internals::move_into(list.data(), items_.data() + first, list.size());
    items_.resize(first);
    value_internals::make_array(slot, std::move(list), pool_);
  }

  void ParseObject(value_slot& slot, int depth) {
    const std::size_t first = members_.size();
    const std::size_t first_key_byte = key_bytes_.size();
    while (HasEntry(Token::kCloseObject, members_.size() == first)) {
      const KeyText key = tokens_.Expect(Token::kString) ? KeyOf(tokens_.String()) : KeyText{"", 0, 0};
      tokens_.Expect(Token::kColon);
      const std::size_t entry = members_.size();
      value_internals::make_null(members_.emplace_back(Member{key, {}}).slot);
      value_slot made;
      ParseValue(made, depth);
      value_internals::end(members_[entry].slot);
      members_[entry].slot = made;
    }
    object_members list;
    list.reserve(members_.size() - first);
    for (auto member = members_.begin() + static_cast<std::ptrdiff_t>(first); member != members_.end(); ++member) {
      const KeyText& key = member->key;
      const char* const text = key.text ? key.text : key_bytes_.data() + key.offset;
      list.emplace_back(std::piecewise_construct, std::forward_as_tuple(text, key.size), std::forward_as_tuple());
      // Moved at once, so that a key that cannot be made leaves the rest to the stack.
      value_internals::move_into(list.back().second, member->slot);
      value_internals::make_null(member->slot);
    }
    members_.resize(first);
    key_bytes_.resize(first_key_byte);
    value_internals::make_object(slot, std::move(list), pool_);
  }

  KeyText KeyOf(const json::RawString& raw) {
    if (!raw.has_escapes) return {raw.text.data(), 0, raw.text.size()};
    const std::size_t offset = key_bytes_.size();
    key_bytes_.resize(offset + raw.text.size());
    const char* const end = json::DecodeString(raw.text, key_bytes_.data() + offset);
    const auto size = static_cast<std::size_t>(end - (key_bytes_.data() + offset));
    key_bytes_.resize(offset + size);
    return {nullptr, offset, size};
  }

  /// Passes the opening bracket; false when the container would lie too deep.
  bool Open(int depth) {
    tokens_.Take();
    if (depth < hvio3::kMaxNestingDepth) return true;
    tokens_.GiveUp();
    return false;
  }

  /// Passes the comma before another entry, or else the container's end.
  bool HasEntry(Token close, bool is_first) {
    if (tokens_.Peek() == close || tokens_.Peek() == Token::kEnd) {
      tokens_.Expect(close);
      return false;
    }
    if (!is_first) tokens_.Expect(Token::kComma);
    return true;
  }

  static constexpr std::size_t kShortest = value_internals::kShortStringBytes - 1;

  Tokenizer tokens_;
  block_pool pool_;
  std::vector<value_slot> items_;
  std::vector<Member> members_;
  std::string key_bytes_;
};

}  // namespace

parse_result parse(const char* text, std::uint64_t length) {
  if (!text) return Parser("").ParseDocument();
  return Parser(length == 0 ? std::string_view(text) : std::string_view(text, length)).ParseDocument();
}

std::string parse_result::message() const {
  switch (error) {
    case none: break;
    case bad_cast: return "Bad cast.";
    case bad_number: return line == -1 ? "Bad number." : "Bad number on line " + std::to_string(line) + ".";
    case bad_utf8: return "Bad UTF-8.";
    case invalid_syntax: return "Invalid syntax on line " + std::to_string(line) + ".";
    case number_out_of_range: return "Number out of range for integer cast.";
  }
  return {};
}

}  // namespace halvo::ujson
