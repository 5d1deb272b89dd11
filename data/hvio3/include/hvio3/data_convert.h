#pragma once

#include <concepts>
#include <type_traits>

#include "hvio3/data.h"

namespace halvo::hvio3 {

/// `DataConvert<T>::Convert(out, value)` reads a value as a T. It gives false, and leaves `out` as it was, for an empty
/// handle or a value of another kind. A library adds a type of its own with a specialisation.
template <class T>
struct DataConvert;

namespace detail {

/// Converts through one operation of the reader.
template <class T, bool (IDataReader::*read)(const IVariantData*, T&)>
struct ConvertWith {
  static bool Convert(T& out, const VariantData& value) {
    return value && value.GetReader() && (value.GetReader()->*read)(value.GetHandle(), out);
  }
};

/// The integer that is read for a T. The choice goes by width, so a `long` is read as whatever it is here.
template <class T>
using StoredInteger =
    std::conditional_t<sizeof(T) == 8, std::conditional_t<std::is_signed_v<T>, std::int64_t, std::uint64_t>,
                       std::conditional_t<std::is_signed_v<T>, std::int32_t, std::uint32_t>>;

}  // namespace detail

// clang-format off
template <> struct DataConvert<bool> : detail::ConvertWith<bool, &IDataReader::ReadBool> {};
template <> struct DataConvert<std::int32_t> : detail::ConvertWith<std::int32_t, &IDataReader::ReadInt32> {};
template <> struct DataConvert<std::uint32_t> : detail::ConvertWith<std::uint32_t, &IDataReader::ReadUInt32> {};
template <> struct DataConvert<std::int64_t> : detail::ConvertWith<std::int64_t, &IDataReader::ReadInt64> {};
template <> struct DataConvert<std::uint64_t> : detail::ConvertWith<std::uint64_t, &IDataReader::ReadUInt64> {};
template <> struct DataConvert<float> : detail::ConvertWith<float, &IDataReader::ReadFloat> {};
template <> struct DataConvert<double> : detail::ConvertWith<double, &IDataReader::ReadDouble> {};
template <> struct DataConvert<std::string> : detail::ConvertWith<std::string, &IDataReader::ReadString> {};
template <> struct DataConvert<std::wstring> : detail::ConvertWith<std::wstring, &IDataReader::ReadString> {};
template <> struct DataConvert<DictData> : detail::ConvertWith<DictData, &IDataReader::ReadDict> {};
template <> struct DataConvert<ListData> : detail::ConvertWith<ListData, &IDataReader::ReadList> {};
// clang-format on

/// Every other integer type keeps the low bits: 300 as an `unsigned char` is 44.
template <std::integral T>
struct DataConvert<T> {
  static bool Convert(T& out, const VariantData& value) {
    detail::StoredInteger<T> stored = 0;
    if (!DataConvert<decltype(stored)>::Convert(stored, value)) return false;
    out = static_cast<T>(stored);
    return true;
  }
};

/// The value as a T, or the fallback when it is missing or of another kind.
template <class T>
T ValueOr(const VariantData& value, T fallback = {}) {
  DataConvert<T>::Convert(fallback, value);
  return fallback;
}

}  // namespace halvo::hvio3
