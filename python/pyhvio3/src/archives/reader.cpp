/*
 * Lets scripts look up and read the entries of an hpk archive. `Open` sets up a fresh underlying
 * reader, the lookups pass through `RequireOpen` and `Find`, and the loaders fill a bytes object
 * in place. Functions that return null leave a Python exception set, so callers only pass the null
 * on. The key and the hash type live in the underlying reader, which is why they are set after
 * `open` and before the lookups and loads that depend on them.
 */
#include "archives/reader.h"

#include <utility>
#include <vector>

#include "archives/common.h"
#include "binding/calls.h"

namespace halvo::hvio3 {

using binding::kMethod;
using binding::Ref;

binding::Type* PyHpkReader::Class() {
  static constinit binding::LazyType type([] { return MakeType("HpkReader"); });
  return type.Get();
}

void PyHpkReader::InitializeClass(binding::Type* type) {
  type->AddMethod("__init__", kMethod<&PyHpkReader::Init>, "__init__()\n");
  type->AddMethod("open", kMethod<&PyHpkReader::Open>,
                  "open(path, index_len)\n打开 hpk 包。\n\n"
                  "Args:\n  path (str): 包的路径\n  index_len (int): 读取时不使用\n\nReturns:\n  bool: 是否成功\n");
  type->AddMethod("close", kMethod<&PyHpkReader::Close>, "close()\n关闭 hpk 包。\n");
  type->AddMethod("get_index_list", kMethod<&PyHpkReader::GetIndexList>,
                  "get_index_list()\n获取所有文件的索引。\n\nReturns:\n  list: HpkIndex 的列表\n");
  type->AddMethod("has_file", kMethod<&PyHpkReader::HasFile>,
                  "has_file(file_name)\n判断包内是否有该文件。\n\n"
                  "Args:\n  file_name (str): 包内的文件名\n\nReturns:\n  bool\n");
  type->AddMethod("get_index", kMethod<&PyHpkReader::GetIndex>,
                  "get_index(path)\n按文件名获取索引。\n\nArgs:\n  path (str): 包内的文件名\n\nReturns:\n  HpkIndex\n");
  type->AddMethod(
      "get_index_by_id", kMethod<&PyHpkReader::GetIndexById>,
      "get_index_by_id(id)\n按 ID 获取索引。\n\nArgs:\n  id (int): 文件名的哈希值\n\nReturns:\n  HpkIndex\n");
  type->AddMethod("load_file", kMethod<&PyHpkReader::LoadFile>,
                  "load_file(path)\n按文件名读取文件。\n\nArgs:\n  path (str): 包内的文件名\n\nReturns:\n  bytes\n");
  type->AddMethod("load_file_by_id", kMethod<&PyHpkReader::LoadFileById>,
                  "load_file_by_id(id)\n按 ID 读取文件。\n\nArgs:\n  id (int): 文件名的哈希值\n\nReturns:\n  bytes\n");
  type->AddMethod("load_file_by_index", kMethod<&PyHpkReader::LoadFileByIndex>,
                  "load_file_by_index(index)\n按索引读取文件。\n\n"
                  "Args:\n  index (HpkIndex): 文件的索引\n\nReturns:\n  bytes\n");
  type->AddMethod("load_raw", kMethod<&PyHpkReader::LoadRaw>,
                  "load_raw(offset, size)\n读取包内存储的数据，不解密也不解压。\n\n"
                  "Args:\n  offset (int): HpkIndex 的 offset\n  size (int): HpkIndex 的 compress_size\n\n"
                  "Returns:\n  bytes\n");
  type->AddMethod("set_hash_type", kMethod<&PyHpkReader::SetHashType>, kSetHashTypeDoc);
  type->AddMethod("set_key", kMethod<&PyHpkReader::SetKey>, kSetKeyDoc);
}

bool PyHpkReader::Open(const char* path) {
  // The former archive is let go before the new path is even looked at, so a failed open does not
  // fall back to it.
  reader_ = std::make_unique<HpkReader>();
  const auto standard = ArchivePath(path);
  return standard && reader_->Open(ArchiveOpener(), *standard);
}

bool PyHpkReader::RequireOpen() const {
  // Only the pointer is tested. After a failed `Open` it is not null, so lookups go on and end in
  // FileNotFoundError rather than here.
  if (!reader_) PyErr_SetString(PyExc_OSError, "Hpk reader closed");
  return reader_ != nullptr;
}

// The record belongs to the underlying reader: use or copy it before that reader is closed or
// replaced.
const HalvoIndex* PyHpkReader::Find(const char* name) const {
  if (!RequireOpen()) return nullptr;
  const HalvoIndex* const record = reader_->GetIndex(name);
  if (!record) PyErr_Format(PyExc_FileNotFoundError, "No such file in the package: %s", name);
  return record;
}

const HalvoIndex* PyHpkReader::Find(std::uint32_t id) const {
  if (!RequireOpen()) return nullptr;
  const HalvoIndex* const record = reader_->GetIndex(id);
  if (!record) PyErr_Format(PyExc_FileNotFoundError, "No such id in the package: %u", id);
  return record;
}

Ref PyHpkReader::GetIndexList() const {
  if (!RequireOpen()) return {};
  // A copy, because making the list may start a collection, whose finalisers may close this reader.
  const std::vector records(reader_->Indices().begin(), reader_->Indices().end());
  return binding::BoxList(records, PyHpkIndex::Create);
}

// A missing file is a plain False. With a closed reader the result is false too, but the OSError
// is already set and is what the script should see.
bool PyHpkReader::HasFile(const char* name) const { return RequireOpen() && reader_->GetIndex(name); }

Ref PyHpkReader::GetIndex(const char* name) const {
  const HalvoIndex* const record = Find(name);
  return record ? PyHpkIndex::Create(*record) : Ref();
}

Ref PyHpkReader::GetIndexById(std::uint32_t id) const {
  const HalvoIndex* const record = Find(id);
  return record ? PyHpkIndex::Create(*record) : Ref();
}

// The bytes object is allocated at its final size and the reader unpacks straight into it, so
// there is no second copy. The OSError at the end serves both a record that the reader refuses and
// a load that fails.
template <class Subject>
Ref PyHpkReader::Load(const HalvoIndex& record, const char* failure, Subject subject) const {
  // The size comes from the record, which may be another archive's, so the reader is asked about
  // it before that much memory is allocated.
  if (reader_->CanHold(record)) {
    Ref contents(PyBytes_FromStringAndSize(nullptr, record.uncompress_size));
    // A failed allocation returns here as null, which keeps its own exception instead of covering
    // it with the OSError.
    if (!contents || reader_->Load(PyBytes_AS_STRING(contents.Get()), &record)) return contents;
  }
  return Ref(PyErr_Format(PyExc_OSError, failure, subject));
}

Ref PyHpkReader::LoadFile(const char* name) const {
  const HalvoIndex* const record = Find(name);
  return record ? Load(*record, "Failed to load file: %s", name) : Ref();
}

Ref PyHpkReader::LoadFileById(std::uint32_t id) const {
  const HalvoIndex* const record = Find(id);
  // The message shows the id as signed: 0x80000001 appears as -2147483647 here, but as 2147483649
  // in the message of `Find`.
  return record ? Load(*record, "Failed to load file: %d", static_cast<std::int32_t>(id)) : Ref();
}

Ref PyHpkReader::LoadFileByIndex(const PyHpkIndex* index) const {
  if (!RequireOpen()) return {};
  // None arrives as a null pointer and has to be refused before `Record` is called on it.
  if (!index) return Ref(PyErr_Format(PyExc_TypeError, "expected HpkIndex, not NoneType"));
  return Load(index->Record(), "Failed to load file %d", static_cast<std::int32_t>(index->Record().id));
}

Ref PyHpkReader::LoadRaw(std::uint64_t offset, std::uint64_t size) const {
  if (!RequireOpen()) return {};
  if (!std::in_range<std::int32_t>(offset)) return Ref(PyErr_Format(PyExc_OverflowError, "offset is too large"));
  // The bytes constructor takes a signed length, so a larger value would turn negative in the cast
  // below.
  if (!std::in_range<Py_ssize_t>(size)) return Ref(PyErr_Format(PyExc_OverflowError, "size is too large"));

  Ref stored(PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size)));
  if (!stored) return {};
  char* const buffer = PyBytes_AS_STRING(stored.Get());
  const std::uint64_t copied = reader_->LoadRaw(buffer, static_cast<std::int64_t>(offset), size);
  // The buffer starts out uninitialised, so a short read must be cut to what was copied: 60 bytes
  // out of 100 asked give a new object of 60. If nothing was copied, the result is empty bytes and
  // no exception.
  return copied == size ? stored : Ref(PyBytes_FromStringAndSize(buffer, static_cast<Py_ssize_t>(copied)));
}

void PyHpkReader::SetHashType(std::int32_t type) {
  // Unlike the lookups, this stays silent on a closed reader, and the setting is lost.
  if (!reader_) return;
  if (!reader_->UseNameHash(static_cast<NameHashType>(type))) {
    PyErr_Format(PyExc_ValueError, "unknown hash type %d", type);
  }
}

// False covers a closed reader as well as text that is no key. A bare "0x" is refused too, since
// no digit is left once the prefix is gone.
bool PyHpkReader::SetKey(const char* text) { return reader_ && ParseKey(text, reader_->key); }

}  // namespace halvo::hvio3
