/*
 * Decodes a tagged dict from a stream into an arena and converts its values on request. The
 * Decoder reads a head for each value, then its payload, and recurses for containers, whose length
 * is given in bytes and not in items. Finished containers, strings and small blobs lie in the
 * arena, which the reader keeps. Large blobs stay in the stream and are fetched when asked for, so
 * the stream must outlive the reader's use.
 */
#include "hvio3/ebf_reader.h"

#include "data/tagged_fields.h"
#include "data/truncation.h"
#include "hvio3/limits.h"
#include "hvio3/path.h"

namespace halvo::hvio3 {

// A blob of up to 4096 bytes is copied into the arena; one of 4097 is recorded by its position
// alone.
struct EbfBinary {
  static constexpr std::uint64_t kLargestInMemory = 4096;

  std::uint64_t size;
  std::uint64_t position;  ///< Of the first byte, in the stream.
  const std::byte* data;   ///< Null for a blob that stays in the stream.
};

namespace {

using Type = EbfVariantType;

/// A tag without its low bits: six of them, the immediate, in the short forms; two, a `Width`, in the others.
enum class Kind : std::uint8_t {
  // From 0xC0 on, the values are multiples of four, which leaves the low two bits for the width.
  kSmallInteger = 0x00,
  kShortString = 0x40,
  kShortDict = 0x80,
  kFalse = 0xC0,
  kTrue = 0xC4,
  kUnsigned = 0xC8,
  kSigned = 0xCC,
  kFloat = 0xD0,
  kIntegerAsFloat = 0xD4,
  kDouble = 0xD8,
  kIntegerAsDouble = 0xDC,
  kString = 0xE0,
  kBinary = 0xE8,
  kDict = 0xF0,
  kList = 0xF8,
};

/// What begins a value: its tag, and the number that is in the tag or follows it.
struct Head {
  Kind kind;
  Width width;
  std::uint64_t number;
};

/// Every step gives nothing, or null, for malformed data. `depth` counts the containers around a value.
class Decoder {
 public:
  Decoder(Stream& stream, BlockArena& arena) : in_(stream), arena_(arena) {}

  // The number in the head is the body's size in bytes, and the top dict has no container around
  // it, hence depth 0.
  const EbfDict* ReadTopDict() {
    const auto head = ReadHead();
    const bool is_dict = head && (head->kind == Kind::kShortDict || head->kind == Kind::kDict);
    return is_dict ? ReadBody<EbfDict>(head->number, 0) : nullptr;
  }

 private:
  std::optional<Head> ReadHead() {
    constexpr std::uint8_t kLongForm = 0xC0;
    const auto tag = in_.Read<std::uint8_t>();
    if (!tag) return std::nullopt;
    if (*tag < kLongForm) {
      // Tag 0x43 gives a short string with the number 3, its length.
      return Head{static_cast<Kind>(*tag & ~kImmediateMask), Width::k1, std::uint64_t{*tag} & kImmediateMask};
    }

    const auto kind = static_cast<Kind>(*tag & ~3);
    // Tag 0xF1 is a dict whose size follows in two bytes.
    const Width width = WidthFromBits(*tag);
    // Bools have no number after them, so reading one would take bytes of the next item.
    if (kind == Kind::kFalse || kind == Kind::kTrue) return Head{kind, width, 0};
    const auto number = ReadUnsigned(in_, width);
    if (!number) return std::nullopt;
    return Head{kind, width, *number};
  }

  // On failure `value` may be half set, so the caller must discard it, as ReadBody does.
  bool ReadValue(EbfVariant& value, int depth) {
    const auto head = ReadHead();
    if (!head) return false;

    const auto [kind, width, number] = *head;
    switch (kind) {
      case Kind::kFalse:
      case Kind::kTrue:
        value.type = Type::kBool;
        value.boolean = kind == Kind::kTrue;
        return true;
      case Kind::kSmallInteger:
      case Kind::kSigned:
        value.type = Type::kInt;
        value.signed_integer = DecodeZigzag(number);
        return true;
      case Kind::kUnsigned:
        value.type = Type::kUInt;
        value.unsigned_integer = number;
        return true;
      // The number holds the raw bits, so the width must be exactly four bytes: 0xD2 is the one
      // valid tag.
      case Kind::kFloat:
        value.type = Type::kFloat;
        value.single = std::bit_cast<float>(static_cast<std::uint32_t>(number));
        return width == Width::k4;
      // A whole number in short form: 0xD4 followed by the byte 0x04 gives 2.0.
      case Kind::kIntegerAsFloat:
        value.type = Type::kFloat;
        value.single = static_cast<float>(DecodeZigzag(number));
        return true;
      // As for a float, but with eight bytes, so that 0xDB is the one valid tag.
      case Kind::kDouble:
        value.type = Type::kDouble;
        value.real = std::bit_cast<double>(number);
        return width == Width::k8;
      case Kind::kIntegerAsDouble:
        value.type = Type::kDouble;
        value.real = static_cast<double>(DecodeZigzag(number));
        return true;
      case Kind::kShortString:
      case Kind::kString:
        value.type = Type::kString;
        value.string = ReadText(in_, number, arena_);
        return value.string != nullptr;
      case Kind::kBinary:
        value.type = Type::kBinary;
        value.binary = ReadBinary(number);
        return value.binary != nullptr;
      case Kind::kShortDict:
      case Kind::kDict:
        value.type = Type::kDict;
        value.dict = ReadBody<EbfDict>(number, depth);
        return value.dict != nullptr;
      case Kind::kList:
        value.type = Type::kList;
        value.list = ReadBody<EbfList>(number, depth);
        return value.list != nullptr;
    }
    // Tags such as 0xE4 end here: ReadHead passes them on as a kind that has no name.
    return false;
  }

  const EbfBinary* ReadBinary(std::uint64_t size) {
    // The position is taken before the bytes are skipped or read, so that it marks the blob's
    // start.
    auto* const binary = new (arena_.Allocate(sizeof(EbfBinary))) EbfBinary{size, in_.Position(), nullptr};
    if (size > EbfBinary::kLargestInMemory) return in_.Skip(size) ? binary : nullptr;

    auto* const data = static_cast<std::byte*>(arena_.Allocate(size));
    binary->data = data;
    return in_.ReadInto({data, size}) ? binary : nullptr;
  }

  /// An item that starts inside the body is read whole, even when it runs past the body's end.
  template <class Container>
  const Container* ReadBody(std::uint64_t size, int depth) {
    // A body longer than the rest of the stream is refused before anything is read, which also
    // keeps the sum below from overflowing.
    if (depth == kMaxNestingDepth || size > in_.Remaining()) return nullptr;

    const std::uint64_t end = in_.Position() + size;
    // Open containers share one stack. For a list [a, [b, c], d], the inner list marks 1, adds b
    // and c, and closes back to 1 before it is itself added as an item, so the items of the outer
    // list stay together.
    const std::size_t mark = open_items_.Mark();
    for (std::uint32_t index = 0; in_.Position() < end; ++index) {
      // A dict item has its key in the stream before the value; a list item takes its position. An
      // empty body skips the loop and gives an empty container, not null.
      const std::optional<std::uint32_t> key = std::is_same_v<Container, EbfDict> ? ReadKey(in_) : index;
      // Built outside `open_items_`, since reading a nested container adds to that vector and may
      // move its contents.
      EbfVariant item{};
      if (!key || !ReadValue(item, depth + 1)) return nullptr;
      item.key = *key;
      open_items_.Add(item);
    }
    return open_items_.Close<Container>(mark, arena_);
  }

  StreamCursor in_;
  BlockArena& arena_;
  OpenItems<EbfVariant> open_items_;
};

// Converts from the type that was stored. A null variant counts as `kNone` and gives false.
template <class T>
bool GetNumber(const EbfVariant* variant, T& value) {
  switch (variant ? variant->type : Type::kNone) {
    case Type::kInt: return ConvertNumber(variant->signed_integer, value);
    case Type::kUInt: return ConvertNumber(variant->unsigned_integer, value);
    // A float converts to floating-point targets alone, while a double may also be converted to an
    // integer.
    case Type::kFloat: return std::is_floating_point_v<T> && ConvertNumber(variant->single, value);
    case Type::kDouble: return ConvertNumber(variant->real, value);
    default: return false;
  }
}

}  // namespace

EbfStreamReader::EbfStreamReader(Stream& stream) : stream_(&stream), arena_(std::make_unique<BlockArena>()) {}
EbfStreamReader::~EbfStreamReader() = default;

// The arena is not reset here, so dicts from earlier calls stay valid, and memory grows with each
// call.
const EbfDict* EbfStreamReader::ReadDict() { return Decoder(*stream_, *arena_).ReadTopDict(); }

// Holds for the types that GetInt32 can convert from; `kFloat` is not among them.
bool EbfStreamReader::CheckNumber(const EbfVariant* variant) const {
  const Type type = GetType(variant);
  return type == Type::kInt || type == Type::kUInt || type == Type::kDouble;
}

bool EbfStreamReader::GetBool(const EbfVariant* variant, bool& value) const {
  switch (GetType(variant)) {
    case Type::kBool: return ConvertNumber(variant->boolean, value);
    case Type::kInt: return ConvertNumber(variant->signed_integer, value);
    case Type::kUInt: return ConvertNumber(variant->unsigned_integer, value);
    default: return false;
  }
}

bool EbfStreamReader::GetInt32(const EbfVariant* variant, std::int32_t& value) const {
  return GetNumber(variant, value);
}
bool EbfStreamReader::GetUInt32(const EbfVariant* variant, std::uint32_t& value) const {
  return GetNumber(variant, value);
}
bool EbfStreamReader::GetFloat(const EbfVariant* variant, float& value) const { return GetNumber(variant, value); }
bool EbfStreamReader::GetDouble(const EbfVariant* variant, double& value) const { return GetNumber(variant, value); }

bool EbfStreamReader::GetString(const EbfVariant* variant, std::string& utf8) const {
  if (!CheckString(variant)) return false;
  utf8 = variant->string->Text();
  return true;
}

bool EbfStreamReader::GetWString(const EbfVariant* variant, std::wstring& utf16) const {
  if (!CheckString(variant)) return false;
  // `count` leaves out the terminator.
  utf16 = ToUtf16(variant->string->CString(), variant->string->count);
  return true;
}

bool EbfStreamReader::GetCString(const EbfVariant* variant, const char*& text) const {
  if (!CheckString(variant)) return false;
  // Points into the arena, so the text lasts as long as the reader.
  text = variant->string->CString();
  return true;
}

std::uint64_t EbfStreamReader::GetBinarySize(const EbfVariant* variant) const {
  return CheckBinary(variant) ? variant->binary->size : 0;
}

std::uint64_t EbfStreamReader::GetBinaryData(const EbfVariant* variant, void* destination, std::uint64_t capacity) {
  if (!CheckBinary(variant)) return 0;
  const EbfBinary& binary = *variant->binary;
  // A short buffer gets the start of the blob: 1000 bytes of one of 5000. Repeated calls begin at
  // the start again.
  const std::uint64_t count = std::min(capacity, binary.size);
  if (binary.data) {
    std::copy_n(binary.data, count, static_cast<std::byte*>(destination));
    return count;
  }
  // This moves the stream, so other users of it must seek for themselves afterwards. A failed seek
  // gives 0.
  return stream_->SeekSet(binary.position) == binary.position ? stream_->Read(destination, count) : 0;
}

// A linear search that returns the first item with the key, whereas GetDictItemAt goes by
// position.
const EbfVariant* EbfStreamReader::GetDictItem(const EbfDict* dict, unsigned key) const {
  return dict ? FindByKey(*dict, key) : nullptr;
}

const EbfVariant* EbfStreamReader::GetDictItemAt(const EbfDict* dict, std::uint64_t index) const {
  return dict ? dict->At(index) : nullptr;
}

const EbfVariant* EbfStreamReader::GetListItem(const EbfList* list, std::uint64_t index) const {
  return list ? list->At(index) : nullptr;
}

// The fallback covers both a missing item and one of another type, so lookups can be chained.
const EbfDict* EbfStreamReader::ToDict(const EbfVariant* variant, const EbfDict* fallback) const {
  return CheckDict(variant) ? variant->dict : fallback;
}

const EbfList* EbfStreamReader::ToList(const EbfVariant* variant, const EbfList* fallback) const {
  return CheckList(variant) ? variant->list : fallback;
}

}  // namespace halvo::hvio3
