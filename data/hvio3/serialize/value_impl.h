// The objects that live in the storage of a value. None points into itself, so each may be moved as plain bytes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "data/truncation.h"
#include "hvio3/ujson.h"

namespace halvo::ujson {

/// How a value is represented. Only values of one kind can be equal.
enum class kind_t : std::int32_t {
  kNull = 0,
  kBoolean = 1,
  kReal = 2,
  kShortString = 3,
  kLongString = 4,
  kArray = 6,
  kObject = 7,
  kInt64 = 8,
  kUInt64 = 9,
};

/// Ends the list of an array or an object when its last owner lets go. Its items may hold containers in turn, whose
/// ends would come back here; those only join a queue, which the outermost call empties, so that the depth of a value
/// costs no stack. Any thread may call it.
void deferred_delete(array_items&& items) noexcept;
void deferred_delete(object_members&& members) noexcept;

/// The heap block of an array or an object: the owners' counts and the list, in one block.
template <class List>
struct shared_list {
  explicit shared_list(List&& items) : list(std::move(items)) {}
  shared_list(const shared_list&) = delete;
  shared_list& operator=(const shared_list&) = delete;
  ~shared_list() {
    if (list.capacity() > 0) deferred_delete(std::move(list));
  }

  List list;
};

/// Hands out the heap blocks of the counts of owners, with what they own in place, for the values of one parse: cut
/// one after the other from slabs, and given back by an atomic count of the chunk of slabs, which frees it with its
/// last block. The chunks of a parse grow from one slab to `kLargestChunk` bytes, so that a small text costs one
/// slab and a large one few blocks of the heap: each chunk that is freed is a large block of the heap, whose freeing
/// costs the allocator a pass over its small blocks. What is left of a tree keeps whole chunks, at most
/// `kLargestChunk` bytes for each value that outlives its neighbours. The pool itself is for one thread; its blocks
/// may be given back on any.
class block_pool {
 public:
  block_pool() = default;
  block_pool(const block_pool&) = delete;
  block_pool& operator=(const block_pool&) = delete;
  ~block_pool() { close(); }

  static constexpr std::size_t kLargestBlock = 256;

  /// At most `kLargestBlock` bytes.
  void* allocate(std::size_t size);
  static void deallocate(void* block) noexcept;

 private:
  /// Blocks find their chunk through the slab that they lie in, whose start their address gives.
  static constexpr std::size_t kSlabSize = 16 * 1024;
  static constexpr std::size_t kLargestChunk = 256 * 1024;

  struct alignas(std::max_align_t) chunk_header {
    /// The blocks handed out and not given back, plus `kOpen` while the pool still cuts from the chunk.
    std::atomic<std::int64_t> live;
  };
  struct alignas(std::max_align_t) slab_header {
    chunk_header* chunk;
  };
  static constexpr std::int64_t kOpen = std::int64_t{1} << 40;

  static slab_header* slab_of(void* block) noexcept {
    return reinterpret_cast<slab_header*>(reinterpret_cast<std::uintptr_t>(block) & ~(kSlabSize - 1));
  }
  static void release(chunk_header* chunk, std::int64_t count) noexcept;
  void open_chunk();
  /// Starts cutting from the slab at `slab`, in the open chunk.
  void open_slab(std::byte* slab) noexcept;
  void close() noexcept;

  chunk_header* chunk_ = nullptr;
  std::size_t next_chunk_size_ = kSlabSize;
  std::byte* next_ = nullptr;
  std::byte* end_ = nullptr;
  std::byte* chunk_end_ = nullptr;
  std::int64_t handed_out_ = 0;
};

/// For `std::allocate_shared` from a `block_pool`.
template <class T>
class pool_allocator {
 public:
  using value_type = T;

  explicit pool_allocator(block_pool& pool) noexcept : pool_(&pool) {}
  template <class U>
  pool_allocator(const pool_allocator<U>& other) noexcept : pool_(other.pool()) {}

  static_assert(sizeof(T) <= block_pool::kLargestBlock);

  /// One at a time, as `std::allocate_shared` asks.
  T* allocate(std::size_t count) {
    if (count != 1) throw std::bad_array_new_length();
    return static_cast<T*>(pool_->allocate(sizeof(T)));
  }
  /// Needs no pool, which may be gone.
  void deallocate(T* block, std::size_t) noexcept { block_pool::deallocate(block); }

  block_pool* pool() const noexcept { return pool_; }
  friend bool operator==(const pool_allocator& a, const pool_allocator& b) noexcept { return a.pool_ == b.pool_; }

 private:
  block_pool* pool_;
};

/// A list in a block of its own, seen as the list.
template <class List, class Allocator>
std::shared_ptr<List> make_shared_list(const Allocator& allocator, List&& items) {
  auto block = std::allocate_shared<shared_list<List>>(allocator, std::move(items));
  List* const list = &block->list;
  return std::shared_ptr<List>(std::move(block), list);
}

class value::impl_t {
 public:
  virtual ~impl_t() = default;
  virtual value_type type() const = 0;
  virtual kind_t kind() const = 0;
  /// The storage of `target` must hold no object.
  virtual void copy_to(value& target) const = 0;
  /// `other` has the same kind.
  virtual bool equals(const impl_t& other) const = 0;
};

/// The operations of an `Impl` that has one type and one kind, and that compares by its `content`.
template <class Impl, value_type type_code, auto kind_code>
class value::basic_impl_t : public impl_t {
 public:
  static bool has_kind(kind_t kind) { return kind == kind_code; }

  value_type type() const final { return type_code; }
  kind_t kind() const final { return kind_code; }
  void copy_to(value& target) const final { target.construct<Impl>(self()); }
  bool equals(const impl_t& other) const final { return self().content() == static_cast<const Impl&>(other).content(); }

 private:
  const Impl& self() const { return static_cast<const Impl&>(*this); }
};

class value::null_impl_t final : public basic_impl_t<null_impl_t, value_type::null, kind_t::kNull> {
 public:
  std::nullptr_t content() const { return nullptr; }
};

class value::boolean_impl_t final : public basic_impl_t<boolean_impl_t, value_type::boolean, kind_t::kBoolean> {
 public:
  explicit boolean_impl_t(bool boolean) : boolean_(boolean) {}
  bool content() const { return boolean_; }

 private:
  bool boolean_;
};

class value::number_impl_t final : public impl_t {
 public:
  explicit number_impl_t(double number) : representation_(kReal), real_(number) {}
  explicit number_impl_t(std::int64_t number) : representation_(kSigned), bits_(number) {}
  explicit number_impl_t(std::uint64_t number) : representation_(kUnsigned), bits_(number) {}

  static bool has_kind(kind_t kind) {
    return kind == kind_t::kReal || kind == kind_t::kInt64 || kind == kind_t::kUInt64;
  }

  value_type type() const override { return kTypes[representation_]; }
  kind_t kind() const override { return kKinds[representation_]; }
  void copy_to(value& target) const override { target.construct<number_impl_t>(*this); }

  bool equals(const impl_t& other) const override {
    const auto& number = static_cast<const number_impl_t&>(other);
    return representation_ == kReal ? real_ == number.real_ : bits_ == number.bits_;
  }

  template <class Number>
  Number convert() const {
    if (representation_ == kSigned) return static_cast<Number>(static_cast<std::int64_t>(bits_));
    if (representation_ == kUnsigned) return static_cast<Number>(bits_);
    if constexpr (std::is_integral_v<Number>) {
      return hvio3::Truncate<Number>(real_);
    } else {
      return static_cast<Number>(real_);
    }
  }

 private:
  enum Representation : std::uint8_t { kReal, kSigned, kUnsigned };
  static constexpr value_type kTypes[] = {value_type::number, value_type::int64, value_type::uint64};
  static constexpr kind_t kKinds[] = {kind_t::kReal, kind_t::kInt64, kind_t::kUInt64};

  Representation representation_;
  union {
    double real_;
    std::uint64_t bits_;
  };
};

class value::short_string_impl_t final
    : public basic_impl_t<short_string_impl_t, value_type::string, kind_t::kShortString> {
 public:
  explicit short_string_impl_t(string_view text)
      : length_(static_cast<std::uint8_t>(text.copy(characters_, sso_max_length))) {}
  string_view content() const { return {characters_, length_}; }

 private:
  char characters_[sso_max_length + 1] = {};
  std::uint8_t length_;
};

class value::long_string_impl_t final
    : public basic_impl_t<long_string_impl_t, value_type::string, kind_t::kLongString> {
 public:
  explicit long_string_impl_t(std::string text) : text_(std::make_shared<std::string>(std::move(text))) {}
  long_string_impl_t(std::string text, block_pool& pool)
      : text_(std::allocate_shared<std::string>(pool_allocator<std::string>(pool), std::move(text))) {}
  string_view content() const { return *text_; }
  const std::string& text() const { return *text_; }

 private:
  std::shared_ptr<std::string> text_;
};

class value::array_impl_t final : public basic_impl_t<array_impl_t, value_type::array, kind_t::kArray> {
 public:
  explicit array_impl_t(array_items items)
      : items_(make_shared_list(std::allocator<array_items>(), std::move(items))) {}
  array_impl_t(array_items items, block_pool& pool)
      : items_(make_shared_list(pool_allocator<array_items>(pool), std::move(items))) {}
  array_items& content() const { return *items_; }

 private:
  std::shared_ptr<array_items> items_;
};

class value::object_impl_t final : public basic_impl_t<object_impl_t, value_type::object, kind_t::kObject> {
 public:
  explicit object_impl_t(object_members members)
      : members_(make_shared_list(std::allocator<object_members>(), std::move(members))) {}
  object_impl_t(object_members members, block_pool& pool)
      : members_(make_shared_list(pool_allocator<object_members>(pool), std::move(members))) {}
  object_members& content() const { return *members_; }

 private:
  std::shared_ptr<object_members> members_;
};

}  // namespace halvo::ujson

namespace halvo::ujson {

template <class Impl, class... Arguments>
void value::construct(Arguments&&... arguments) {
  static_assert(sizeof(Impl) <= storage_size && alignof(Impl) <= alignof(value));
  new (storage_) Impl(std::forward<Arguments>(arguments)...);
}

/// The storage of a value outside any value. The parser builds the entries of its open containers in these, and moves
/// them into their lists as plain bytes, which every implementation object allows.
struct value_slot {
  alignas(std::uint64_t) std::byte bytes[value::storage_size];
};

/// What the parser and the writer reach below the operations of a value: the parser makes its values' heap parts from
/// its pool, and the writer, which has asked a value for its type once, reads what it holds without asking again.
class value_internals {
 public:
  static value string(std::string&& text, block_pool& pool);
  static value array(array_items&& items, block_pool& pool);
  static value object(object_members&& members, block_pool& pool);

  // Each makes its object in a slot that holds none.
  static void make_null(value_slot& slot) noexcept { new (slot.bytes) value::null_impl_t(); }
  static void make_boolean(value_slot& slot, bool boolean) noexcept { new (slot.bytes) value::boolean_impl_t(boolean); }
  template <class Number>
  static void make_number(value_slot& slot, Number number) noexcept {
    new (slot.bytes) value::number_impl_t(number);
  }
  /// At most `value::sso_max_length` bytes.
  static void make_short_string(value_slot& slot, string_view text) noexcept {
    new (slot.bytes) value::short_string_impl_t(text);
  }
  static void make_string(value_slot& slot, std::string&& text, block_pool& pool) {
    if (text.size() <= value::sso_max_length) return make_short_string(slot, text);
    new (slot.bytes) value::long_string_impl_t(std::move(text), pool);
  }
  static void make_array(value_slot& slot, array_items&& items, block_pool& pool) {
    new (slot.bytes) value::array_impl_t(std::move(items), pool);
  }
  static void make_object(value_slot& slot, object_members&& members, block_pool& pool) {
    new (slot.bytes) value::object_impl_t(std::move(members), pool);
  }
  /// Ends the object of the slot, which then holds none.
  static void end(value_slot& slot) noexcept { std::launder(reinterpret_cast<value::impl_t*>(slot.bytes))->~impl_t(); }

  /// Moves the object of a slot into a value that holds null, which needs no ending. The slot holds none after.
  static void move_into(value& target, const value_slot& slot) noexcept {
    std::memcpy(target.storage_, slot.bytes, value::storage_size);
  }
  /// The same for `count` values side by side.
  static void move_into(value* targets, const value_slot* slots, std::size_t count) noexcept {
    static_assert(sizeof(value) == sizeof(value_slot));
    if (count > 0) std::memcpy(static_cast<void*>(targets), slots, count * sizeof(value_slot));
  }

  /// The representation, which tells the writer all that it needs with one call.
  static kind_t kind_of(const value& item) { return impl_of(item)->kind(); }

  // For a value of that type only.
  static bool boolean_of(const value& item) {
    return static_cast<const value::boolean_impl_t*>(impl_of(item))->content();
  }
  template <class Number>
  static Number number_of(const value& item) {
    return static_cast<const value::number_impl_t*>(impl_of(item))->convert<Number>();
  }
  /// The characters of a short string lie in this many bytes of the value, all of which may be read.
  static constexpr std::size_t kShortStringBytes = value::sso_max_length + 1;
  static string_view short_string_of(const value& item) {
    return static_cast<const value::short_string_impl_t*>(impl_of(item))->content();
  }
  static const std::string& long_string_of(const value& item) {
    return static_cast<const value::long_string_impl_t*>(impl_of(item))->text();
  }
  static const array_items& array_of(const value& item) {
    return static_cast<const value::array_impl_t*>(impl_of(item))->content();
  }
  static const object_members& object_of(const value& item) {
    return static_cast<const value::object_impl_t*>(impl_of(item))->content();
  }

 private:
  static const value::impl_t* impl_of(const value& item) {
    return std::launder(reinterpret_cast<const value::impl_t*>(item.storage_));
  }
};

}  // namespace halvo::ujson
