// The loaders and documents of hvio3, for resources: a path is loaded through the device "res:", but saved as it is.
// Each owns, fails and locks as its base does.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "hvio2/export.h"
#include "hvio3/binary_data.h"
#include "hvio3/json_data.h"
#include "hvio3/json_data_loader.h"
#include "hvio3/xml_data.h"

namespace halvo::hvio {

class HVIO2_API BinaryData : public hvio3::BinaryData {
 public:
  bool LoadFromFile(const char* path);
};

class HVIO2_API JsonDataLoader : public hvio3::JsonDataLoader {
 public:
  bool LoadFromFile(std::string_view path);
};

class HVIO2_API JsonData : public hvio3::JsonData {
 public:
  /// Whether the root is null.
  bool Empty() const;
  void GetCompactJsonString(std::string& text) const;

  using hvio3::JsonData::Load;
  int Load(std::string_view path);
  /// A length of 0 means up to the NUL.
  int Load(const char* text, std::size_t length);
};

class HVIO2_API XmlData : public hvio3::XmlData {
 public:
  /// The document belongs to this object.
  tinyxml2::XMLDocument* GetDocument() const;

  using hvio3::XmlData::Load;
  int Load(std::string_view path);
  /// Takes text only, not binary XML. Gives 0 or the `tinyxml2::XMLError`.
  int Load(const char* text, std::size_t length);
};

}  // namespace halvo::hvio
