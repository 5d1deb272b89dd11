#pragma once

#include <memory>

#include "archives/index.h"
#include "hpk/reader.h"

namespace halvo::hvio3 {

/// The Python type "HpkReader". It is closed at first and after `Close`, and then every question raises OSError. After
/// an `Open` that failed it is not closed, but empty.
///
/// Names are hashed as they are written. An entry that is not there raises FileNotFoundError.
class PyHpkReader : public binding::PyScriptClass<PyHpkReader> {
 public:
  static binding::Type* Class();
  static void InitializeClass(binding::Type* type);

  /// Forgets the key and the hash type, so set those afterwards.
  bool Open(const char* path);
  void Close() { reader_.reset(); }

  binding::Ref GetIndexList() const;
  bool HasFile(const char* name) const;
  binding::Ref GetIndex(const char* name) const;
  binding::Ref GetIndexById(std::uint32_t id) const;

  binding::Ref LoadFile(const char* name) const;
  binding::Ref LoadFileById(std::uint32_t id) const;
  /// The record may be another archive's.
  binding::Ref LoadFileByIndex(const PyHpkIndex* index) const;
  /// Up to `size` bytes as they are stored. An offset of 2^31 or more raises OverflowError.
  binding::Ref LoadRaw(std::uint64_t offset, std::uint64_t size) const;

  /// An unknown type raises ValueError.
  void SetHashType(std::int32_t type);
  bool SetKey(const char* text);

 private:
  void Init() {}

  // These three fail with an exception set.
  bool RequireOpen() const;
  const HalvoIndex* Find(const char* name) const;
  const HalvoIndex* Find(std::uint32_t id) const;

  /// `failure` is the format of the OSError, and `subject` its one value.
  template <class Subject>
  binding::Ref Load(const HalvoIndex& record, const char* failure, Subject subject) const;

  std::unique_ptr<HpkReader> reader_;
};

}  // namespace halvo::hvio3
