#include "hvfoundation/class_info.h"

#include <cstddef>
#include <cstdlib>
#include <span>

namespace halvo::foundation {
namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

ClassInfo::ClassInfo(SetupFunction setup) {
  Require(setup != nullptr);
  setup(this, 0);
}

void ClassInfo::AddClass(const char* name, std::uint64_t id, std::uint64_t offset, const ClassInfo* related) {
  Require(count_ < entries_.size());
  if (!Find(id)) entries_[count_++] = {id, name, related, offset};
}

bool ClassInfo::IsExactKindOf(const ClassInfo* table, std::uint64_t id) {
  return table && table->count_ > 0 && table->GetClassID() == id;
}

bool ClassInfo::IsKindOf(const ClassInfo* table, std::uint64_t id) { return table && table->Find(id); }

void* ClassInfo::TypeCast(std::uint64_t id, const void* object) const {
  Require(object != nullptr);
  const Entry* entry = Find(id);
  return entry ? static_cast<std::byte*>(const_cast<void*>(object)) + entry->offset : nullptr;
}

const ClassInfo::Entry* ClassInfo::Find(std::uint64_t id) const {
  for (const Entry& entry : std::span(entries_).first(count_)) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

void IBase::SetupClassInfo(ClassInfo* table, std::uint64_t offset) {
  Require(table != nullptr);
  table->AddClass("IBase", CLASS_ID, offset, nullptr);
}

std::uint64_t IBase::GetClassID() const { return GetClassInfo()->GetClassID(); }

IBase::~IBase() = default;

}  // namespace halvo::foundation
