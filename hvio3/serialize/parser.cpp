#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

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

/// Moves the entries from `first` on into a list that has just the room for them.
template <class List>
List TakeTail(List& stack, std::size_t first) {
  List tail(std::make_move_iterator(stack.begin() + first), std::make_move_iterator(stack.end()));
  stack.erase(stack.begin() + first, stack.end());
  return tail;
}

/// Builds the tree. After an error it goes on to the end of the open containers, so that their contents are kept.
class Parser {
 public:
  explicit Parser(std::string_view text) : tokens_(text) {}

  parse_result ParseDocument() {
    value root = ParseValue(0);
    if (tokens_.Error() == none) tokens_.Expect(Token::kEnd);
    return {std::move(root), tokens_.Error(), tokens_.ErrorLine()};
  }

 private:
  /// `depth` counts the containers around the value.
  value ParseValue(int depth) {
    switch (tokens_.Peek()) {
      case Token::kNull: tokens_.Take(); return {};
      case Token::kTrue:
      case Token::kFalse: return tokens_.Take() == Token::kTrue;
      case Token::kNumber: return ParseNumber();
      case Token::kString: tokens_.Take(); return value_internals::string(Decoded(tokens_.String()), pool_);
      case Token::kOpenArray: return Open(depth) ? ParseArray(depth + 1) : value();
      case Token::kOpenObject: return Open(depth) ? ParseObject(depth + 1) : value();
      default:
        // The token stays, so that a closing bracket still closes its container.
        tokens_.Fail(invalid_syntax);
        return {};
    }
  }

  value ParseNumber() {
    tokens_.Take();
    const json::Number& number = tokens_.Number();
    switch (number.kind) {
      case json::Number::Kind::kDouble: return number.real;
      case json::Number::Kind::kSigned: return number.signed_integer;
      case json::Number::Kind::kUnsigned: return number.unsigned_integer;
      default: tokens_.Fail(bad_number); return {};
    }
  }

  value ParseArray(int depth) {
    const std::size_t first = items_.size();
    while (HasEntry(Token::kCloseArray, items_.size() == first)) items_.push_back(ParseValue(depth));
    return value_internals::array(TakeTail(items_, first), pool_);
  }

  value ParseObject(int depth) {
    const std::size_t first = members_.size();
    while (HasEntry(Token::kCloseObject, members_.size() == first)) {
      std::string key = tokens_.Expect(Token::kString) ? Decoded(tokens_.String()) : std::string();
      tokens_.Expect(Token::kColon);
      members_.emplace_back(std::move(key), ParseValue(depth));
    }
    return value_internals::object(TakeTail(members_, first), pool_);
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

  Tokenizer tokens_;
  block_pool pool_;
  // The entries of all open containers, the innermost last.
  array_items items_;
  object_members members_;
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
