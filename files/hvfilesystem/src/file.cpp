#include "hvfilesystem/file.h"

#include <algorithm>

#include "hvio/memory_input.h"

namespace halvo::filesystem {

const std::shared_ptr<HVFile> HVFile::Null;

HVFile::~HVFile() = default;
HVStream::~HVStream() = default;

// HVMemoryFile

HVMemoryFile::HVMemoryFile(std::uint64_t size) : size_(size), buffer_(io::NewSharedBytes(size)) {}

HVMemoryFile::HVMemoryFile(const std::shared_ptr<char>& buffer, std::uint64_t size) : size_(size), buffer_(buffer) {}

std::shared_ptr<HVMemoryFile> HVMemoryFile::NewSharedMemoryFile() {
  auto file = std::make_shared<HVMemoryFile>(*this);
  file->position_ = 0;
  return file;
}

bool HVMemoryFile::IsStream() const { return false; }

std::uint64_t HVMemoryFile::Read(char* destination, std::uint64_t count) {
  if (Closed()) return 0;
  count = std::min(count, size_ - position_);
  std::copy_n(buffer_.get() + position_, count, destination);
  position_ += count;
  return count;
}

std::uint64_t HVMemoryFile::Tell() const { return position_; }

int HVMemoryFile::Seek(std::int32_t offset, int origin) {
  const auto target = io::SeekTarget(offset, origin, position_, size_);
  if (!target) return -1;
  position_ = *target;
  return 0;
}

bool HVMemoryFile::Eof() const { return position_ == size_; }
void HVMemoryFile::Close() { buffer_.reset(); }
bool HVMemoryFile::Closed() const { return !buffer_; }
std::uint64_t HVMemoryFile::Size() const { return size_; }
char* HVMemoryFile::Buffer() const { return buffer_.get(); }
std::shared_ptr<char> HVMemoryFile::SharedBuffer() { return buffer_; }

const std::string& HVMemoryFile::Path() const {
  static const std::string kNoPath;
  return path_ ? *path_ : kNoPath;
}

void HVMemoryFile::SetPath(const std::string& path) { path_ = std::make_shared<std::string>(path); }
bool HVMemoryFile::GetFileDescriptor(int*, std::uint64_t*) const { return false; }

// HVStreamFile

void HVStreamFile::SetRealFile(const std::shared_ptr<io::Input>& input, std::uint64_t offset, std::uint64_t size) {
  input_ = input;
  offset_ = size_ = 0;
  if (!input_) return;
  offset_ = offset;
  size_ = size == 0 ? input_->Size() : size;
  io::SeekTo(*input_, offset_);  // If it fails the input stays outside the window, where nothing is read.
}

bool HVStreamFile::IsStream() const { return true; }

std::uint64_t HVStreamFile::Read(char* destination, std::uint64_t count) {
  const std::uint64_t position = Tell();
  if (!input_ || position >= size_) return 0;
  const std::uint64_t wanted = std::min(count, size_ - position);
  const std::uint64_t got = input_->Read(destination, wanted);
  return got <= wanted ? got : 0;
}

std::uint64_t HVStreamFile::Tell() const { return input_ ? input_->Tell() - offset_ : 0; }

int HVStreamFile::Seek(std::int32_t offset, int origin) {
  const auto target = io::SeekTarget(offset, origin, Tell(), size_);
  return input_ && target && io::SeekTo(*input_, offset_ + *target) ? 0 : -1;
}

bool HVStreamFile::Eof() const { return !input_ || input_->Eof() || Tell() >= size_; }
void HVStreamFile::Close() { input_.reset(); }
bool HVStreamFile::Closed() const { return !input_ || input_->Closed(); }
std::uint64_t HVStreamFile::Size() const { return size_; }
char* HVStreamFile::Buffer() const { return nullptr; }
std::shared_ptr<char> HVStreamFile::SharedBuffer() { return nullptr; }
const std::string& HVStreamFile::Path() const { return path_; }
void HVStreamFile::SetPath(const std::string& path) { path_ = path; }

bool HVStreamFile::GetFileDescriptor(int* descriptor, std::uint64_t* offset) const {
  if (!input_ || !input_->GetFileDescriptor(descriptor, offset)) return false;
  *offset += offset_;
  return true;
}

}  // namespace halvo::filesystem
