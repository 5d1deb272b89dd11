/*
 * Constructs, copies, moves, compares and reads JSON values, and manages the memory behind them.
 * Constructors place a representation object in the value's raw storage, readers check its kind
 * before they use its content, and assignments build a temporary that is swapped in. Lists to be
 * freed go through a queue of their thread, so that deep nesting is taken apart in a loop instead
 * of by recursion. The pool cuts blocks from slabs of larger chunks, and an atomic count in each
 * chunk decides when its memory goes back, which may be after the pool has closed.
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

// Null gives an empty view, because a string_view must not be built from a null pointer.
string_view Measured(const char* text) { return text ? string_view(text) : string_view(); }

template <class Members>
auto FindMember(Members& members, string_view key) {
  return std::find_if(members.begin(), members.end(), [key](const auto& member) { return member.first == key; });
}

/// What the outermost `deferred_delete` of a thread has still to free.
class Reclaimer {
 public:
  // The outermost call owns the queue on its stack. Calls that come back here while elements are
  // being destroyed find `active_` set and only queue their list. For [[[]]] the outer list's end
  // queues the middle one, whose end in `Drain` queues the innermost, so the stack stays shallow
  // at any depth.
  template <class List>
  static void Free(List&& list) noexcept {
    if (active_) return active_->Queue(std::move(list));
    Reclaimer reclaimer;
    active_ = &reclaimer;
    // Moved into a temporary, so that the elements end here, while `active_` is set, and the
    // caller's list is left empty.
    List(std::move(list)).clear();
    reclaimer.Drain();
    // Reset only after the drain, since the lists that end there still queue what they hold.
    active_ = nullptr;
  }

 private:
  template <class List>
  void Queue(List&& list) noexcept {
    try {
      // If the queue cannot grow, the exception comes before the list is moved from, so the
      // handler still has all its elements.
      QueueOf<List>().push_back(std::move(list));
    } catch (const std::bad_alloc&) {
      // Without room in the queue, freed at once; on the stack, but only as deep as memory is short.
      List(std::move(list)).clear();
    }
  }

  void Drain() noexcept {
    while (!arrays_.empty() || !objects_.empty()) {
      if (!arrays_.empty()) {
        // Taken out and popped before it ends at the close of this block: its elements may push
        // onto the same vector, which may then reallocate.
        const array_items items = std::move(arrays_.back());
        arrays_.pop_back();
      } else {
        const object_members members = std::move(objects_.back());
        objects_.pop_back();
      }
    }
  }

  template <class List>
  std::vector<List>& QueueOf() {
    if constexpr (std::is_same_v<List, array_items>) {
      return arrays_;
    } else {
      return objects_;
    }
  }

  /// A pointer alone, which a thread's end has nothing to destroy of.
  static thread_local Reclaimer* active_;

  std::vector<array_items> arrays_;
  std::vector<object_members> objects_;
};

thread_local Reclaimer* Reclaimer::active_ = nullptr;

}  // namespace

void deferred_delete(array_items&& items) noexcept { Reclaimer::Free(std::move(items)); }
void deferred_delete(object_members&& members) noexcept { Reclaimer::Free(std::move(members)); }

// The pool of the parser's blocks

void* block_pool::allocate(std::size_t size) {
  constexpr std::size_t kAlignment = alignof(std::max_align_t);
  // Rounds up to a multiple of the alignment, so that `next_` stays aligned: with an alignment of
  // 16, 40 becomes 48.
  size = (size + kAlignment - 1) & ~(kAlignment - 1);
  // What is left of the current slab is given up when the block does not fit. There is no second
  // check, so a block must fit in a fresh slab behind its headers, of which a chunk's first slab
  // has two.
  if (static_cast<std::size_t>(end_ - next_) < size) {
    // Slabs lie back to back, so `end_` is also where the next one starts. Chunk sizes must be
    // multiples of `kSlabSize`, or `end_` would miss `chunk_end_`.
    if (end_ != chunk_end_) {
      open_slab(end_);
    } else {
      open_chunk();
    }
  }
  void* const block = next_;
  next_ += size;
  ++handed_out_;
  return block;
}

void block_pool::open_chunk() {
  // Done before the allocation: if that throws, the pool is closed with its pointers null, and the
  // next request tries a new chunk.
  close();
  const std::size_t size = next_chunk_size_;
  // Aligning the chunk to the slab size puts every slab on a multiple of it, so that `slab_of` can
  // work from a block's address alone.
  auto* const start = static_cast<std::byte*>(::operator new(size, std::align_val_t(kSlabSize)));
  next_chunk_size_ = std::min(size * 2, kLargestChunk);
  // The first slab holds the chunk's header after its own.
  chunk_ = new (start + sizeof(slab_header)) chunk_header{kOpen};
  chunk_end_ = start + size;
  handed_out_ = 0;
  open_slab(start);
  // `open_slab` left `next_` just behind the slab header, where the chunk header lies; the first
  // block must start after both.
  next_ = reinterpret_cast<std::byte*>(chunk_ + 1);
  static_assert(sizeof(chunk_header) % alignof(std::max_align_t) == 0);
}

void block_pool::open_slab(std::byte* slab) noexcept {
  new (slab) slab_header{chunk_};
  next_ = slab + sizeof(slab_header);
  end_ = slab + kSlabSize;
}

// Uses the slab's header and no member of the pool, so a block can outlive the pool. Its space is
// not handed out again; it returns with the whole chunk.
void block_pool::deallocate(void* block) noexcept { release(slab_of(block)->chunk, 1); }

// `fetch_sub` gives the count before the subtraction, so equality means that it has reached zero.
// The acquire-release order lets the thread that frees the chunk see what the others did before
// they let go of their blocks.
void block_pool::release(chunk_header* chunk, std::int64_t count) noexcept {
  if (chunk->live.fetch_sub(count, std::memory_order_acq_rel) == count) {
    void* const start = reinterpret_cast<std::byte*>(chunk) - sizeof(slab_header);
    chunk->~chunk_header();
    ::operator delete(start, std::align_val_t(kSlabSize));
  }
}

// A chunk starts at `kOpen`, which must exceed the blocks it can hold, so that blocks are handed
// out without an atomic step and the chunk cannot end while open. With three handed out and one
// already returned, the count is `kOpen` - 1; subtracting `kOpen` - 3 leaves 2, the blocks still
// alive.
void block_pool::close() noexcept {
  if (chunk_) release(chunk_, kOpen - handed_out_);
  chunk_ = nullptr;
  next_ = end_ = chunk_end_ = nullptr;
}

const value null;

// The storage

const value::impl_t* value::impl() const { return std::launder(reinterpret_cast<const impl_t*>(storage_)); }

template <class Impl>
const Impl* value::impl_as() const {
  return Impl::has_kind(impl()->kind()) ? static_cast<const Impl*>(impl()) : nullptr;
}

// 15 bytes stay in the value, 16 go to the heap. A long text given as an rvalue string hands over
// its buffer; a short one is copied.
template <class Text>
void value::construct_string(Text&& text) {
  if (text.size() <= sso_max_length) {
    construct<short_string_impl_t>(string_view(text));
  } else {
    construct<long_string_impl_t>(std::string(std::forward<Text>(text)));
  }
}

// Leaves the storage without a living object, so a `construct` must follow unless the value itself
// is ending.
void value::destroy() { impl()->~impl_t(); }

// Exchanges plain bytes and leaves the owner counts alone. This needs representations that hold no
// pointer into their own storage.
void value::swap(value& other) noexcept { std::swap(storage_, other.storage_); }

// Construction

value::value() noexcept { construct<null_impl_t>(); }
value::value(bool boolean) { construct<boolean_impl_t>(boolean); }
// A double holds every 32-bit integer exactly. It does not do so for 64-bit ones: 9007199254740993
// would become 9007199254740992, so those keep their own form.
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
value::value(const value& other) noexcept { other.impl()->copy_to(*this); }

// A length of 0 cannot stand for an empty slice: "abc" with 0 gives "abc". Null with 0 gives the
// empty string, not a null value.
value::value(const char* text, std::uint64_t length) {
  construct_string(length == 0 ? Measured(text) : string_view(text, length));
}

value::value(value&& other) noexcept {
  std::memcpy(storage_, other.storage_, storage_size);
  // Constructed over the old bytes without `destroy`, because the ownership they stood for has
  // passed to this value.
  other.construct<null_impl_t>();
}

value::~value() { destroy(); }

// Assignment. The new content is complete before the old one ends, which may be what holds the source.

value& value::operator=(value&& other) noexcept {
  // The temporary carries the old content away and ends it last. Moving a value onto itself keeps
  // its content, which goes into the temporary and comes back with the swap.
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
value& value::operator=(const char* text) { return *this = std::string(Measured(text)); }
// The explicit copy selects the rvalue overload, which checks the bytes; passing `text` on would
// call this operator again.
value& value::operator=(const std::string& text) { return *this = std::string(text); }

value& value::operator=(std::string&& text) {
  return *this = is_valid_utf8(text.data(), text.data() + text.size()) ? value(std::move(text)) : value();
}

bool value::is_valid_utf8(const char* begin, const char* end) { return transcode::IsValidUtf8({begin, end}); }

// Reading

bool value::operator==(const value& other) const {
  // The kinds are compared first, so that `equals` meets its own kind. A 5 made from an `int32_t`
  // is a double and differs from one made from an `int64_t`.
  return impl()->kind() == other.impl()->kind() && impl()->equals(*other.impl());
}

value_type value::type() const { return impl()->type(); }

bool value::is_number() const { return impl_as<number_impl_t>() != nullptr; }

bool value::to_boolean(bool fallback) const {
  const auto* boolean = impl_as<boolean_impl_t>();
  return boolean ? boolean->content() : fallback;
}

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

// For another kind the view points at the caller's `fallback`, which must outlive it. A null
// fallback gives an empty view, which looks the same as an empty string.
string_view value::to_string(const char* fallback) const {
  if (const auto* text = impl_as<short_string_impl_t>()) return text->content();
  if (const auto* text = impl_as<long_string_impl_t>()) return text->content();
  return Measured(fallback);
}

// `as_const` selects the const overload, without which this would call itself. The cast only
// removes the const added here.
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

// A short text takes no block from the pool.
value value_internals::string(std::string&& text, block_pool& pool) {
  if (text.size() <= value::sso_max_length) return value(std::move(text));
  value made;  // Null, which needs no ending.
  made.construct<value::long_string_impl_t>(std::move(text), pool);
  return made;
}

value value_internals::array(array_items&& items, block_pool& pool) {
  value made;
  made.construct<value::array_impl_t>(std::move(items), pool);
  return made;
}

value value_internals::object(object_members&& members, block_pool& pool) {
  value made;
  made.construct<value::object_impl_t>(std::move(members), pool);
  return made;
}

// `key` must not be null, and is measured up to its NUL, so a member whose key contains a NUL is
// not found.
object_members::iterator find(object_members& members, const char* key) { return FindMember(members, key); }
object_members::const_iterator find(const object_members& members, const char* key) { return FindMember(members, key); }

}  // namespace halvo::ujson
