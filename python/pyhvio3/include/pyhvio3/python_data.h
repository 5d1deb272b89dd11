// Live Python objects as a data tree. Everything here runs on a thread that holds the interpreter lock.
#pragma once

#include "binding/handles.h"
#include "hvio3/data.h"
#include "pyhvio3/export.h"

namespace halvo::hvio3 {

/// Its nodes are Python objects. Handles hold no reference: the tree must stay as it is while they are used. A read
/// that fails leaves no exception set.
class PYHVIO3_API PythonDataReader final : public IDataReader {
 public:
  /// Goes by the exact type, so an instance of a subclass is `kNone`, although the checks and reads below take it.
  VariantDataType GetType(const IVariantData* node) override;

  bool CheckBool(const IVariantData* node) override;
  /// The truth value of any object.
  bool ReadBool(const IVariantData* node, bool& value) override;

  // The signed reads fail outside their range; the unsigned ones keep the low bits.
  bool CheckNumber(const IVariantData* node) override;
  bool ReadInt32(const IVariantData* node, std::int32_t& value) override;
  bool ReadUInt32(const IVariantData* node, std::uint32_t& value) override;
  bool ReadInt64(const IVariantData* node, std::int64_t& value) override;
  bool ReadUInt64(const IVariantData* node, std::uint64_t& value) override;
  bool ReadFloat(const IVariantData* node, float& value) override;
  bool ReadDouble(const IVariantData* node, double& value) override;

  // The reads also take bytes, as UTF-8.
  bool CheckString(const IVariantData* node) override;
  bool ReadString(const IVariantData* node, std::wstring& utf16) override;
  bool ReadString(const IVariantData* node, std::string& utf8) override;

  bool CheckList(const IVariantData* node) override;
  bool ReadList(const IVariantData* node, ListData& list) override;
  std::uint64_t GetListSize(const IListData* list) override;
  bool GetListItem(const IListData* list, VariantData& item, std::uint64_t index) override;

  // Items are found by name only: to a walk by position, every dict is empty.
  bool CheckDict(const IVariantData* node) override;
  bool ReadDict(const IVariantData* node, DictData& dict) override;
  bool GetDictItem(const IDictData*, std::string&, VariantData&, int) override { return false; }
  bool GetDictItem(const IDictData* dict, VariantData& item, const char* name) override;
  std::uint64_t GetDictSize(const IDictData*) override { return 0; }
};

/// Holds a reference to the root of a tree, or nothing.
class PYHVIO3_API PythonData {
 public:
  PythonData() = default;
  explicit PythonData(PyObject* object) : object_(binding::Ref::Borrow(object)) {}

  /// Valid while this holder lives.
  VariantData GetRoot();

 private:
  binding::Ref object_;
  PythonDataReader reader_;
};

}  // namespace halvo::hvio3
