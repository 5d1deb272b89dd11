#include "hvfilesystem/zip_package.h"

#include <algorithm>

#include "logging.h"
#include "packages/plain_entry.h"

namespace halvo::filesystem {
namespace {

std::shared_ptr<HVFile> OpenEntry(io::Input& archive, const io::ZipEntry& entry, const std::string& name, bool stream) {
  if (stream && entry.IsStored()) {
    auto check = NewCrc32Check(entry.crc32);
    if (auto file = OpenEntryAsStream(archive, entry.offset, entry.uncompressed_size, std::move(check))) return file;
  }
  const auto contents = io::ReadZipEntry(archive, entry, name);
  return contents ? std::make_shared<HVMemoryFile>(contents, entry.uncompressed_size) : nullptr;
}

}  // namespace

// HVZip

HVZip::~HVZip() {
  if (real_file_) real_file_->Close();
}

bool HVZip::DoInitialize(const std::shared_ptr<io::Input>& input) {
  IndexWindow(input, 0, 0);
  return !entries_.empty();
}

/// A size of 0 stands for the input's whole size.
void HVZip::IndexWindow(const std::shared_ptr<io::Input>& input, std::uint64_t offset, std::uint64_t size) {
  real_file_ = input;
  entries_.clear();
  if (!input) return;
  const auto add = [this](std::string&& name, const io::ZipEntry& entry) {
    entries_.try_emplace(std::move(name), entry);
  };
  io::WalkZipHeaders(*input, offset, size == 0 ? input->Size() : size, add);
}

const io::ZipEntry* HVZip::Find(const std::string& name) const {
  auto found = entries_.find(name);
  if (found == entries_.end() && name.find('\\') != std::string::npos) {
    std::string with_slashes = name;
    std::ranges::replace(with_slashes, '\\', '/');
    found = entries_.find(with_slashes);
  }
  return found == entries_.end() ? nullptr : &found->second;
}

std::shared_ptr<HVFile> HVZip::Load(const std::string& name, bool stream) {
  const io::ZipEntry* entry = Find(name);
  if (!entry) return nullptr;
  if (entry->IsEncrypted()) {
    log::LogError(io::LogChannel, "File %s in package %s opener %s is encrypted!", name.c_str(),
                  real_file_->Path().c_str(), OpenerTagOf(*real_file_));
    return nullptr;
  }
  auto file = OpenEntry(*real_file_, *entry, name, stream);
  if (file) file->SetPath(name);
  return file;
}

std::shared_ptr<HVFile> HVZip::Load(const HvPackageIndex*, bool) { return nullptr; }
std::shared_ptr<HVStream> HVZip::LoadZip(const HvPackageIndex*) { return nullptr; }
std::shared_ptr<HVStream> HVZip::LoadZip(const std::string&) { return nullptr; }
bool HVZip::HasFile(const std::string& name) { return Find(name) != nullptr; }
HvPackageType HVZip::GetPackageType() const { return HvPackageType_Zip; }

// HVZipStream

void HVZipStream::SetRealFile(const std::shared_ptr<io::Input>& input) { SetRealFile(input, 0, 0); }

void HVZipStream::SetRealFile(const std::shared_ptr<io::Input>& input, std::uint64_t offset, std::uint64_t size) {
  zip_.IndexWindow(input, offset, size);
}

void HVZipStream::Close() {
  if (RealFile()) RealFile()->Close();
}

std::shared_ptr<HVFile> HVZipStream::Load(const std::string& name) { return zip_.Load(name, true); }

bool HVZipStream::HasFile(const std::string& name) { return zip_.HasFile(name); }

// The loader

}  // namespace halvo::filesystem
