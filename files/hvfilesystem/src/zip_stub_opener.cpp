#include "hvfilesystem/zip_stub_opener.h"

#include "hvio/zip.h"

namespace halvo::filesystem {
namespace {

const std::string kNothing;

}  // namespace

HVZipStubOpener::HVZipStubOpener(const std::string& zip_path) : zip_path_(zip_path), zip_(nullptr, io::UnloadZip) {}

HVZipStubOpener::HVZipStubOpener(const HVZipStubOpener& other) : HVZipStubOpener(other.zip_path_) {}

HVZipStubOpener& HVZipStubOpener::operator=(const HVZipStubOpener& other) {
  if (this != &other) CloseZipOpener();
  zip_path_ = other.zip_path_;
  return *this;
}

io::Opener* HVZipStubOpener::CheckZipOpener() const {
  if (!zip_) zip_.reset(io::LoadZip(zip_path_));
  return zip_.get();
}

io::OpenerType HVZipStubOpener::GetType() { return io::OpenerType_Zip; }

io::Input* HVZipStubOpener::OpenInput(const std::string& path) {
  return CheckZipOpener() ? zip_->OpenInput(path) : nullptr;
}

io::Output* HVZipStubOpener::OpenOutput(const std::string& path) {
  return CheckZipOpener() ? zip_->OpenOutput(path) : nullptr;
}

const std::string& HVZipStubOpener::Tag() const { return CheckZipOpener() ? zip_->Tag() : kNothing; }

const std::string& HVZipStubOpener::Scheme() const { return CheckZipOpener() ? zip_->Scheme() : kNothing; }

bool HVZipStubOpener::ExistsFile(const std::string& path) const { return CheckZipOpener() && zip_->ExistsFile(path); }

bool HVZipStubOpener::IsDirectory(const std::string& path) const { return CheckZipOpener() && zip_->IsDirectory(path); }

bool HVZipStubOpener::Standardize(const std::string& path, std::string& out) const {
  return CheckZipOpener() && zip_->Standardize(path, out);
}

std::int64_t HVZipStubOpener::GetTimestamp(const std::string& path) const {
  return CheckZipOpener() ? zip_->GetTimestamp(path) : -1;
}

bool HVZipStubOpener::CreateDirectories(const std::string&) { return false; }
bool HVZipStubOpener::Remove(const std::string&) { return false; }
bool HVZipStubOpener::RemoveAll(const std::string&) { return false; }

void HVZipStubOpener::ListPathsUnderDirectory(const std::string& dir, std::vector<std::string>& out) const {
  if (CheckZipOpener()) zip_->ListPathsUnderDirectory(dir, out);
}

void HVZipStubOpener::ListRelativeFilesUnderDirectory(const std::string& dir, bool recursive,
                                                      std::vector<std::string>& out) const {
  if (CheckZipOpener()) zip_->ListRelativeFilesUnderDirectory(dir, recursive, out);
}

}  // namespace halvo::filesystem
