#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hvio3/stream.h"
#include "hvio3/ujson.h"

namespace halvo::hvio3 {

/// A JSON document that can be changed and saved. A copy shares the containers of its source. It has no lock.
///
/// The accessors work on one level of any tree, and the lists that they give lead to the next. A list stays valid until
/// its value is replaced or goes away. They never fail: a null list, a missing key, an index past the end or a value of
/// another kind reads as the fallback or null, and writing to a null list or past the end does nothing.
class HVIO3_API JsonData {
 public:
  using Dict = ujson::object_members;
  using List = ujson::array_items;

  /// What `Load` and `Save` give besides 0 and the parser's `ujson::error_code`.
  static constexpr int kNotTransferred = -1;
  static constexpr int kNotCreated = 1;

  /// Makes the root an empty object.
  void New();
  void New(const ujson::value& root);

  /// Null unless the root is an object.
  Dict* GetRoot() { return root_.to_object(); }
  ujson::value& GetRootValue() { return root_; }
  const ujson::value& GetRootValue() const { return root_; }

  /// The stream must stand at `offset`, and the text runs to its end. After any failure the root is null.
  int Load(Stream& stream, std::uint64_t offset = 0);
  int Load(std::string_view path);
  int Save(Stream& stream, const ujson::to_string_options& options = {}) const;
  int Save(std::string_view path, const ujson::to_string_options& options = {}) const;

  /// The indented text of the root, or of one object; "null" for a null list.
  void GetJsonString(std::string& text) const;
  static void GetJsonString(std::string& text, const Dict* dict);

  static std::uint64_t GetSize(const List* list);

  // By key, which finds the first member that has it.

  static bool GetBool(const Dict* dict, const char* key, bool fallback = false);
  static std::int32_t GetInt32(const Dict* dict, const char* key, std::int32_t fallback = 0);
  static std::uint32_t GetUInt32(const Dict* dict, const char* key, std::uint32_t fallback = 0);
  static float GetFloat(const Dict* dict, const char* key, float fallback = 0);
  static double GetDouble(const Dict* dict, const char* key, double fallback = 0);
  /// The text may lie inside the list, so it does not outlast a change to it.
  static const char* GetString(const Dict* dict, const char* key, const char* fallback = nullptr);
  static Dict* GetDict(Dict* dict, const char* key);
  static List* GetList(Dict* dict, const char* key);

  // A missing key is appended. Every number is stored as a double. A text that is not UTF-8 is stored in a new member,
  // but makes an existing one null. `SetDict` and `SetList` always store, and give, a new empty container.

  static void SetNull(Dict* dict, const char* key);
  static void SetBool(Dict* dict, const char* key, bool boolean);
  static void SetInt32(Dict* dict, const char* key, std::int32_t number);
  static void SetUInt32(Dict* dict, const char* key, std::uint32_t number);
  static void SetFloat(Dict* dict, const char* key, float number);
  static void SetDouble(Dict* dict, const char* key, double number);
  static void SetString(Dict* dict, const char* key, const char* text);
  static void SetString(Dict* dict, const char* key, const std::string& text);
  static Dict* SetDict(Dict* dict, const char* key);
  static List* SetList(Dict* dict, const char* key);

  // By index, with the same rules.

  static bool GetBool(const List* list, std::uint64_t index, bool fallback = false);
  static std::int32_t GetInt32(const List* list, std::uint64_t index, std::int32_t fallback = 0);
  static std::uint32_t GetUInt32(const List* list, std::uint64_t index, std::uint32_t fallback = 0);
  static float GetFloat(const List* list, std::uint64_t index, float fallback = 0);
  static double GetDouble(const List* list, std::uint64_t index, double fallback = 0);
  /// Past the end this gives null, not the fallback.
  static const char* GetString(const List* list, std::uint64_t index, const char* fallback = nullptr);
  static Dict* GetDict(List* list, std::uint64_t index);
  static List* GetList(List* list, std::uint64_t index);

  static void SetBool(List* list, std::uint64_t index, bool boolean);
  static void SetInt32(List* list, std::uint64_t index, std::int32_t number);
  static void SetUInt32(List* list, std::uint64_t index, std::uint32_t number);
  static void SetFloat(List* list, std::uint64_t index, float number);
  static void SetDouble(List* list, std::uint64_t index, double number);
  static void SetString(List* list, std::uint64_t index, const char* text);
  static void SetString(List* list, std::uint64_t index, const std::string& text);
  static Dict* SetDict(List* list, std::uint64_t index);
  static List* SetList(List* list, std::uint64_t index);

  static void AppendNull(List* list);
  static void AppendBool(List* list, bool boolean);
  static void AppendInt32(List* list, std::int32_t number);
  static void AppendUInt32(List* list, std::uint32_t number);
  static void AppendFloat(List* list, float number);
  static void AppendDouble(List* list, double number);
  static void AppendString(List* list, const char* text);
  static void AppendString(List* list, const std::string& text);
  static Dict* AppendDict(List* list);
  static List* AppendList(List* list);

 protected:
  /// As `Load`, for the arguments of `ujson::parse`.
  int Parse(const char* text, std::uint64_t length);

 private:
  ujson::value root_;
};

}  // namespace halvo::hvio3
