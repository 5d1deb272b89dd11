#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace halvo::filesystem {

/// A reader-writer lock for `std::shared_lock` and `std::lock_guard`. A reader touches one counter, and backs off while
/// a writer waits, so neither side may be taken twice by one thread. A copy is a lock of its own.
class HVReadWriteLock {
 public:
  HVReadWriteLock() = default;
  HVReadWriteLock(const HVReadWriteLock&) {}
  HVReadWriteLock& operator=(const HVReadWriteLock&) { return *this; }

  void lock_shared() {
    while (++counter_ < 0) {
      --counter_;
      while (counter_ < 0) std::this_thread::yield();
    }
  }

  void unlock_shared() { --counter_; }

  void lock() {
    writer_.lock();
    counter_ -= kWriterWeight;
    while (counter_ != -kWriterWeight) std::this_thread::yield();
  }

  void unlock() {
    counter_ += kWriterWeight;
    writer_.unlock();
  }

 private:
  /// More than there can be readers, so that the counter is negative for as long as a writer holds or waits.
  static constexpr std::int32_t kWriterWeight = 1 << 30;

  std::atomic<std::int32_t> counter_ = 0;
  std::mutex writer_;
};

}  // namespace halvo::filesystem
