#pragma once

#include "hvio3/data.h"

namespace halvo::hvio3 {

/// What the readers of binary data and of JSON have in common, which is all but their dicts.
///
/// Any number reads as any number type. An integer keeps its low bits. A double is cut toward zero; one that is NaN or
/// out of range gives the integer with only its top bit set (`ReadUInt32` gives the low half of `ReadInt64`'s result).
/// An integer also reads as a bool, but a bool as no number.
class HVIO3_API DataNodeReader : public IDataReader {
 public:
  VariantDataType GetType(const IVariantData* node) override;

  bool CheckBool(const IVariantData* node) override { return GetType(node) == VariantDataType::kBool; }
  bool CheckNumber(const IVariantData* node) override { return GetType(node) == VariantDataType::kNumber; }
  bool CheckString(const IVariantData* node) override { return GetType(node) == VariantDataType::kString; }
  bool CheckList(const IVariantData* node) override { return GetType(node) == VariantDataType::kList; }
  bool CheckDict(const IVariantData* node) override { return GetType(node) == VariantDataType::kDict; }

  bool ReadBool(const IVariantData* node, bool& value) override;
  bool ReadInt32(const IVariantData* node, std::int32_t& value) override;
  bool ReadUInt32(const IVariantData* node, std::uint32_t& value) override;
  bool ReadInt64(const IVariantData* node, std::int64_t& value) override;
  bool ReadUInt64(const IVariantData* node, std::uint64_t& value) override;
  bool ReadFloat(const IVariantData* node, float& value) override;
  bool ReadDouble(const IVariantData* node, double& value) override;
  bool ReadString(const IVariantData* node, std::wstring& utf16) override;
  bool ReadString(const IVariantData* node, std::string& utf8) override;
  bool ReadList(const IVariantData* node, ListData& list) override;
  bool ReadDict(const IVariantData* node, DictData& dict) override;

  std::uint64_t GetListSize(const IListData* list) override;
  bool GetListItem(const IListData* list, VariantData& item, std::uint64_t index) override;

 protected:
  ~DataNodeReader() = default;
};

}  // namespace halvo::hvio3
