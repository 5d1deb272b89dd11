/*
 * Adapts the hvio3 loaders to resource paths: files are found through PathForReading, while text
 * in memory goes straight to the parser.
 */
#include "hvio2/documents.h"

#include "resource_path.h"

namespace halvo::hvio {

bool BinaryData::LoadFromFile(const char* path) {
  // The temporary string lives until the call returns, so the pointer stays valid.
  return hvio3::BinaryData::LoadFromFile(PathForReading(path).c_str());
}

bool JsonDataLoader::LoadFromFile(std::string_view path) {
  return hvio3::JsonDataLoader::LoadFromFile(PathForReading(path));
}

// Only a null root counts as empty, which is also what a failed parse leaves; a list does not.
bool JsonData::Empty() const { return GetRootValue().is_null(); }

void JsonData::GetCompactJsonString(std::string& text) const { text = ujson::to_string(GetRootValue(), {.indent = 0}); }

int JsonData::Load(std::string_view path) { return hvio3::JsonData::Load(PathForReading(path)); }

int JsonData::Load(const char* text, std::size_t length) { return Parse(text, length); }

tinyxml2::XMLDocument* XmlData::GetDocument() const { return &Document(); }

int XmlData::Load(std::string_view path) { return hvio3::XmlData::Load(PathForReading(path)); }

int XmlData::Load(const char* text, std::size_t length) { return Document().Parse(text, length); }

}  // namespace halvo::hvio
