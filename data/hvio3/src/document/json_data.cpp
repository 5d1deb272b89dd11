/*
 * Reads a JSON document into root_ from a stream or a file, and writes it out again as text. Both
 * loads end in Parse once the text is there, and a load that fails leaves null and not the former
 * document.
 */
#include "hvio3/json_data.h"

#include "document/transfer.h"
#include "hvio3/file_stream.h"

namespace halvo::hvio3 {

void JsonData::New() { root_ = Dict(); }

void JsonData::New(const ujson::value& root) { root_ = root; }

int JsonData::Load(Stream& stream, std::uint64_t offset) {
  root_ = ujson::null;
  const std::uint64_t length = stream.Length();
  // Keeps the unsigned subtraction below from wrapping, as 10 - 12 would. Nothing here seeks: the
  // offset only shortens the count, so the stream must already stand there.
  if (length < offset) return kNotTransferred;
  const auto text = ReadExactly(stream, length - offset);
  return text ? Parse(text->c_str(), text->size()) : kNotTransferred;
}

int JsonData::Load(std::string_view path) {
  std::string text;
  const bool is_read = FileStream::ReadAllText(path, text);
  root_ = ujson::null;  // Only now, since the path may be a string of this document.
  return is_read ? Parse(text.c_str(), text.size()) : kNotTransferred;
}

int JsonData::Parse(const char* text, std::uint64_t length) {
  const ujson::parse_result result = ujson::parse(text, length);
  root_ = result.error == ujson::none ? result.root : ujson::null;
  return result.error;
}

int JsonData::Save(Stream& stream, const ujson::to_string_options& options) const {
  return WriteExactly(stream, ujson::to_string(root_, options)) ? 0 : kNotTransferred;
}

int JsonData::Save(std::string_view path, const ujson::to_string_options& options) const {
  FileStream file;
  return file.OpenNew(path) ? Save(file, options) : kNotCreated;
}

void JsonData::GetJsonString(std::string& text) const { text = ujson::to_string(root_); }

void JsonData::GetJsonString(std::string& text, const Dict* dict) {
  // A null dictionary is written as JSON null.
  text = ujson::to_string(dict ? ujson::value(*dict) : ujson::null);
}

}  // namespace halvo::hvio3
