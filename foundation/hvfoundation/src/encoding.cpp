#include "hvfoundation/encoding.h"

#include <string_view>

#include "transcode/transcode.h"

namespace halvo::foundation {
namespace {

using transcode::Form;

Form FormOf(Encoding encoding) {
  switch (encoding) {
    case Encoding::UTF16:
    case Encoding::UCS2: return Form::kUtf16;
    case Encoding::UTF32:
    case Encoding::UCS4: return Form::kUtf32;
    default: return Form::kUtf8;
  }
}

}  // namespace

std::uint32_t EncodingConverter::Convert(const char* source, std::uint32_t source_size, char* destination,
                                         std::uint32_t capacity) const {
  const Form from = FormOf(source_), to = FormOf(destination_);
  if (from != Form::kUtf8 && to != Form::kUtf8) return 0;
  std::string_view text(source, source_size);
  if (from == Form::kUtf8) text = text.substr(0, text.find('\0'));
  return static_cast<std::uint32_t>(transcode::Convert(from, text, to, {destination, capacity}).value_or(0));
}

EncodingConverterFactory& EncodingConverterFactory::Instance() {
  static EncodingConverterFactory factory;
  return factory;
}

std::shared_ptr<EncodingConverter> EncodingConverterFactory::CreateConverter(Encoding source,
                                                                             Encoding destination) const {
  if (FormOf(source) == FormOf(destination)) return nullptr;
  return std::make_shared<EncodingConverter>(EncodingConverter(source, destination));
}

}  // namespace halvo::foundation
