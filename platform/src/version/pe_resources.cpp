/*
 * Finds the version resource in the bytes of a PE file without loading it as a program. The
 * headers give the section table and the resource tree's address; Locate turns such image
 * addresses into file bytes, and Descend walks the tree to the entry that describes the data.
 * Reads go through bytes::Reader, and a read that fails ends the search with no result.
 */
#include "version/pe_resources.h"

#include "bytes/reader.h"

namespace halvo::platform {
namespace {

constexpr std::size_t kHeaderOffsetField = 0x3C;
// The explicit length keeps the two NULs, which would otherwise end the text after "PE".
constexpr std::string_view kHeaderSignature("PE\0\0", 4);
constexpr std::uint16_t kMagic32 = 0x10B, kMagic64 = 0x20B;
// The 64-bit header has four earlier sizes that are each four bytes wider, hence 108 rather than
// 92.
constexpr std::size_t kDirectoryCountField32 = 92, kDirectoryCountField64 = 108;
constexpr std::uint32_t kResourceDirectory = 2;
constexpr std::uint32_t kVersionResourceType = 16;
constexpr std::uint32_t kIsSubdirectory = 0x8000'0000;

// This and the structures below are read straight from the file, so the order and width of their
// fields must stay as they are.
struct FileHeader {
  std::uint16_t machine, section_count;
  std::uint32_t time, symbol_table, symbol_count;
  std::uint16_t optional_header_size, characteristics;
};

struct Section {
  char name[8];
  std::uint32_t virtual_size, address, file_size, file_offset, unused[4];
};

/// A stretch of the loaded image.
struct Extent {
  std::uint32_t address, size;
};

struct ResourceDirectory {
  std::uint32_t unused[3];
  std::uint16_t named_count, numbered_count;
};

struct ResourceEntry {
  std::uint32_t id, offset;
};

struct Headers {
  bytes::View optional_header, sections;
};

std::optional<Headers> ReadHeaders(bytes::View file) {
  bytes::Reader in(file);
  std::uint32_t header_offset = 0;
  FileHeader header = {};
  if (!in.Match(kPeFileSignature) || !in.Seek(kHeaderOffsetField) || !in.ReadInto(header_offset) ||
      !in.Seek(header_offset) || !in.Match(kHeaderSignature) || !in.ReadInto(header)) {
    return std::nullopt;
  }
  // The reader now stands just behind the file header. The optional header and the section table
  // follow in that order, so they must be taken in it.
  const auto optional_header = in.Take(header.optional_header_size);
  const auto sections = in.Take(header.section_count * sizeof(Section));
  if (!optional_header || !sections) return std::nullopt;
  return Headers{*optional_header, *sections};
}

std::optional<Extent> ResourceTreeExtent(bytes::View optional_header) {
  bytes::Reader in(optional_header);
  const auto magic = in.Read<std::uint16_t>();
  if (magic != kMagic32 && magic != kMagic64) return std::nullopt;
  std::uint32_t directory_count = 0;
  // The directories start right after their count. Index 2 needs a count of at least 3, and 2 * 8
  // = 16 bytes are skipped to reach it.
  if (!in.Seek(magic == kMagic32 ? kDirectoryCountField32 : kDirectoryCountField64) || !in.ReadInto(directory_count) ||
      directory_count <= kResourceDirectory || !in.Skip(kResourceDirectory * sizeof(Extent))) {
    return std::nullopt;
  }
  return in.Read<Extent>();
}

/// Where a stretch of the loaded image lies in the file.
std::optional<bytes::View> Locate(bytes::View file, const Headers& headers, std::optional<Extent> extent) {
  if (!extent) return std::nullopt;
  for (bytes::Reader sections(headers.sections); const auto section = sections.Read<Section>();) {
    // The first test keeps the unsigned subtraction from wrapping. The size in the file is the
    // limit because a section may be larger in memory, and that remainder has no bytes here.
    if (extent->address < section->address || extent->address - section->address >= section->file_size) continue;
    bytes::Reader in(file);
    // With a section at address 0x3000 and file offset 0x1200, address 0x3010 lies at 0x1210 in
    // the file.
    if (!in.Seek(section->file_offset) || !in.Skip(extent->address - section->address)) return std::nullopt;
    return in.Take(extent->size);
  }
  return std::nullopt;
}

/// Moves from a directory of the tree to its entry `id`, or to its first entry.
bool Descend(bytes::Reader& tree, std::optional<std::uint32_t> id = std::nullopt) {
  const auto directory = tree.Read<ResourceDirectory>();
  if (!directory) return false;
  for (int i = 0; i < directory->named_count + directory->numbered_count; ++i) {
    const auto entry = tree.Read<ResourceEntry>();
    if (!entry) return false;
    // Offsets count from the start of the tree, and the top bit only marks a subdirectory:
    // 0x80000018 leads to 0x18.
    if (!id || entry->id == id) return tree.Seek(entry->offset & ~kIsSubdirectory);
  }
  return false;
}

}  // namespace

std::optional<bytes::View> FindVersionResource(bytes::View file) {
  const auto headers = ReadHeaders(file);
  if (!headers) return std::nullopt;
  const auto resources = Locate(file, *headers, ResourceTreeExtent(headers->optional_header));
  if (!resources) return std::nullopt;

  // The tree has three levels: type, name and language.
  bytes::Reader tree(*resources);
  // Only the type is chosen by id; the first name and the first language are taken. The last step
  // lands on the data's description.
  if (!Descend(tree, kVersionResourceType) || !Descend(tree) || !Descend(tree)) return std::nullopt;
  // Unlike the tree's offsets, the data's own position is an image address, so it needs Locate
  // again.
  return Locate(file, *headers, tree.Read<Extent>());
}

}  // namespace halvo::platform
