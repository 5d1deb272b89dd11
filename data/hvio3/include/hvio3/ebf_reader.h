// ebf, the tagged binary tree whose large blobs stay in the stream. docs/data-formats.md describes the format.
#pragma once

#include <memory>
#include <string>

#include "hvio3/counted_block.h"
#include "hvio3/stream.h"

namespace halvo::hvio3 {

class BlockArena;
struct EbfBinary;
struct EbfDict;
struct EbfList;

enum class EbfVariantType : std::uint32_t {
  kNone = 0,
  kBool = 1,
  kInt = 2,
  kUInt = 3,
  kFloat = 4,
  kDouble = 5,
  kString = 6,
  kBinary = 7,
  kDict = 8,
  kList = 9,
};

struct EbfVariant {
  EbfVariantType type;
  std::uint32_t key;  ///< A dict item's key, or a list item's index.
  union {
    bool boolean;
    std::int64_t signed_integer;
    std::uint64_t unsigned_integer;
    float single;
    double real;
    const BinaryStringData* string;
    const EbfBinary* binary;
    const EbfDict* dict;
    const EbfList* list;
  };
};

struct EbfDict : CountedBlock<EbfVariant> {};
struct EbfList : CountedBlock<EbfVariant> {};

/// Reads dicts from a stream that must outlive it, and owns all that it has read until it is destroyed. One thread at a
/// time may use it and its stream.
///
/// An accessor given null, or a variant of another type, gives false, 0 or null and writes nothing. Numbers convert as
/// in `DataNodeReader`.
class HVIO3_API EbfStreamReader {
 public:
  explicit EbfStreamReader(Stream& stream);
  ~EbfStreamReader();

  /// Reads the dict at the stream's position and moves past it. Null when it is malformed or cut short.
  const EbfDict* ReadDict();

  EbfVariantType GetType(const EbfVariant* variant) const { return variant ? variant->type : EbfVariantType::kNone; }
  bool CheckBool(const EbfVariant* variant) const { return GetType(variant) == EbfVariantType::kBool; }
  bool CheckString(const EbfVariant* variant) const { return GetType(variant) == EbfVariantType::kString; }
  bool CheckBinary(const EbfVariant* variant) const { return GetType(variant) == EbfVariantType::kBinary; }
  bool CheckDict(const EbfVariant* variant) const { return GetType(variant) == EbfVariantType::kDict; }
  bool CheckList(const EbfVariant* variant) const { return GetType(variant) == EbfVariantType::kList; }

  /// A 32-bit float is no number here: only `GetFloat` and `GetDouble` read it.
  bool CheckNumber(const EbfVariant* variant) const;

  bool GetBool(const EbfVariant* variant, bool& value) const;
  bool GetInt32(const EbfVariant* variant, std::int32_t& value) const;
  bool GetUInt32(const EbfVariant* variant, std::uint32_t& value) const;
  bool GetFloat(const EbfVariant* variant, float& value) const;
  bool GetDouble(const EbfVariant* variant, double& value) const;
  bool GetString(const EbfVariant* variant, std::string& utf8) const;
  bool GetWString(const EbfVariant* variant, std::wstring& utf16) const;
  bool GetCString(const EbfVariant* variant, const char*& text) const;

  std::uint64_t GetBinarySize(const EbfVariant* variant) const;

  /// Gives the number of bytes copied. A blob of more than 4096 bytes is read from the stream now, which moves it.
  std::uint64_t GetBinaryData(const EbfVariant* variant, void* destination, std::uint64_t capacity);

  std::uint64_t GetDictSize(const EbfDict* dict) const { return dict ? dict->count : 0; }
  std::uint64_t GetListSize(const EbfList* list) const { return list ? list->count : 0; }

  /// The first item with that key.
  const EbfVariant* GetDictItem(const EbfDict* dict, unsigned key) const;
  const EbfVariant* GetDictItemAt(const EbfDict* dict, std::uint64_t index) const;
  const EbfVariant* GetListItem(const EbfList* list, std::uint64_t index) const;

  const EbfDict* ToDict(const EbfVariant* variant, const EbfDict* fallback) const;
  const EbfList* ToList(const EbfVariant* variant, const EbfList* fallback) const;

 private:
  Stream* stream_;
  std::unique_ptr<BlockArena> arena_;
};

}  // namespace halvo::hvio3
