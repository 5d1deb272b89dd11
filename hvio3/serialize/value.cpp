/*
 * Implements the JSON value as an object of one of several implementation classes, built inside
 * the value's own `storage_`. Constructors place the implementation, readers cast to the one they
 * want and otherwise return the caller's fallback or null, and assignments build a new value and
 * swap it in. Arrays and objects handed to `deferred_delete` go through a queue per thread, so
 * that freeing a deep tree does not recurse to its depth.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "transcode/transcode.h"
#include "value_impl.h"

namespace halvo::ujson {
namespace {

string_view Measured(const char* text) { return text ? string_view(text) : string_view(); }

template <class Members>
auto FindMember(Members& members, string_view key) {
  // Searches in order, so of two members with the same key the first is found. Without a match the
  // result is `end()`.
  return std::find_if(members.begin(), members.end(), [key](const auto& member) { return member.first == key; });
}

/// What the outermost `deferred_delete` of a thread has still to free.
class Reclaimer {
 public:
  template <class Items>
  static void Free(Items* items) noexcept {
    // Destroying a container destroys its values, which may free containers of their own. Those
    // nested calls only queue their items and return, which keeps the stack flat.
    if (active_) return active_->Queue(items);
    Reclaimer reclaimer;
    // Set before `Queue`, which frees the items itself when memory is short; nested calls must
    // find this reclaimer even then.
    active_ = &reclaimer;
    reclaimer.Queue(items);
    reclaimer.Drain();
    // The reclaimer lives in this stack frame, so the pointer must not outlast it.
    active_ = nullptr;
  }

 private:
  template <class Items>
  void Queue(Items* items) noexcept {
    // Owned before the push, so that a push that throws still leaves someone to free the items.
    std::unique_ptr<Items> owned(items);
    try {
      QueueOf<Items>().push_back(std::move(owned));
    } catch (const std::bad_alloc&) {
      // Without room in the queue, freed at once; on the stack, but only as deep as memory is short.
    }
  }

  void Drain() noexcept {
    while (!arrays_.empty() || !objects_.empty()) {
      if (!arrays_.empty()) {
        // Taken off the queue before it is destroyed at the end of this block, because its
        // destruction may push onto the same vector. For [[1],[2]] the first round frees the outer
        // array and queues the two inner ones, which the next two rounds free.
        const std::unique_ptr<array_items> items = std::move(arrays_.back());
        arrays_.pop_back();
      } else {
        const std::unique_ptr<object_members> members = std::move(objects_.back());
        objects_.pop_back();
      }
    }
  }

  template <class Items>
  std::vector<std::unique_ptr<Items>>& QueueOf() {
    if constexpr (std::is_same_v<Items, array_items>) {
      return arrays_;
    } else {
      return objects_;
    }
  }

  /// A pointer alone, which a thread's end has nothing to destroy of.
  static thread_local Reclaimer* active_;

  std::vector<std::unique_ptr<array_items>> arrays_;
  std::vector<std::unique_ptr<object_members>> objects_;
};

thread_local Reclaimer* Reclaimer::active_ = nullptr;

}  // namespace

void deferred_delete::operator()(array_items* items) const noexcept { Reclaimer::Free(items); }
void deferred_delete::operator()(object_members* members) const noexcept { Reclaimer::Free(members); }

const value null;

// The storage

const value::impl_t* value::impl() const { return std::launder(reinterpret_cast<const impl_t*>(storage_)); }

template <class Impl>
const Impl* value::impl_as() const {
  // A checked downcast: null when the value holds another kind.
  return Impl::has_kind(impl()->kind()) ? static_cast<const Impl*>(impl()) : nullptr;
}

template <class Impl, class... Arguments>
void value::construct(Arguments&&... arguments) {
  static_assert(sizeof(Impl) <= storage_size && alignof(Impl) <= alignof(value));
  // Nothing is destroyed first, so the storage must be raw or hold content that needs no
  // destructor or has been taken over.
  new (storage_) Impl(std::forward<Arguments>(arguments)...);
}

template <class Text>
void value::construct_string(Text&& text) {
  if (text.size() <= sso_max_length) {
    construct<short_string_impl_t>(string_view(text));
  } else {
    // Only a `std::string` passed as an rvalue gives its buffer away; other texts are copied.
    construct<long_string_impl_t>(std::string(std::forward<Text>(text)));
  }
}

void value::destroy() { impl()->~impl_t(); }

// Swaps plain bytes, so no implementation may depend on its own address, for instance by pointing
// into itself.
void value::swap(value& other) noexcept { std::swap(storage_, other.storage_); }

// Construction

value::value() noexcept { construct<null_impl_t>(); }
value::value(bool boolean) { construct<boolean_impl_t>(boolean); }
// A double holds each 32-bit integer exactly. The 64-bit constructors pass their integers on as
// they are, since a double is exact only up to 2^53.
value::value(std::int32_t number) : value(static_cast<double>(number)) {}
value::value(std::uint32_t number) : value(static_cast<double>(number)) {}
value::value(double number) { construct<number_impl_t>(number); }
value::value(std::int64_t number) { construct<number_impl_t>(number); }
value::value(std::uint64_t number) { construct<number_impl_t>(number); }
value::value(const std::string& text) { construct_string(text); }
value::value(std::string&& text) { construct_string(std::move(text)); }
value::value(const object_members& members) { construct<object_impl_t>(members); }
value::value(object_members&& members) { construct<object_impl_t>(std::move(members)); }
value::value(const array_items& items) { construct<array_impl_t>(items); }
value::value(array_items&& items) { construct<array_impl_t>(std::move(items)); }
// The storage is still raw here, so `copy_to` has to construct in it, not assign.
value::value(const value& other) noexcept { other.impl()->copy_to(*this); }

value::value(const char* text, std::uint64_t length) {
  // Length 0 means that the text ends at its NUL: `value("abc", 0)` holds "abc", and a null
  // pointer gives an empty string.
  construct_string(length == 0 ? Measured(text) : string_view(text, length));
}

value::value(value&& other) noexcept {
  std::memcpy(storage_, other.storage_, storage_size);
  // Overwrites the source without its destructor, as its content now belongs to this value and
  // would otherwise be released twice.
  other.construct<null_impl_t>();
}

value::~value() { destroy(); }

// Assignment. The new content is complete before the old one ends, which may be what holds the source.

value& value::operator=(value&& other) noexcept {
  // After the swap the temporary holds the old content and frees it at the end of the statement.
  // Moving a value onto itself keeps its content, which passes through the temporary and back.
  value(std::move(other)).swap(*this);
  return *this;
}

value& value::operator=(const value& other) noexcept { return *this = value(other); }
value& value::operator=(const object_members& members) { return *this = value(members); }
value& value::operator=(object_members&& members) { return *this = value(std::move(members)); }
value& value::operator=(const array_items& items) { return *this = value(items); }
value& value::operator=(array_items&& items) { return *this = value(std::move(items)); }
value& value::operator=(bool boolean) { return *this = value(boolean); }
value& value::operator=(std::int32_t number) { return *this = value(number); }
value& value::operator=(std::uint32_t number) { return *this = value(number); }
value& value::operator=(double number) { return *this = value(number); }
value& value::operator=(std::int64_t number) { return *this = value(number); }
value& value::operator=(std::uint64_t number) { return *this = value(number); }
// A null pointer becomes an empty string, not a null value. Going through `std::string` leads to
// the overload that checks the UTF-8.
value& value::operator=(const char* text) { return *this = std::string(Measured(text)); }
value& value::operator=(const std::string& text) { return *this = std::string(text); }

// All text assignments end here, and text that is not valid UTF-8 makes the value null. The
// constructors in this file do not check.
value& value::operator=(std::string&& text) {
  return *this = is_valid_utf8(text.data(), text.data() + text.size()) ? value(std::move(text)) : value();
}

bool value::is_valid_utf8(const char* begin, const char* end) { return transcode::IsValidUtf8({begin, end}); }

// Reading

bool value::operator==(const value& other) const {
  // Kinds are compared first, so `equals` only meets an implementation of its own kind.
  return impl()->kind() == other.impl()->kind() && impl()->equals(*other.impl());
}

value_type value::type() const { return impl()->type(); }

bool value::is_number() const { return impl_as<number_impl_t>() != nullptr; }

// Nothing is converted: a number 1 or a string "true" gives the fallback.
bool value::to_boolean(bool fallback) const {
  const auto* boolean = impl_as<boolean_impl_t>();
  return boolean ? boolean->content() : fallback;
}

// The type of `fallback` selects the conversion, so `to_float` converts to float and `to_int32` to
// a 32-bit integer.
template <class Number>
Number value::to_number(Number fallback) const {
  const auto* number = impl_as<number_impl_t>();
  return number ? number->convert<Number>() : fallback;
}

double value::to_double(double fallback) const { return to_number(fallback); }
float value::to_float(float fallback) const { return to_number(fallback); }
std::int32_t value::to_int32(std::int32_t fallback) const { return to_number(fallback); }
std::uint32_t value::to_uint32(std::uint32_t fallback) const { return to_number(fallback); }
std::int64_t value::to_int64(std::int64_t fallback) const { return to_number(fallback); }
std::uint64_t value::to_uint64(std::uint64_t fallback) const { return to_number(fallback); }

// The result owns no characters, so it must not be used after the value, or `fallback`, is gone.
string_view value::to_string(const char* fallback) const {
  if (const auto* text = impl_as<short_string_impl_t>()) return text->content();
  if (const auto* text = impl_as<long_string_impl_t>()) return text->content();
  return Measured(fallback);
}

// `as_const` selects the const overload; without it this function would call itself.
array_items* value::to_array() { return const_cast<array_items*>(std::as_const(*this).to_array()); }
object_members* value::to_object() { return const_cast<object_members*>(std::as_const(*this).to_object()); }

const array_items* value::to_array() const {
  const auto* array = impl_as<array_impl_t>();
  return array ? &array->content() : nullptr;
}

const object_members* value::to_object() const {
  const auto* object = impl_as<object_impl_t>();
  return object ? &object->content() : nullptr;
}

object_members::iterator find(object_members& members, const char* key) { return FindMember(members, key); }
object_members::const_iterator find(const object_members& members, const char* key) { return FindMember(members, key); }

}  // namespace halvo::ujson
