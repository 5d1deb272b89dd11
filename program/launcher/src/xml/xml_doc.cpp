#include "xml/xml_doc.h"

namespace halvo::utils {
namespace {

const char* OrEmpty(const char* text) { return text ? text : ""; }

/// Gives whether there was a text.
bool AssignOr(std::string& target, const char* text, const char* fallback) {
  target = text ? text : OrEmpty(fallback);
  return text != nullptr;
}

/// Copies as much as fits before a NUL, and gives whether that was all.
bool Fill(char* buffer, std::size_t size, const std::string& text) {
  if (size > 0) buffer[text.copy(buffer, size - 1)] = '\0';
  return text.size() < size;
}

}  // namespace

bool IXmlDoc::ReadText(const Place& place, std::string& text, const char* fallback) {
  return ReadOr<std::string>(place, text, OrEmpty(fallback));
}

bool IXmlDoc::ReadText(const Place& place, char* buffer, std::size_t size, const char* fallback) {
  std::string text;
  const bool found = ReadText(place, text, fallback);
  return Fill(buffer, size, text) && found;
}

bool IXmlDoc::Exists(const Place& place) {
  std::string text;
  return Read(place, &text);
}

// Reading the element

bool IXmlDoc::GetName(std::string& name, const char* fallback) { return AssignOr(name, ElementName({}), fallback); }

bool IXmlDoc::GetTextFloats(const char* path, std::span<float> floats, std::size_t& count) {
  return ReadFloats({path}, floats, count);
}

bool IXmlDoc::GetTextBool(const char* path, bool& value, bool fallback) { return ReadOr({path}, value, fallback); }
bool IXmlDoc::GetTextFloat(const char* path, float& value, float fallback) { return ReadOr({path}, value, fallback); }

bool IXmlDoc::GetTextInt(const char* path, std::int32_t& value, std::int32_t fallback) {
  return ReadOr({path}, value, fallback);
}

bool IXmlDoc::GetTextString(const char* path, char* buffer, std::size_t size, const char* fallback) {
  return ReadText({path}, buffer, size, fallback);
}

bool IXmlDoc::CopyTextString(const char* path, std::string& text, const char* fallback) {
  return ReadText({path}, text, fallback);
}

bool IXmlDoc::GetAttrFloats(const char* path, const char* name, std::span<float> floats, std::size_t& count) {
  return ReadFloats({path, {}, name}, floats, count);
}

bool IXmlDoc::GetAttrBool(const char* path, const char* name, bool& value, bool fallback) {
  return ReadOr({path, {}, name}, value, fallback);
}

bool IXmlDoc::GetAttrFloat(const char* path, const char* name, float& value, float fallback) {
  return ReadOr({path, {}, name}, value, fallback);
}

bool IXmlDoc::GetAttrUInt64(const char* path, const char* name, std::uint64_t& value, std::uint64_t fallback) {
  return ReadOr({path, {}, name}, value, fallback);
}

bool IXmlDoc::GetAttrUInt(const char* path, const char* name, std::uint32_t& value, std::uint32_t fallback) {
  return ReadOr({path, {}, name}, value, fallback);
}

bool IXmlDoc::GetAttrInt(const char* path, const char* name, std::int32_t& value, std::int32_t fallback) {
  return ReadOr({path, {}, name}, value, fallback);
}

bool IXmlDoc::GetAttrString(const char* path, const char* name, char* buffer, std::size_t size, const char* fallback) {
  return ReadText({path, {}, name}, buffer, size, fallback);
}

bool IXmlDoc::CopyAttrString(const char* path, const char* name, std::string& text, const char* fallback) {
  return ReadText({path, {}, name}, text, fallback);
}

bool IXmlDoc::HasAttr(const char* path, const char* name) { return Exists({path, {}, name}); }

bool IXmlDoc::GetAttrNameAt(int index, std::string& name, const char* fallback) {
  return AssignOr(name, AttributeName(index), fallback);
}

bool IXmlDoc::GetAttrValueAt(int index, std::string& text, const char* fallback) {
  const char* const name = AttributeName(index);
  return name ? CopyAttrString(nullptr, name, text, fallback) : AssignOr(text, nullptr, fallback);
}

// Reading a child

bool IXmlDoc::GetChildName(const char* path, int child, char* buffer, std::size_t size, const char* fallback) {
  std::string name;
  const bool found = CopyChildName(path, child, name, fallback);
  return Fill(buffer, size, name) && found;
}

bool IXmlDoc::CopyChildName(const char* path, int child, std::string& name, const char* fallback) {
  return AssignOr(name, ElementName({path, child}), fallback);
}

bool IXmlDoc::GetChildTextFloats(const char* path, int child, std::span<float> floats, std::size_t& count) {
  return ReadFloats({path, child}, floats, count);
}

bool IXmlDoc::GetChildTextBool(const char* path, int child, bool& value, bool fallback) {
  return ReadOr({path, child}, value, fallback);
}

bool IXmlDoc::GetChildTextFloat(const char* path, int child, float& value, float fallback) {
  return ReadOr({path, child}, value, fallback);
}

bool IXmlDoc::GetChildTextInt(const char* path, int child, std::int32_t& value, std::int32_t fallback) {
  return ReadOr({path, child}, value, fallback);
}

bool IXmlDoc::CopyChildTextString(const char* path, int child, std::string& text, const char* fallback) {
  return ReadText({path, child}, text, fallback);
}

bool IXmlDoc::GetChildAttrFloats(const char* path, int child, const char* name, std::span<float> floats,
                                 std::size_t& count) {
  return ReadFloats({path, child, name}, floats, count);
}

bool IXmlDoc::GetChildAttrBool(const char* path, int child, const char* name, bool& value, bool fallback) {
  return ReadOr({path, child, name}, value, fallback);
}

bool IXmlDoc::GetChildAttrFloat(const char* path, int child, const char* name, float& value, float fallback) {
  return ReadOr({path, child, name}, value, fallback);
}

bool IXmlDoc::GetChildAttrInt(const char* path, int child, const char* name, std::int32_t& value,
                              std::int32_t fallback) {
  return ReadOr({path, child, name}, value, fallback);
}

bool IXmlDoc::GetChildAttrString(const char* path, int child, const char* name, char* buffer, std::size_t size,
                                 const char* fallback) {
  return ReadText({path, child, name}, buffer, size, fallback);
}

bool IXmlDoc::CopyChildAttrString(const char* path, int child, const char* name, std::string& text,
                                  const char* fallback) {
  return ReadText({path, child, name}, text, fallback);
}

bool IXmlDoc::ChildHasAttr(const char* path, int child, const char* name) { return Exists({path, child, name}); }

// Writing

void IXmlDoc::SetName(const char* name) { Rename({}, name); }
void IXmlDoc::SetTextBool(const char* path, bool value) { Write({path}, value); }
void IXmlDoc::SetTextFloat(const char* path, float value) { Write({path}, value); }
void IXmlDoc::SetTextInt(const char* path, std::int32_t value) { Write({path}, value); }
void IXmlDoc::SetTextString(const char* path, const char* text) { Write({path}, text); }
void IXmlDoc::SetAttrBool(const char* path, const char* name, bool value) { Write({path, {}, name}, value); }
void IXmlDoc::SetAttrFloat(const char* path, const char* name, float value) { Write({path, {}, name}, value); }
void IXmlDoc::SetAttrUInt64(const char* path, const char* name, std::uint64_t value) { Write({path, {}, name}, value); }
void IXmlDoc::SetAttrUInt(const char* path, const char* name, std::uint32_t value) { Write({path, {}, name}, value); }
void IXmlDoc::SetAttrInt(const char* path, const char* name, std::int32_t value) { Write({path, {}, name}, value); }
void IXmlDoc::SetAttrString(const char* path, const char* name, const char* text) { Write({path, {}, name}, text); }
void IXmlDoc::SetChildName(const char* path, int child, const char* name) { Rename({path, child}, name); }
void IXmlDoc::SetChildTextBool(const char* path, int child, bool value) { Write({path, child}, value); }
void IXmlDoc::SetChildTextFloat(const char* path, int child, float value) { Write({path, child}, value); }
void IXmlDoc::SetChildTextInt(const char* path, int child, std::int32_t value) { Write({path, child}, value); }
void IXmlDoc::SetChildTextString(const char* path, int child, const char* text) { Write({path, child}, text); }

void IXmlDoc::SetChildAttrBool(const char* path, int child, const char* name, bool value) {
  Write({path, child, name}, value);
}

void IXmlDoc::SetChildAttrFloat(const char* path, int child, const char* name, float value) {
  Write({path, child, name}, value);
}

void IXmlDoc::SetChildAttrInt(const char* path, int child, const char* name, std::int32_t value) {
  Write({path, child, name}, value);
}

void IXmlDoc::SetChildAttrString(const char* path, int child, const char* name, const char* text) {
  Write({path, child, name}, text);
}

}  // namespace halvo::utils
