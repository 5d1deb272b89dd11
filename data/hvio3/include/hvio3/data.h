// The read-only data tree: one view over binary data, JSON and any other source that has an `IDataReader`.
//
// The three handles are two pointers each and own nothing. They stay valid while the loader that gave them lives and
// loads nothing else, and any number of threads may read through them meanwhile.
#pragma once

#include <cstdint>
#include <string>

#include "hvio3/export.h"

namespace halvo::hvio3 {

// Only the reader that handed out one of these knows what it points at.
struct IVariantData;
struct IDictData;
struct IListData;

class IDataReader;

enum class VariantDataType : int { kNone = 0, kBool = 1, kNumber = 2, kString = 3, kDict = 4, kList = 5 };

/// Any value. `DataConvert` reads it.
class HVIO3_API VariantData {
 public:
  VariantData() = default;
  VariantData(const IVariantData* node, IDataReader* reader) : node_(node), reader_(reader) {}

  explicit operator bool() const { return node_ != nullptr; }
  const IVariantData* GetHandle() const { return node_; }
  IDataReader* GetReader() const { return reader_; }
  VariantDataType GetType() const;

 private:
  const IVariantData* node_ = nullptr;
  IDataReader* reader_ = nullptr;
};

/// Named items, in the order of their source. A lookup that finds nothing gives an empty handle and leaves `key` alone.
class HVIO3_API DictData {
 public:
  DictData() = default;
  DictData(const IDictData* dict, IDataReader* reader) : dict_(dict), reader_(reader) {}

  explicit operator bool() const { return dict_ != nullptr; }
  const IDictData* GetHandle() const { return dict_; }
  IDataReader* GetReader() const { return reader_; }

  /// -1 for an empty handle.
  int GetSize() const;

  /// The first item of that name, found by a scan.
  VariantData GetVariantItem(const char* name) const;
  VariantData GetVariantItem(int index, std::string& key) const;
  VariantData GetVariantItemKey(int index, std::string& key) const { return GetVariantItem(index, key); }
  void GetItemKey(int index, std::string& key) const { GetVariantItem(index, key); }

  bool HasItem(const char* name) const;
  bool HasKey(const char* name) const { return static_cast<bool>(GetVariantItem(name)); }

 private:
  bool IsReadable() const { return dict_ && reader_; }

  const IDictData* dict_ = nullptr;
  IDataReader* reader_ = nullptr;
};

class HVIO3_API ListData {
 public:
  ListData() = default;
  ListData(const IListData* list, IDataReader* reader) : list_(list), reader_(reader) {}

  explicit operator bool() const { return list_ != nullptr; }
  const IListData* GetHandle() const { return list_; }
  IDataReader* GetReader() const { return reader_; }

  /// 0 for an empty handle.
  std::uint64_t Size() const;

  /// An empty handle past the end.
  VariantData GetVariantItem(std::uint64_t index) const;

 private:
  bool IsReadable() const { return list_ && reader_; }

  const IListData* list_ = nullptr;
  IDataReader* reader_ = nullptr;
};

/// Interprets the nodes of one kind of tree.
///
/// Every operation but `GetType` is given a non-null pointer that this reader handed out. One that gives false has
/// written nothing to its outputs.
class HVIO3_API IDataReader {
 public:
  virtual VariantDataType GetType(const IVariantData* node) = 0;

  virtual bool CheckBool(const IVariantData* node) = 0;
  virtual bool ReadBool(const IVariantData* node, bool& value) = 0;

  virtual bool CheckNumber(const IVariantData* node) = 0;
  virtual bool ReadInt32(const IVariantData* node, std::int32_t& value) = 0;
  virtual bool ReadUInt32(const IVariantData* node, std::uint32_t& value) = 0;
  virtual bool ReadInt64(const IVariantData* node, std::int64_t& value) = 0;
  virtual bool ReadUInt64(const IVariantData* node, std::uint64_t& value) = 0;
  virtual bool ReadFloat(const IVariantData* node, float& value) = 0;
  virtual bool ReadDouble(const IVariantData* node, double& value) = 0;

  virtual bool CheckString(const IVariantData* node) = 0;
  virtual bool ReadString(const IVariantData* node, std::wstring& utf16) = 0;
  virtual bool ReadString(const IVariantData* node, std::string& utf8) = 0;

  virtual bool CheckList(const IVariantData* node) = 0;
  virtual bool ReadList(const IVariantData* node, ListData& list) = 0;
  virtual std::uint64_t GetListSize(const IListData* list) = 0;
  virtual bool GetListItem(const IListData* list, VariantData& item, std::uint64_t index) = 0;

  virtual bool CheckDict(const IVariantData* node) = 0;
  virtual bool ReadDict(const IVariantData* node, DictData& dict) = 0;
  virtual bool GetDictItem(const IDictData* dict, std::string& key, VariantData& item, int index) = 0;
  virtual bool GetDictItem(const IDictData* dict, VariantData& item, const char* name) = 0;
  virtual std::uint64_t GetDictSize(const IDictData* dict) = 0;

 protected:
  // Defined in the library, so that the class's vtable and type information live there alone.
  virtual ~IDataReader();
};

}  // namespace halvo::hvio3
