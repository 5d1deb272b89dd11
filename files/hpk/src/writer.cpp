/*
 * Writes an archive in one forward pass: contents are appended as they are added, while their
 * records and names wait in memory. Flush then writes the index, the names and last the header,
 * which makes the archive readable. size_ is the end of the file, and the output stands there
 * between calls. A failed write drops the output, after which further writes fail until the next
 * Open. The hash type and version stay in header_ from one Open to the next.
 */
#include "hpk/writer.h"

#include "bytes/writer.h"
#include "layout.h"

namespace halvo {

bool HpkWriter::Open(io::Opener* opener, const std::string& path, const void*, std::uint32_t index_room) {
  output_.reset();  // It may be the same file.
  records_.clear();
  names_.clear();
  index_room_ = index_room;
  size_ = sizeof(HalvoHeader) + index_room;

  output_.reset(opener ? opener->OpenOutput(path) : nullptr);
  if (output_ && !io::Truncate(*output_)) output_.reset();
  // The header and the room read as zeros until the flush, so an archive that never gets one has no magic.
  return WriteAt(size_ - 1, {"", 1});
}

bool HpkWriter::AddFile(const std::string& name, std::string_view contents, HalvoCompressType compression,
                        HalvoEncryptType cipher) {
  std::size_t stored_size = CompressCapacity(contents.size());
  if (stored_size > kLargestBlock) return false;
  std::string stored(stored_size, '\0');
  if (!HalvoCompress(compression, contents.data(), contents.size(), stored.data(), &stored_size)) return false;
  stored.resize(stored_size);
  // The cipher works in place on the compressed bytes, so compress_hash below covers the encrypted
  // form and uncompress_hash the original contents.
  if (!Encrypt(cipher, stored.data(), stored.size(), key)) return false;

  const HalvoIndex record = {.id = IdOf(name.c_str()),
                             .compress_size = static_cast<std::uint32_t>(stored.size()),
                             .uncompress_size = static_cast<std::uint32_t>(contents.size()),
                             .compress_hash = EntryHash(stored),
                             .uncompress_hash = EntryHash(contents),
                             .decompress_type = static_cast<HalvoDecompressType>(compression),
                             .encrypt_type = cipher};
  return AddRawFile(record, stored.data(), name.c_str());
}

bool HpkWriter::AddRawFile(const HalvoIndex& record, const char* stored, const char* name) {
  if (records_.contains(record.id) || size_ > HalvoIndex::kLastOffset) return false;
  // The field arrives holding a compression code, also from AddFile, and is stored as the related
  // decompression code.
  const auto compression = static_cast<HalvoCompressType>(record.decompress_type);
  HalvoIndex placed = record;
  placed.SetOffset(size_);
  placed.decompress_type = GetRelatedDecompressType(compression);
  if (compression != COMPRESS_TYPE_NONE && placed.decompress_type == DECOMPRESS_TYPE_NONE) return false;
  // The size passed is that of the archive with this entry in it, so what this really tests is the
  // cipher and the ratio of the sizes.
  if (!IsSound(placed, size_ + placed.compress_size) || (!stored && placed.compress_size > 0)) return false;

  if (!Append({stored, placed.compress_size})) return false;
  records_.emplace(placed.id, placed);
  if (name) names_.append(name).push_back('\0');
  return true;
}

bool HpkWriter::Flush() {
  std::string index;
  // The reader refuses records whose ids do not strictly rise, so they must come out of records_
  // in that order.
  for (const auto& [id, record] : records_) bytes::Writer(index).Write(record);
  if (index.size() > kLargestBlock || names_.size() > kLargestBlock) return false;

  const bool fits_its_room = index.size() <= index_room_;
  header_.index_offset = fits_its_room ? sizeof(HalvoHeader) : size_;
  if (!fits_its_room && !Append(index)) return false;
  // The names must come last, as the reader finds them by counting names_size back from
  // archive_size.
  if (!Append(names_)) return false;
  if (fits_its_room && !WriteAt(header_.index_offset, index)) return false;

  header_.magic = kMagic;
  header_.format_version = kFormatVersion;
  header_.entry_count = static_cast<std::uint32_t>(records_.size());
  header_.names_size = static_cast<std::uint32_t>(names_.size());
  header_.archive_size = size_;
  header_.index_hash = TableHash(index.data(), index.size());
  header_.names_hash = TableHash(names_.data(), names_.size());
  // Computed last, since it covers the header's fields that lie before it.
  header_.header_hash = HeaderHash(header_);
  return WriteAt(0, bytes::AsText(bytes::AsBytes(&header_, sizeof header_)));
}

bool HpkWriter::GetIndexInfo(const char* name, std::uint32_t& offset, std::uint32_t& size) const {
  return GetIndexInfoById(IdOf(name), offset, size);
}

bool HpkWriter::GetIndexInfoById(std::uint32_t id, std::uint32_t& offset, std::uint32_t& size) const {
  const auto found = records_.find(id);
  // An offset of 4 GiB or more does not fit the caller's 32 bits, so it is refused, not cut.
  if (found == records_.end() || found->second.offset_high != 0) return false;
  offset = found->second.offset_low;
  size = found->second.compress_size;
  return true;
}

void HpkWriter::SetType(NameHashType type) {
  // Belongs before the first name is added: ids are computed on adding, and the header records one
  // type for all. An unknown type is ignored, as IdOf calls the function without a test for null.
  if (GetNameHashFunc(type)) header_.name_hash_type = type;
}

void HpkWriter::SetVersion(std::uint32_t first, std::uint32_t second, std::uint32_t third) {
  header_.version = {first, second, third};
}

std::uint32_t HpkWriter::IdOf(const char* name) const { return GetNameHashFunc(header_.name_hash_type)(name); }

/// The seek back to the end also writes out what a buffered output holds.
bool HpkWriter::WriteAt(std::uint64_t offset, std::string_view data) {
  const bool written = output_ && io::SeekTo(*output_, offset) &&
                       output_->Write(data.data(), data.size()) == data.size() && io::SeekTo(*output_, size_);
  if (!written) output_.reset();
  return written;
}

bool HpkWriter::Append(std::string_view data) {
  if (!output_ || output_->Write(data.data(), data.size()) != data.size()) {
    output_.reset();
    return false;
  }
  size_ += data.size();
  return true;
}

}  // namespace halvo
