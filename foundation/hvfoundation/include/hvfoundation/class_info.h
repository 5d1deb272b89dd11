// Run-time kind tests and casts by class id.
#pragma once

#include <array>
#include <cstdint>

#include "hvfoundation/export.h"

namespace halvo::foundation {

/// The table of one class: itself first, then its bases, each with the offset of its sub-object.
///
/// The constructor fills it; afterwards any thread may read it. A 33rd entry, or a null where a function needs an
/// object, is a programming error that stops the process.
class HVFOUNDATION_API ClassInfo {
 public:
  /// Adds its own class at `offset`, then calls the function of each base with that base's offset added.
  using SetupFunction = void (*)(ClassInfo* table, std::uint64_t offset);

  explicit ClassInfo(SetupFunction setup);

  /// Does nothing for an id that is in the table. The name is not copied.
  void AddClass(const char* name, std::uint64_t id, std::uint64_t offset, const ClassInfo* related);

  std::uint64_t GetClassID() const { return entries_[0].id; }
  const char* GetClassNameA() const { return entries_[0].name; }

  /// Both are false for a null table.
  static bool IsExactKindOf(const ClassInfo* table, std::uint64_t id);
  static bool IsKindOf(const ClassInfo* table, std::uint64_t id);

  /// The sub-object of class `id` in an object of this table's class; null when it has none.
  void* TypeCast(std::uint64_t id, const void* object) const;

 private:
  struct Entry {
    std::uint64_t id;
    const char* name;
    const ClassInfo* related;
    std::uint64_t offset;
  };

  const Entry* Find(std::uint64_t id) const;

  std::uint64_t count_ = 0;
  std::array<Entry, 32> entries_ = {};
};

/// The root of the classes that have a `ClassInfo`.
class HVFOUNDATION_API IBase {
 public:
  static constexpr std::uint64_t CLASS_ID = 1;
  static void SetupClassInfo(ClassInfo* table, std::uint64_t offset);

  /// How an object is kept alive and given up is the implementing class's business.
  virtual void AddRef() = 0;
  virtual void Release() = 0;

  virtual const ClassInfo* GetClassInfo() const = 0;
  virtual std::uint64_t GetClassID() const;
  virtual ~IBase();
};

}  // namespace halvo::foundation
