/*
 * Builds zip and ppk bytes field by field, puts them into the temporary folder, and reads opened
 * files back for comparison. A record's optional fields override the sizes taken from its data, so
 * a test can write headers that disagree with what follows them. WritePackage picks the builder by
 * kind and leaves those fields unset.
 */
#include "fixtures.h"

#include <zlib.h>

#include "bytes/writer.h"

namespace halvo::filesystem {

std::optional<std::string> Contents(const std::shared_ptr<HVFile>& file) {
  if (!file) return std::nullopt;
  // The 100 spare bytes let a file that delivers more than its size show up in the result.
  std::string contents(file->Size() + 100, '\0');
  contents.resize(file->Read(contents.data(), contents.size()));
  return contents;
}

std::string ZipBytes(const std::vector<ZipRecord>& records) {
  std::string zip;
  bytes::Writer out(zip);
  for (const ZipRecord& record : records) {
    out.Append("PK\3\4");
    const std::string& contents = record.contents.value_or(record.data);
    // The header begins with the version needed to extract, the flags and the method; the four
    // zeros after them are the time and date.
    out.Write(std::uint16_t{20}, record.flags, record.method);
    out.AppendZeros(4);
    // Zip defines the CRC over the uncompressed contents, which differ from data when a record is
    // stored compressed.
    out.Write(static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(contents.data()), contents.size())));
    out.Write(record.compressed_size.value_or(record.data.size()),
              record.uncompressed_size.value_or(record.data.size()), static_cast<std::uint16_t>(record.name.size()),
              std::uint16_t{0});
    out.Append(record.name + record.data);
  }
  return zip;
}

std::string PpkSubFileBytes(const std::vector<PpkRecord>& records) {
  std::string table, data;
  bytes::Writer out(table);
  out.Write(static_cast<std::int32_t>(records.size()));
  for (const PpkRecord& record : records) {
    // The offset counts from the start of the sub-file: 4 bytes for the count, 22 for each table
    // entry, then the data so far. With two records, the first of 3 bytes, the offsets are 48 and
    // 51.
    out.Write(NameHashLegacy(record.name.c_str()), static_cast<std::uint32_t>(4 + 22 * records.size() + data.size()),
              record.stored_size.value_or(record.stored.size()),
              record.uncompressed_size.value_or(record.stored.size()), std::uint32_t{0}, record.codec);
    data += record.stored;
  }
  return table + data;
}

std::string PpkIndexBytes(const std::vector<std::string>& ids, std::optional<std::int32_t> count) {
  std::string index = "HVPP";
  bytes::Writer out(index);
  out.AppendZeros(20);
  out.Write(count.value_or(ids.size()));
  for (const std::string& id : ids) out.Append(id + "....");
  // The hash covers everything written so far and is computed before it is appended, so it must
  // stay the last field.
  out.Write(NameHashLegacy(index.data(), index.size()));
  return index;
}

std::string FileSystemTest::WritePackage(const std::string& kind, const std::string& root, const Files& files) {
  if (kind == "hpk") {
    WriteHpk(root + ".hpk", files);
    return dir / (root + ".hpk");
  }
  std::vector<ZipRecord> zip_records;
  std::vector<PpkRecord> ppk_records;
  for (const auto& [name, contents] : files) {
    zip_records.push_back({name, contents});
    ppk_records.push_back({name, contents});
  }
  if (kind == "zip") return dir.Write(root + ".zip", ZipBytes(zip_records));
  // The sub-file is named after its id bytes in hex: the characters 1234 are 31 32 33 34. The name
  // does not depend on root, so one folder can hold only one ppk package made here.
  dir.Write(root + ".ppk", PpkIndexBytes({"1234"}));
  return dir.Write("31323334", PpkSubFileBytes(ppk_records));
}

}  // namespace halvo::filesystem
