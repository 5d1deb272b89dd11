#pragma once

#include <atomic>
#include <cstddef>
#include <list>

#include "basekit/critical_section.h"

namespace halvo::utils {

class TinyXmlDoc;

/// The memory of text document objects, which are many and short-lived: one for each element that is visited. A block
/// goes back to the heap once all its slots are free, unless it is the only one. Thread-safe.
class XmlDocPool {
 public:
  static constexpr std::size_t kSlotSize = 64;
  static constexpr int kSlotsPerBlock = 1024;

  /// The pool of the process. It outlives every other static object.
  static XmlDocPool& Instance();

  XmlDocPool();
  ~XmlDocPool();

  /// An object without document or element; null when there is no memory.
  TinyXmlDoc* Take();
  /// Ends the object.
  void GiveBack(TinyXmlDoc* document);

  /// The same for the bare memory. A slot whose guard was overwritten is logged, and never used again.
  void* TakeSlot();
  void GiveBackSlot(void* memory);

  int BlockCount() const;
  std::size_t TotalBytes() const;
  int LiveCount() const { return live_count_; }

 private:
  struct Slot;
  struct Block;

  Block* BlockWithRoom();

  mutable common::CriticalSection lock_;
  std::list<Block> blocks_;
  std::atomic<int> live_count_ = 0;
};

}  // namespace halvo::utils
