#include "posix/symbols.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "bytes/reader.h"
#include "platform/descriptor.h"

namespace halvo::crash {
namespace {

/// Empty when the file cannot be read.
class MappedFile {
 public:
  explicit MappedFile(const char* path) {
    const platform::Descriptor file(open(path, O_RDONLY | O_CLOEXEC));
    const off_t size = lseek(file.Get(), 0, SEEK_END);
    void* data = size > 0 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.Get(), 0) : MAP_FAILED;
    if (data != MAP_FAILED) contents_ = bytes::AsBytes(data, size);
  }
  ~MappedFile() { munmap(const_cast<std::byte*>(contents_.data()), contents_.size()); }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bytes::View Contents() const { return contents_; }

 private:
  bytes::View contents_;
};

std::optional<Elf64_Shdr> Section(bytes::View file, std::size_t index) {
  bytes::Reader in(file);
  const auto header = in.Read<Elf64_Ehdr>();
  if (!header || index >= header->e_shnum || !in.Seek(header->e_shoff) || !in.Skip(index * sizeof(Elf64_Shdr))) {
    return std::nullopt;
  }
  return in.Read<Elf64_Shdr>();
}

bytes::Reader ContentsOf(bytes::View file, const std::optional<Elf64_Shdr>& section) {
  bytes::Reader in(file);
  const auto contents = section && in.Seek(section->sh_offset) ? in.Take(section->sh_size) : std::nullopt;
  return bytes::Reader(contents.value_or(bytes::View()));
}

std::optional<std::string_view> FunctionAt(bytes::View file, std::uint64_t offset) {
  for (std::size_t index = 0; const auto section = Section(file, index); ++index) {
    if (section->sh_type != SHT_SYMTAB && section->sh_type != SHT_DYNSYM) continue;
    for (bytes::Reader symbols = ContentsOf(file, section); const auto symbol = symbols.Read<Elf64_Sym>();) {
      if (ELF64_ST_TYPE(symbol->st_info) != STT_FUNC || offset - symbol->st_value >= symbol->st_size) continue;
      bytes::Reader names = ContentsOf(file, Section(file, section->sh_link));
      if (names.Seek(symbol->st_name)) return names.TakeUntil('\0');
    }
  }
  return std::nullopt;
}

}  // namespace

SafeText DescribeCode(std::uintptr_t address) {
  constexpr std::size_t kMaxNameLength = 1000;
  dl_find_object object;
  if (_dl_find_object(reinterpret_cast<void*>(address), &object) != 0) return SafeText("? (", Hex{address}, ")");

  const link_map& module = *object.dlfo_link_map;
  const bool is_program = *module.l_name == '\0';
  const std::uint64_t offset = address - module.l_addr;
  const MappedFile file(is_program ? "/proc/self/exe" : module.l_name);
  // Names and paths come from outside: a path may hold a line feed.
  return SafeText(Escaped{FunctionAt(file.Contents(), offset).value_or("?").substr(0, kMaxNameLength)}, " (",
                  Escaped{is_program ? program_invocation_name : module.l_name}, "+", Hex{offset}, ")");
}

}  // namespace halvo::crash
