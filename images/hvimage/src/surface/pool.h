// Recycles the memory of the objects that are made for every slice, face and element.
#pragma once

#include <boost/pool/pool.hpp>
#include <boost/smart_ptr/detail/spinlock.hpp>
#include <memory>
#include <new>

namespace halvo::image {

/// Room for single objects of one size, for any thread. It grows by blocks, which it keeps until it is destroyed.
class Pool {
 public:
  explicit Pool(std::size_t object_size) : blocks_(object_size, kObjectsInFirstBlock) {}

  /// Null when memory runs out.
  void* Take() {
    const boost::detail::spinlock::scoped_lock lock(lock_);
    return blocks_.malloc();
  }

  void Give(void* memory) {
    const boost::detail::spinlock::scoped_lock lock(lock_);
    blocks_.free(memory);
  }

 private:
  static constexpr std::size_t kObjectsInFirstBlock = 32;

  boost::detail::spinlock lock_ = BOOST_DETAIL_SPINLOCK_INIT;
  boost::pool<> blocks_;
};

/// Made when the library is loaded, so it outlasts the static objects of whatever uses the library.
template <class T>
inline Pool pool_of(sizeof(T));

template <class T>
struct PoolDeleter {
  void operator()(T* object) const {
    object->~T();
    pool_of<T>.Give(object);
  }
};

/// For the control block of a shared pointer, which would otherwise cost the allocation that the pool saves.
template <class T>
struct PoolAllocator {
  using value_type = T;

  PoolAllocator() = default;
  template <class Other>
  PoolAllocator(const PoolAllocator<Other>&) {}

  T* allocate(std::size_t /* one */) {
    void* memory = pool_of<T>.Take();
    if (!memory) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }

  void deallocate(T* memory, std::size_t) { pool_of<T>.Give(memory); }
  bool operator==(const PoolAllocator&) const = default;
};

using SurfaceDataSharedMemoryDeleter = PoolDeleter<class SurfaceDataSharedMemory>;
using VolumeDataDeleter = PoolDeleter<class VolumeData>;

/// Moves the object into its pool. Null when memory runs out.
template <class T>
std::shared_ptr<T> MoveToPool(T object, PoolDeleter<T> deleter) {
  void* memory = pool_of<T>.Take();
  if (!memory) return nullptr;
  return std::shared_ptr<T>(new (memory) T(std::move(object)), deleter, PoolAllocator<T>());
}

}  // namespace halvo::image
