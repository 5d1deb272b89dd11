#include "xml/config_item.h"

#include <algorithm>

#include "xml/xml_doc_holder.h"

namespace halvo::utils {
namespace {

bool HasEntry(const XmlDocHolder* document, const HalvoConfigItemBase& item) {
  return document && *document && (*document)->HasAttr(item.GetSection().c_str(), item.GetKey().c_str());
}

/// The name of an item's type as the language writes it. The run-time type name would be the compiler's own mangled
/// form, such as "b" for bool.
template <class Type>
constexpr const char* kTypeName = nullptr;
template <>
constexpr const char* kTypeName<bool> = "bool";

}  // namespace

template <class Type>
HalvoConfigItem<Type>::HalvoConfigItem(std::string section, std::string key, Type default_value,
                                       std::string description, Callback on_change)
    : value_(default_value),
      section_(std::move(section)),
      key_(std::move(key)),
      description_(std::move(description)),
      on_change_(std::move(on_change)) {
  HalvoConfigItemRegistry::Instance().Add(this);
}

template <class Type>
HalvoConfigItem<Type>::~HalvoConfigItem() {
  HalvoConfigItemRegistry::Instance().Remove(this);
}

template <class Type>
bool HalvoConfigItem<Type>::Load(const XmlDocHolder* document) {
  present_ = HasEntry(document, *this);
  return present_ && (*document)->GetAttrBool(section_.c_str(), key_.c_str(), value_, /*fallback=*/value_);
}

template <class Type>
bool HalvoConfigItem<Type>::LoadAndNotify(const XmlDocHolder* document) {
  const Type previous = value_;
  const bool was_present = present_;
  const bool loaded = Load(document);
  if (on_change_ && (value_ != previous || present_ != was_present)) on_change_(*this, previous, was_present);
  return loaded;
}

template <class Type>
void HalvoConfigItem<Type>::Save(std::vector<std::string>& texts) const {
  texts.insert(texts.end(), {section_, key_, GetValueText(), description_});
}

template <class Type>
const char* HalvoConfigItem<Type>::GetTypeName() const {
  static_assert(kTypeName<Type> != nullptr, "every item type needs a name");
  return kTypeName<Type>;
}

template <class Type>
std::string HalvoConfigItem<Type>::GetValueText() const {
  return std::to_string(value_);
}

template class HalvoConfigItem<bool>;

HalvoConfigItemRegistry& HalvoConfigItemRegistry::Instance() {
  static HalvoConfigItemRegistry registry;
  return registry;
}

void HalvoConfigItemRegistry::Add(HalvoConfigItemBase* item) { items_.push_back(item); }

void HalvoConfigItemRegistry::Remove(HalvoConfigItemBase* item) { std::erase(items_, item); }

void HalvoConfigItemRegistry::LoadAll(const XmlDocHolder* document) {
  document_ = document;
  for (HalvoConfigItemBase* item : items_) item->Load(document);
}

void HalvoConfigItemRegistry::Merge(const XmlDocHolder* document) {
  if (!document_) return;
  for (HalvoConfigItemBase* item : items_) {
    if (!HasEntry(document, *item)) continue;
    item->LoadAndNotify(document);
    if (!HasEntry(document_, *item)) continue;
    (*document_)->SetAttrString(item->GetSection().c_str(), item->GetKey().c_str(), item->GetValueText().c_str());
  }
}

void HalvoConfigItemRegistry::Reload(std::string_view section, std::string_view key) {
  if (HalvoConfigItemBase* item = Find(section, key)) ReloadItem(*item);
}

void HalvoConfigItemRegistry::ReloadAll() {
  for (HalvoConfigItemBase* item : items_) ReloadItem(*item);
}

void HalvoConfigItemRegistry::ReloadItem(HalvoConfigItemBase& item) {
  if (HasEntry(document_, item)) item.LoadAndNotify(document_);
}

std::vector<HalvoConfigItemBase*> HalvoConfigItemRegistry::GetSectionItems(std::string_view section) const {
  std::vector<HalvoConfigItemBase*> items = items_;
  std::erase_if(items, [&](const HalvoConfigItemBase* item) { return item->GetSection() != section; });
  return items;
}

HalvoConfigItemBase* HalvoConfigItemRegistry::Find(std::string_view section, std::string_view key) const {
  const auto found = std::ranges::find_if(
      items_, [&](const HalvoConfigItemBase* item) { return item->GetKey() == key && item->GetSection() == section; });
  return found == items_.end() ? nullptr : *found;
}

}  // namespace halvo::utils
