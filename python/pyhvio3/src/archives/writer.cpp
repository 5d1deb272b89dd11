/*
 * Lets scripts build an hpk archive. Both ways of adding a file meet in `Add`, which compresses
 * the data, encrypts the result and hands it to the underlying writer with a record describing
 * both forms. `Open` replaces that writer, so the key, hash type and version given to it must be
 * set again after each `open`, and the key before the files that need it. Without a writer, adding
 * gives false and a place lookup gives None, with no exception.
 */
#include "archives/writer.h"

#include <algorithm>
#include <utility>

#include "archives/common.h"
#include "binding/calls.h"
#include "hpk/codec.h"
#include "hvfilesystem/path.h"

namespace halvo::hvio3 {

using binding::kMethod;

namespace {

constexpr std::size_t kShortestCompressed = 12;
// Stands in `offset_low` of a new record, because `Add` does not know yet where the data will lie.
constexpr std::uint32_t kUnplaced = 0xFFFFFFFF;

// The sizes in a record are 32 bits wide: 4294967295 still fits, 4294967296 does not.
bool FitsRecord(std::size_t size) { return std::in_range<std::uint32_t>(size); }

/// The compression that is really applied when `asked` is asked for.
HalvoCompressType CompressionFor(std::string_view data, HalvoCompressType asked) {
  // A code without a compression function falls back to none, and so does short data: 11 bytes
  // with zlib asked are stored as they are, 12 are compressed. The caller must build the record
  // from this result, not from what was asked.
  return GetHalvoCompressFunc(asked) && data.size() >= kShortestCompressed ? asked : COMPRESS_TYPE_NONE;
}

/// The compressed form is kept even when it is the larger.
std::optional<std::string> Compress(std::string_view data, HalvoCompressType type) {
  // `size` plays two parts: first the room in the buffer, then, after `HalvoCompress` has written
  // through the pointer, the real length. For compressed data it is therefore the worst-case room
  // that must fit 32 bits, even if the outcome would be far smaller.
  std::size_t size = type == COMPRESS_TYPE_NONE ? data.size() : CompressCapacity(data.size());
  if (!FitsRecord(size)) return std::nullopt;
  std::string stored(size, '\0');
  if (!HalvoCompress(type, data.data(), data.size(), stored.data(), &size)) return std::nullopt;
  stored.resize(size);
  return stored;
}

/// A method's name, as a template argument.
template <std::size_t kSize>
struct MethodName {
  // The array's length counts the terminating zero, 5 for "open", so the copy in `text` is a
  // complete C string.
  constexpr MethodName(const char (&name)[kSize]) { std::copy_n(name, kSize, text); }
  char text[kSize];
};

/// Since no argument is read by its name, a keyword would be dropped without a word, and `compress_type=4` would store
/// the data uncompressed. Refused instead, as the interpreter's own functions refuse what they do not take.
template <MethodName kName, auto member>
PyObject* PositionalOnly(PyObject* owner, PyObject* const* arguments, Py_ssize_t count, PyObject* names) {
  // The interpreter passes null or an empty tuple when the call has no keywords, and both must get
  // through.
  if (names && PyTuple_GET_SIZE(names) != 0) {
    return PyErr_Format(PyExc_TypeError, "HpkWriter.%s() takes no keyword arguments", kName.text);
  }
  return kMethod<member>(owner, arguments, count, names);
}

template <MethodName kName, auto member>
void AddPositional(binding::Type* type, const char* doc) {
  // The same `kName` is registered and printed in the TypeError, so the two cannot drift apart.
  type->AddMethod(kName.text, PositionalOnly<kName, member>, doc);
}

}  // namespace

binding::Type* PyHpkWriter::Class() {
  static constinit binding::LazyType type([] { return MakeType("HpkWriter"); });
  return type.Get();
}

void PyHpkWriter::InitializeClass(binding::Type* type) {
  AddPositional<"__init__", &PyHpkWriter::Init>(type, "__init__()\n");
  AddPositional<"open", &PyHpkWriter::Open>(
      type,
      "open(path, index_len)\n创建 hpk 包。\n\n"
      "Args:\n  path (str): 包的路径\n  index_len (int): 预留的索引条数\n\nReturns:\n  bool: 是否成功\n");
  AddPositional<"flush", &PyHpkWriter::Flush>(type, "flush()\n写入索引，完成 hpk 包。\n\nReturns:\n  bool: 是否成功\n");
  AddPositional<"close", &PyHpkWriter::Close>(type, "close()\n关闭 hpk 包。不会写入索引，须先调用 flush。\n");
  AddPositional<"add_file", &PyHpkWriter::AddFile>(
      type,
      "add_file(path, data, compress_type, encrypt_type)\n按文件名添加文件。参数只能按位置传入。\n\n"
      "Args:\n  path (str): 包内的文件名，原样计算哈希，目录须用反斜杠分隔\n  data (bytes): 文件内容\n"
      "  compress_type (int): no_compress = 0 (默认), zlib = 1, lz4_hc = 2, lz4_fast = 3, zstd = 4\n"
      "  encrypt_type (int): ENC_NONE = 0 (默认), ENC_SIMPLE = 1, ENC_RC4 = 2, ENC_AES = 3\n\n"
      "Returns:\n  bool: 是否成功\n");
  AddPositional<"add_file_by_id", &PyHpkWriter::AddFileById>(
      type,
      "add_file_by_id(id, data, compress_type, encrypt_type)\n按 ID 添加文件。\n\n"
      "Args:\n  id (int): 文件名的哈希值\n  data, compress_type, encrypt_type: 同 add_file\n\n"
      "Returns:\n  bool: 是否成功\n");
  AddPositional<"get_index_info", &PyHpkWriter::GetIndexInfo>(
      type,
      "get_index_info(file_name)\n按文件名获取文件在包内的位置。\n\n"
      "Args:\n  file_name (str): 包内的文件名\n\nReturns:\n  tuple(offset, size)，没有该文件时为 None\n");
  AddPositional<"get_index_info_by_id", &PyHpkWriter::GetIndexInfoById>(
      type,
      "get_index_info_by_id(id)\n按 ID 获取文件在包内的位置。\n\n"
      "Args:\n  id (int): 文件名的哈希值\n\nReturns:\n  tuple(offset, size)，没有该文件时为 None\n");
  AddPositional<"set_version", &PyHpkWriter::SetVersion>(
      type, "set_version(ver1)\n设置包的版本号，须在 open 之后调用。\n\nArgs:\n  ver1 (int): 版本号\n");
  AddPositional<"set_hash_type", &PyHpkWriter::SetHashType>(type, kSetHashTypeDoc);
  AddPositional<"set_key", &PyHpkWriter::SetKey>(type, kSetKeyDoc);
}

bool PyHpkWriter::Open(const char* path, std::int32_t index_len) {
  // The former writer is dropped even if the checks below refuse the new archive.
  writer_ = std::make_unique<HpkWriter>();
  // The product is formed in 64 bits, where no 32-bit count can overflow it. A count of -1 gives a
  // negative product, which the range check turns into False.
  const std::int64_t index_room = index_len * std::int64_t{sizeof(HalvoIndex)};
  if (!std::in_range<std::uint32_t>(index_room)) return false;
  const auto standard = ArchivePath(path);
  return standard && writer_->Open(ArchiveOpener(), *standard, nullptr, static_cast<std::uint32_t>(index_room));
}

bool PyHpkWriter::AddFile(const char* name, PyObject* data, Code compress_type, Code encrypt_type) {
  // The id is the low 32 bits of the name's hash. The name goes along to the writer, whereas
  // `AddFileById` has none and passes null.
  return Add(static_cast<std::uint32_t>(name_hash_(name)), name, data, compress_type, encrypt_type);
}

bool PyHpkWriter::AddFileById(std::uint32_t id, PyObject* data, Code compress_type, Code encrypt_type) {
  return Add(id, nullptr, data, compress_type, encrypt_type);
}

bool PyHpkWriter::Add(std::uint32_t id, const char* name, PyObject* data, Code compress_type, Code encrypt_type) {
  if (!writer_) return false;
  const std::string_view contents = binding::BytesOf(data);
  // An empty view is also the proper result for `b""`, so only the error indicator tells a failure
  // from an empty file.
  if (PyErr_Occurred()) return false;

  // An argument left out counts as 0, which means no compression here and no encryption on the
  // next line.
  const auto compression = CompressionFor(contents, static_cast<HalvoCompressType>(compress_type.value_or(0)));
  const auto cipher = static_cast<HalvoEncryptType>(encrypt_type.value_or(0));
  auto stored = Compress(contents, compression);
  // Compression has to come first, since encrypted bytes hardly shrink. Encryption works in place
  // and leaves the length alone, so `stored->size()` holds for the record afterwards.
  if (!stored || !Encrypt(cipher, stored->data(), stored->size(), writer_->key)) return false;

  // The compressed fields describe the bytes as stored, after encryption, and the uncompressed
  // ones the original. If 1000 bytes shrink to 300, `compress_size` is 300 and `compress_hash`
  // covers those 300 encrypted bytes, while `uncompress_size` is 1000.
  const HalvoIndex record = {.id = id,
                             .offset_low = kUnplaced,
                             .compress_size = static_cast<std::uint32_t>(stored->size()),
                             .uncompress_size = static_cast<std::uint32_t>(contents.size()),
                             .compress_hash = HashOf(*stored),
                             .uncompress_hash = HashOf(contents),
                             .decompress_type = static_cast<HalvoDecompressType>(compression),
                             .encrypt_type = cipher};
  // An empty file is passed as a null pointer with a size of 0 in its record.
  return writer_->AddRawFile(record, stored->empty() ? nullptr : stored->data(), name);
}

std::uint32_t PyHpkWriter::HashOf(std::string_view data) const {
  return static_cast<std::uint32_t>(data_hash_(data.data(), static_cast<std::uint32_t>(data.size())));
}

PyHpkWriter::Place PyHpkWriter::GetIndexInfo(const char* name) const {
  // The lookup uses the standard form of the name, whereas `AddFile` hashes the name as written. A
  // file should be added under its standard name for the two to meet.
  const auto [is_standard, standard] = filesystem::MakeStandard(name);
  std::uint32_t offset = 0, size = 0;
  if (!writer_ || !is_standard || !writer_->GetIndexInfo(standard.c_str(), offset, size)) return std::nullopt;
  return std::tuple(offset, size);
}

PyHpkWriter::Place PyHpkWriter::GetIndexInfoById(std::uint32_t id) const {
  std::uint32_t offset = 0, size = 0;
  // The two outputs are used only after a successful lookup, so their zeros never reach a script
  // as a place.
  if (!writer_ || !writer_->GetIndexInfoById(id, offset, size)) return std::nullopt;
  return std::tuple(offset, size);
}

void PyHpkWriter::SetVersion(std::int32_t version) {
  // Scripts set just the first of the three numbers. A negative one wraps: -1 is passed on as
  // 0xFFFFFFFF.
  if (writer_) writer_->SetVersion(static_cast<std::uint32_t>(version), 0, 0);
}

void PyHpkWriter::SetHashType(std::int32_t type) {
  if (writer_) writer_->SetType(static_cast<NameHashType>(type));
}

// `Add` reads the key for each file, so a change affects the files added from then on, while those
// already encrypted keep the former one.
bool PyHpkWriter::SetKey(const char* text) { return writer_ && ParseKey(text, writer_->key); }

}  // namespace halvo::hvio3
