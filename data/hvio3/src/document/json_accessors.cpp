// The typed accessors of JsonData. Each is one of the few operations at the top, for one type.
#include "hvio3/json_data.h"

namespace halvo::hvio3 {
namespace {

using ujson::value;
using Dict = JsonData::Dict;
using List = JsonData::List;

// Null for a null dictionary or an absent key. The return type follows the constness of the
// dictionary, and since decltype does not evaluate its operand, front() is never called on an
// empty one. Adding members may invalidate the result.
template <class Members>
auto Member(Members* dict, const char* key) -> decltype(&dict->front().second) {
  if (!dict) return nullptr;
  const auto member = ujson::find(*dict, key);
  return member == dict->end() ? nullptr : &member->second;
}

// Null for a null list or an index past the end; with two items, index 2 already gives null.
template <class Items>
auto* Item(Items* list, std::uint64_t index) {
  return list && index < list->size() ? &(*list)[index] : nullptr;
}

// An absent value is read as JSON null, so the getters built on this treat both alike. The
// reference stays valid because ujson::null is a lasting object.
const value& OrNull(const value* found) { return found ? *found : ujson::null; }
// Hands out a pointer without copying the text, so it must not be used after the value, or the
// fallback, is gone.
const char* TextOf(const value* found, const char* fallback) { return OrNull(found).to_string(fallback).data(); }
// Null passes through, so lookups can be chained without checks: GetInt32(GetDict(root, "a"), "b",
// 5) without an "a" looks in a null dictionary and ends as a read of JSON null with the fallback
// 5.
Dict* DictOf(value* found) { return found ? found->to_object() : nullptr; }
List* ListOf(value* found) { return found ? found->to_array() : nullptr; }

// Each of these gives the value that it wrote, or null.

value* Replace(value* target, const auto& content) { return target ? &(*target = content) : nullptr; }

// The item is taken by value, so it is complete before the list grows, even if it was copied from
// that same list. With a null list it is dropped.
value* Append(List* list, value item) { return list ? &list->emplace_back(std::move(item)) : nullptr; }

// Overwrites a member in place, or adds it at the end, so setting never creates a second member of
// the same key. On {"a":1,"b":2}, putting 3 under "a" gives {"a":3,"b":2}, while a new "c" comes
// after "b". A null dictionary is ignored.
value* Put(Dict* dict, const char* key, const auto& content) {
  if (!dict) return nullptr;
  if (value* member = Member(dict, key)) return Replace(member, content);
  return &dict->emplace_back(std::string(key), value(content)).second;
}

}  // namespace

// A null list counts as empty, which the GetString by index relies on.
std::uint64_t JsonData::GetSize(const List* list) { return list ? list->size() : 0; }

// By key

bool JsonData::GetBool(const Dict* dict, const char* key, bool fallback) {
  // Reading never adds the key, as the dictionary is const.
  return OrNull(Member(dict, key)).to_boolean(fallback);
}

std::int32_t JsonData::GetInt32(const Dict* dict, const char* key, std::int32_t fallback) {
  return OrNull(Member(dict, key)).to_int32(fallback);
}

std::uint32_t JsonData::GetUInt32(const Dict* dict, const char* key, std::uint32_t fallback) {
  return OrNull(Member(dict, key)).to_uint32(fallback);
}

float JsonData::GetFloat(const Dict* dict, const char* key, float fallback) {
  return OrNull(Member(dict, key)).to_float(fallback);
}

double JsonData::GetDouble(const Dict* dict, const char* key, double fallback) {
  return OrNull(Member(dict, key)).to_double(fallback);
}

const char* JsonData::GetString(const Dict* dict, const char* key, const char* fallback) {
  return TextOf(Member(dict, key), fallback);
}

// Creates nothing: null when the key is absent. SetDict is the call that makes a dictionary.
Dict* JsonData::GetDict(Dict* dict, const char* key) { return DictOf(Member(dict, key)); }
List* JsonData::GetList(Dict* dict, const char* key) { return ListOf(Member(dict, key)); }

// The member stays, with null as its value; it is not removed.
void JsonData::SetNull(Dict* dict, const char* key) { Put(dict, key, ujson::null); }
void JsonData::SetBool(Dict* dict, const char* key, bool boolean) { Put(dict, key, boolean); }
void JsonData::SetInt32(Dict* dict, const char* key, std::int32_t number) { Put(dict, key, number); }
void JsonData::SetUInt32(Dict* dict, const char* key, std::uint32_t number) { Put(dict, key, number); }
void JsonData::SetFloat(Dict* dict, const char* key, float number) { Put(dict, key, number); }
void JsonData::SetDouble(Dict* dict, const char* key, double number) { Put(dict, key, number); }
void JsonData::SetString(Dict* dict, const char* key, const char* text) { Put(dict, key, text); }
void JsonData::SetString(Dict* dict, const char* key, const std::string& text) { Put(dict, key, text); }
// Starts afresh: whatever the key held is replaced by an empty dictionary, which is returned for
// filling. Use GetDict to keep existing contents.
Dict* JsonData::SetDict(Dict* dict, const char* key) { return DictOf(Put(dict, key, Dict())); }
List* JsonData::SetList(Dict* dict, const char* key) { return ListOf(Put(dict, key, List())); }

// By index

bool JsonData::GetBool(const List* list, std::uint64_t index, bool fallback) {
  return OrNull(Item(list, index)).to_boolean(fallback);
}

std::int32_t JsonData::GetInt32(const List* list, std::uint64_t index, std::int32_t fallback) {
  return OrNull(Item(list, index)).to_int32(fallback);
}

std::uint32_t JsonData::GetUInt32(const List* list, std::uint64_t index, std::uint32_t fallback) {
  return OrNull(Item(list, index)).to_uint32(fallback);
}

float JsonData::GetFloat(const List* list, std::uint64_t index, float fallback) {
  return OrNull(Item(list, index)).to_float(fallback);
}

double JsonData::GetDouble(const List* list, std::uint64_t index, double fallback) {
  return OrNull(Item(list, index)).to_double(fallback);
}

const char* JsonData::GetString(const List* list, std::uint64_t index, const char* fallback) {
  // Unlike the other getters, an index past the end gives null and not the fallback, which serves
  // only for items that exist. With two items, index 2 gives null, whatever the fallback.
  return index < GetSize(list) ? TextOf(Item(list, index), fallback) : nullptr;
}

Dict* JsonData::GetDict(List* list, std::uint64_t index) { return DictOf(Item(list, index)); }
List* JsonData::GetList(List* list, std::uint64_t index) { return ListOf(Item(list, index)); }

// Setting by index changes existing items only. An index equal to the size does nothing; the
// Append calls are what make a list grow.
void JsonData::SetBool(List* list, std::uint64_t index, bool boolean) { Replace(Item(list, index), boolean); }
void JsonData::SetInt32(List* list, std::uint64_t index, std::int32_t number) { Replace(Item(list, index), number); }
void JsonData::SetUInt32(List* list, std::uint64_t index, std::uint32_t number) { Replace(Item(list, index), number); }
void JsonData::SetFloat(List* list, std::uint64_t index, float number) { Replace(Item(list, index), number); }
void JsonData::SetDouble(List* list, std::uint64_t index, double number) { Replace(Item(list, index), number); }
void JsonData::SetString(List* list, std::uint64_t index, const char* text) { Replace(Item(list, index), text); }
void JsonData::SetString(List* list, std::uint64_t index, const std::string& text) { Replace(Item(list, index), text); }
// Gives the new, empty dictionary, or null when there is no such item. Pointers into the item's
// former contents must not be used afterwards.
Dict* JsonData::SetDict(List* list, std::uint64_t index) { return DictOf(Replace(Item(list, index), Dict())); }
List* JsonData::SetList(List* list, std::uint64_t index) { return ListOf(Replace(Item(list, index), List())); }

// Appending

void JsonData::AppendNull(List* list) { Append(list, ujson::null); }
void JsonData::AppendBool(List* list, bool boolean) { Append(list, boolean); }
void JsonData::AppendInt32(List* list, std::int32_t number) { Append(list, number); }
void JsonData::AppendUInt32(List* list, std::uint32_t number) { Append(list, number); }
void JsonData::AppendFloat(List* list, float number) { Append(list, number); }
void JsonData::AppendDouble(List* list, double number) { Append(list, number); }
void JsonData::AppendString(List* list, const char* text) { Append(list, text); }
void JsonData::AppendString(List* list, const std::string& text) { Append(list, text); }
// Returns the appended empty dictionary for filling. Fill it before appending to the same list
// again, as growth may move the items.
Dict* JsonData::AppendDict(List* list) { return DictOf(Append(list, Dict())); }
List* JsonData::AppendList(List* list) { return ListOf(Append(list, List())); }

}  // namespace halvo::hvio3
