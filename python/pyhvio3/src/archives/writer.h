#pragma once

#include <memory>
#include <optional>
#include <tuple>

#include "binding/script_class.h"
#include "hpk/writer.h"

namespace halvo::hvio3 {

/// The Python type "HpkWriter". Only a wrong argument raises: a refusal gives False or None, and so does a writer that
/// is closed, as it is at first and after `Close`.
class PyHpkWriter : public binding::PyScriptClass<PyHpkWriter> {
 public:
  /// A compression or encryption code; none counts as 0.
  using Code = std::optional<std::int32_t>;
  /// The offset and the size of an entry's stored bytes.
  using Place = std::optional<std::tuple<std::uint32_t, std::uint32_t>>;

  static binding::Type* Class();
  static void InitializeClass(binding::Type* type);

  /// Keeps room for `index_len` records. Forgets the key, the version and the hash type, so set those afterwards.
  bool Open(const char* path, std::int32_t index_len);
  bool Flush() { return writer_ && writer_->Flush(); }
  /// Does not flush.
  void Close() { writer_.reset(); }

  /// The name is hashed as it is written, and with HASH_MURMUR3 whatever `SetHashType` said; the archive lists it, so
  /// that no other name with that hash finds the entry. The file system looks for names that are joined with
  /// backslashes.
  bool AddFile(const char* name, PyObject* data, Code compress_type, Code encrypt_type);
  /// Very short data is stored uncompressed, and so is any when the code has no compressor.
  bool AddFileById(std::uint32_t id, PyObject* data, Code compress_type, Code encrypt_type);

  /// Unlike `AddFile`, it standardises the name and hashes it as the archive declares.
  Place GetIndexInfo(const char* name) const;
  Place GetIndexInfoById(std::uint32_t id) const;

  void SetVersion(std::int32_t version);
  void SetHashType(std::int32_t type);
  bool SetKey(const char* text);

 private:
  void Init() {}
  bool Add(std::uint32_t id, const char* name, PyObject* data, Code compress_type, Code encrypt_type);
  std::uint32_t HashOf(std::string_view data) const;

  std::unique_ptr<HpkWriter> writer_;
  const NameHashFunc name_hash_ = GetNameHashFunc(HASH_MURMUR3);
  const NameHashFuncWithLen data_hash_ = GetNameHashFuncWithLen(HASH_MURMUR3);
};

}  // namespace halvo::hvio3
