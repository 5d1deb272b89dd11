/*
 * Shows one archive record to scripts as a set of read-only properties. A single getter template,
 * instantiated once per property with a pointer to member, serves them all, and `Create` fills a
 * new object with a copy of the record.
 */
#include "archives/index.h"

#include <functional>

#include "binding/calls.h"

namespace halvo::hvio3 {

using binding::kAccessor;

binding::Type* PyHpkIndex::Class() {
  static constinit binding::LazyType type([] { return MakeType("HpkIndex"); });
  return type.Get();
}

template <auto field>
std::uint64_t PyHpkIndex::Get() const {
  // `std::invoke` reads a data member and calls a member function with the same syntax, which lets
  // one template cover both. Whatever comes back must convert implicitly to a 64-bit unsigned
  // integer.
  return std::invoke(field, record_);
}

void PyHpkIndex::InitializeClass(binding::Type* type) {
  type->AddProperty("id", kAccessor<&PyHpkIndex::Get<&HalvoIndex::id>>, nullptr,
                    "id()\n文件的 ID，即文件名的哈希值。\n\nReturns:\n  int\n");
  type->AddProperty("offset", kAccessor<&PyHpkIndex::Get<&HalvoIndex::Offset>>, nullptr,
                    "offset()\n文件数据在包内的偏移。\n\nReturns:\n  int\n");
  type->AddProperty("compress_size", kAccessor<&PyHpkIndex::Get<&HalvoIndex::compress_size>>, nullptr,
                    "compress_size()\n包内存储的字节数。\n\nReturns:\n  int\n");
  type->AddProperty("uncompress_size", kAccessor<&PyHpkIndex::Get<&HalvoIndex::uncompress_size>>, nullptr,
                    "uncompress_size()\n原始数据的字节数。\n\nReturns:\n  int\n");
  type->AddProperty("compress_hash", kAccessor<&PyHpkIndex::Get<&HalvoIndex::compress_hash>>, nullptr,
                    "compress_hash()\n包内存储数据的哈希值。\n\nReturns:\n  int\n");
  type->AddProperty("uncompress_hash", kAccessor<&PyHpkIndex::Get<&HalvoIndex::uncompress_hash>>, nullptr,
                    "uncompress_hash()\n原始数据的哈希值。\n\nReturns:\n  int\n");
  type->AddProperty("decompress_type", kAccessor<&PyHpkIndex::Get<&HalvoIndex::decompress_type>>, nullptr,
                    "decompress_type()\n解压方式。\n\nReturns:\n  int:\n"
                    "    DECOMPRESS_TYPE_NONE = 0\n"
                    "    DECOMPRESS_TYPE_ZLIB = 1\n"
                    "    DECOMPRESS_TYPE_LZ4 = 2\n"
                    "    DECOMPRESS_TYPE_ZSTD = 3\n");
  type->AddProperty("encrypt_type", kAccessor<&PyHpkIndex::Get<&HalvoIndex::encrypt_type>>, nullptr,
                    "encrypt_type()\n加密方式。\n\nReturns:\n  int:\n"
                    "    ENC_NONE = 0\n"
                    "    ENC_SIMPLE = 1 (简单加密，最多 128 字节)\n"
                    "    ENC_RC4 = 2\n"
                    "    ENC_AES = 3\n");
}

// The record is taken by value on purpose: callers pass one that an open archive holds, and the
// copy is complete before `New` allocates anything. Should that allocation lead to the archive
// being closed, the data is still good.
binding::Ref PyHpkIndex::Create(HalvoIndex record) {
  binding::Ref object = New();
  // When `New` fails, its null reference goes back to the caller as it is.
  if (object) static_cast<PyHpkIndex*>(object.Get())->record_ = record;
  return object;
}

}  // namespace halvo::hvio3
