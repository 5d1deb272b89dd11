/*
 * Hands out slots from blocks of 1024 and builds text documents in them. Each block keeps a stack
 * of its free indexes, and each slot knows its block and index, so a returned pointer leads
 * straight to the right stack. The lock covers the blocks and stacks, while documents are
 * constructed and destroyed outside it.
 */
#include "xml/xml_doc_pool.h"

#include <array>
#include <cstdint>
#include <new>

#include "basekit/log.h"
#include "xml/tiny_xml_doc.h"

namespace halvo::utils {
namespace {

constexpr std::array<std::uint32_t, 2> kGuardTag = {0x6F766572, 0x73746570};

// Made first and so ended last: a static holder may release its document at exit.
[[gnu::init_priority(101)]] XmlDocPool process_pool;

}  // namespace

// `object` must stay first, because `GiveBackSlot` takes the document's address for that of its
// slot.
struct alignas(XmlDocPool::kSlotSize) XmlDocPool::Slot {
  std::byte object[sizeof(TinyXmlDoc)];
  std::array<std::uint32_t, 2> guard = kGuardTag;
  Block* block = nullptr;
  std::int32_t index = 0;
};

struct XmlDocPool::Block {
  Block() {
    static_assert(sizeof(Slot) == kSlotSize);
    // Counting down leaves index 0 on top, so a new block hands out slots 0, 1, 2 and so on.
    for (std::int32_t index = kSlotsPerBlock - 1; index >= 0; --index) {
      slots[index].block = this;
      slots[index].index = index;
      free_indexes[free_count++] = index;
    }
  }

  bool IsUnused() const { return free_count == kSlotsPerBlock; }

  Slot slots[kSlotsPerBlock];
  std::int32_t free_count = 0;
  std::int32_t free_indexes[kSlotsPerBlock];  ///< A stack.
};

XmlDocPool& XmlDocPool::Instance() { return process_pool; }

XmlDocPool::XmlDocPool() = default;

XmlDocPool::~XmlDocPool() = default;

TinyXmlDoc* XmlDocPool::Take() {
  void* const memory = TakeSlot();
  return memory ? new (memory) TinyXmlDoc : nullptr;
}

void XmlDocPool::GiveBack(TinyXmlDoc* document) {
  document->~TinyXmlDoc();
  GiveBackSlot(document);
}

void* XmlDocPool::TakeSlot() {
  const std::lock_guard lock(lock_);
  Block* const block = BlockWithRoom();
  if (!block) return nullptr;
  ++live_count_;
  return block->slots[block->free_indexes[--block->free_count]].object;
}

XmlDocPool::Block* XmlDocPool::BlockWithRoom() {
  for (Block& block : blocks_) {
    if (block.free_count > 0) return &block;
  }
  try {
    return &blocks_.emplace_back();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void XmlDocPool::GiveBackSlot(void* memory) {
  const Slot& slot = *static_cast<Slot*>(memory);
  const std::lock_guard lock(lock_);
  --live_count_;
  // The guard is compared first, so `block` is not followed once damage shows. A refused slot
  // stays off the stack, so its block never counts as unused again and is kept.
  if (slot.guard != kGuardTag || slot.block->IsUnused()) {
    LogError("Fatal Error! invalid memory!");
    return;
  }

  Block* const block = slot.block;
  block->free_indexes[block->free_count++] = slot.index;
  // List nodes never move, so the slots' block pointers stay valid and the address identifies the
  // node to drop.
  if (block->IsUnused() && blocks_.size() > 1) blocks_.remove_if([block](const Block& each) { return &each == block; });
}

int XmlDocPool::BlockCount() const {
  const std::lock_guard lock(lock_);
  return static_cast<int>(blocks_.size());
}

std::size_t XmlDocPool::TotalBytes() const { return BlockCount() * sizeof(Block); }

}  // namespace halvo::utils
