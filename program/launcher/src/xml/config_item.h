// Settings with a built-in default that an XML document can override. For the main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace halvo::utils {

class XmlDocHolder;

/// A setting whose entry in a document is the attribute `GetKey` of the element at the path `GetSection`.
class HalvoConfigItemBase {
 public:
  virtual ~HalvoConfigItemBase() = default;

  /// True when the entry is there and reads as a value. Otherwise the value stays as it is.
  virtual bool Load(const XmlDocHolder* document) = 0;
  /// `Load`, and the item's callback if that changed the value or whether the entry is there.
  virtual bool LoadAndNotify(const XmlDocHolder* document) = 0;
  /// Appends the section, the key, the value and the description.
  virtual void Save(std::vector<std::string>& texts) const = 0;

  /// The value's type as the language names it, such as "bool".
  virtual const char* GetTypeName() const = 0;
  virtual std::string GetSection() const = 0;
  virtual std::string GetKey() const = 0;
  virtual std::string GetValueText() const = 0;

 protected:
  /// Whether the document that it was last loaded from had the entry.
  bool present_ = false;
};

/// It is in the registry for as long as it lives. `Type` is bool, which reads "true" or "false" but writes "1" or "0".
template <class Type>
class HalvoConfigItem final : public HalvoConfigItemBase {
 public:
  using Callback = std::function<void(HalvoConfigItem& item, Type previous, bool was_present)>;

  HalvoConfigItem(std::string section, std::string key, Type default_value, std::string description = "",
                  Callback on_change = nullptr);
  HalvoConfigItem(const HalvoConfigItem&) = delete;
  HalvoConfigItem& operator=(const HalvoConfigItem&) = delete;
  ~HalvoConfigItem() override;

  Type Value() const { return value_; }

  bool Load(const XmlDocHolder* document) override;
  bool LoadAndNotify(const XmlDocHolder* document) override;
  void Save(std::vector<std::string>& texts) const override;
  const char* GetTypeName() const override;
  std::string GetSection() const override { return section_; }
  std::string GetKey() const override { return key_; }
  std::string GetValueText() const override;

 private:
  Type value_;
  std::string section_;
  std::string key_;
  std::string description_;
  Callback on_change_;
};

extern template class HalvoConfigItem<bool>;

/// All items, in the order of their construction. It owns neither them nor its document.
class HalvoConfigItemRegistry {
 public:
  static HalvoConfigItemRegistry& Instance();

  void Add(HalvoConfigItemBase* item);
  void Remove(HalvoConfigItemBase* item);

  /// Loads every item without callbacks. The document becomes the registry's, and has to outlive the next three calls.
  void LoadAll(const XmlDocHolder* document);

  // These three do nothing before `LoadAll`, and touch only items whose entry the document in question has.

  /// Loads from another document, and writes the values into those entries that the registry's document has too.
  void Merge(const XmlDocHolder* document);
  void Reload(std::string_view section, std::string_view key);
  void ReloadAll();

  std::vector<HalvoConfigItemBase*> GetSectionItems(std::string_view section) const;
  /// Null when there is none. Letter case counts.
  HalvoConfigItemBase* Find(std::string_view section, std::string_view key) const;

 private:
  void ReloadItem(HalvoConfigItemBase& item);

  std::vector<HalvoConfigItemBase*> items_;
  const XmlDocHolder* document_ = nullptr;
};

}  // namespace halvo::utils
