/*
 * Renders value trees from two different readers as one-line strings, so that a test can compare a
 * whole tree with a single expected text. The recursive functions pick the text by the value's
 * type, and hand lists and dictionaries to a shared joiner that calls back for each item by index.
 */
#pragma once

#include <charconv>
#include <string>

#include "hvio3/data_convert.h"
#include "hvio3/ebf_reader.h"

namespace halvo::hvio3 {

// A whole tree as one line, in the form that tagged_formats.py writes too: {name:[null,true,-3i,0.5,'text']}. A number
// stored as an integer ends in 'i'; the others have the 17 digits that tell any two doubles apart.

inline std::string RealText(double value) {
  // The longest result has 24 characters: a sign, 17 digits, a point and an exponent such as
  // e-308. to_chars writes no NUL, so the string is built from the two end pointers.
  char digits[32];
  return {digits, std::to_chars(digits, std::end(digits), value, std::chars_format::general, 17).ptr};
}

// The comma depends on the index alone, so an item whose text is empty still leaves its comma:
// three items with an empty middle one give {a:1i,,b:2i}.
inline std::string Join(char open, std::uint64_t count, auto item_text, char close) {
  std::string text(1, open);
  for (std::uint64_t i = 0; i < count; ++i) text += (i == 0 ? "" : ",") + item_text(i);
  return text + close;
}

inline std::string TreeText(const VariantData& value) {
  const auto list = ValueOr<ListData>(value);
  const auto dict = ValueOr<DictData>(value);
  const auto item_text = [&](std::uint64_t i) { return TreeText(list.GetVariantItem(i)); };
  const auto member_text = [&](std::uint64_t i) {
    std::string key;
    const VariantData item = dict.GetVariantItem(static_cast<int>(i), key);
    // A lookup passes over items without a name, and would find what follows them once for each.
    const bool repeats = i > 0 && dict.GetVariantItem(static_cast<int>(i - 1), key).GetHandle() == item.GetHandle();
    // The lookup of item i - 1 was given the same key string, so the name of item i has to be
    // fetched again.
    dict.GetItemKey(static_cast<int>(i), key);
    return repeats ? std::string() : key + ':' + TreeText(item);
  };

  switch (value.GetType()) {
    case VariantDataType::kBool: return ValueOr<bool>(value) ? "true" : "false";
    case VariantDataType::kString: return '\'' + ValueOr<std::string>(value) + '\'';
    case VariantDataType::kList: return Join('[', list.Size(), item_text, ']');
    case VariantDataType::kDict: return Join('{', dict.GetSize(), member_text, '}');
    case VariantDataType::kNumber: {
      const auto real = ValueOr<double>(value);
      // The conversion to bool serves as the test for integer storage; its result is not used,
      // only whether it succeeds.
      if (bool only_integers_are_bools; !DataConvert<bool>::Convert(only_integers_are_bools, value))
        return RealText(real);
      // Only negative numbers go through the signed type, so values from 2^63 up to 2^64 - 1 keep
      // all their digits.
      return (real < 0 ? std::to_string(ValueOr<std::int64_t>(value)) : std::to_string(ValueOr<std::uint64_t>(value))) +
             'i';
    }
    default: return value ? "null" : "nothing";
  }
}

/// A 32-bit float ends in 'f', and a blob stands between angle brackets.
inline std::string TreeText(EbfStreamReader& reader, const EbfVariant& value) {
  const auto item_text = [&](std::uint64_t i) { return TreeText(reader, *reader.GetListItem(value.list, i)); };
  const auto member_text = [&](std::uint64_t i) {
    const EbfVariant& item = *reader.GetDictItemAt(value.dict, i);
    return std::to_string(item.key) + ':' + TreeText(reader, item);
  };

  // The buffer needs its full size before the switch, because the blob case copies straight into
  // it.
  std::string text(reader.GetBinarySize(&value), '\0');
  switch (value.type) {
    case EbfVariantType::kBool: return value.boolean ? "true" : "false";
    case EbfVariantType::kInt: return std::to_string(value.signed_integer) + 'i';
    case EbfVariantType::kUInt: return std::to_string(value.unsigned_integer) + 'i';
    case EbfVariantType::kFloat: return RealText(value.single) + 'f';
    case EbfVariantType::kDouble: return RealText(value.real);
    case EbfVariantType::kString: reader.GetString(&value, text); return '\'' + text + '\'';
    case EbfVariantType::kBinary: reader.GetBinaryData(&value, text.data(), text.size()); return '<' + text + '>';
    case EbfVariantType::kList: return Join('[', reader.GetListSize(value.list), item_text, ']');
    default: return Join('{', reader.GetDictSize(value.dict), member_text, '}');
  }
}

// Wraps a bare dictionary in a variant to reuse the function above. The key 0 never shows, since
// keys are printed only for members of a dictionary.
inline std::string TreeText(EbfStreamReader& reader, const EbfDict* dict) {
  return dict ? TreeText(reader, EbfVariant{.type = EbfVariantType::kDict, .key = 0, .dict = dict}) : "nothing";
}

}  // namespace halvo::hvio3
