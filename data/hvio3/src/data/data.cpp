/*
 * Forwards each query on a variant, dict or list handle to the reader it carries, and answers with
 * an empty value when the handle cannot be read.
 */
#include "hvio3/data.h"

namespace halvo::hvio3 {

IDataReader::~IDataReader() = default;

VariantDataType VariantData::GetType() const {
  return node_ && reader_ ? reader_->GetType(node_) : VariantDataType::kNone;
}

// An unreadable dict gives -1, which tells it from an empty one; an unreadable list gives 0.
int DictData::GetSize() const { return IsReadable() ? static_cast<int>(reader_->GetDictSize(dict_)) : -1; }

VariantData DictData::GetVariantItem(const char* name) const {
  VariantData item;
  // The result can be ignored, as `item` stays empty when nothing is found.
  if (IsReadable()) reader_->GetDictItem(dict_, item, name);
  return item;
}

VariantData DictData::GetVariantItem(int index, std::string& key) const {
  VariantData item;
  if (IsReadable()) reader_->GetDictItem(dict_, key, item, index);
  return item;
}

bool DictData::HasItem(const char* name) const {
  VariantData item;
  return IsReadable() && reader_->GetDictItem(dict_, item, name);
}

std::uint64_t ListData::Size() const { return IsReadable() ? reader_->GetListSize(list_) : 0; }

VariantData ListData::GetVariantItem(std::uint64_t index) const {
  VariantData item;
  if (IsReadable()) reader_->GetListItem(list_, item, index);
  return item;
}

}  // namespace halvo::hvio3
