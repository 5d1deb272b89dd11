// The three openers over the operating system's files. They hold no state that changes.
#pragma once

#include "hvio/opener.h"

namespace halvo::io {

/// Everything but the opening.
class OpenerOS : public Opener {
 public:
  const std::string& Tag() const override { return tag_; }
  const std::string& Scheme() const override { return scheme_; }
  bool ExistsFile(const std::string& path) const override;
  bool IsDirectory(const std::string& path) const override;
  // Makes the path absolute, with backslashes: "C:/a//b/../c/" becomes "C:\a\c". When it fails,
  // `out` stays as it was.
  bool Standardize(const std::string& path, std::string& out) const override;
  // Gives -1 for a directory.
  std::int64_t GetTimestamp(const std::string& path) const override;
  // Gives false for a directory that exists already and for a relative path.
  bool CreateDirectories(const std::string& path) override;
  bool Remove(const std::string& path) override;
  // Takes a directory together with its contents, where `Remove` refuses a directory.
  bool RemoveAll(const std::string& path) override;
  void ListPathsUnderDirectory(const std::string& dir, std::vector<std::string>& out) const override;
  // Appends to `out`, one level after another: files x, b/y and b/c/z come as "x", "b\y", "b\c\z".
  // Directory links that form a cycle do not keep it from ending.
  void ListRelativeFilesUnderDirectory(const std::string& dir, bool recursive,
                                       std::vector<std::string>& out) const override;

 protected:
  explicit OpenerOS(std::string tag) : tag_(std::move(tag)) {}

 private:
  // Set by the constructor and handed out by reference, so a caller's reference lasts as long as
  // the opener.
  std::string tag_;
  std::string scheme_;
};

class OpenerSys final : public OpenerOS {
 public:
  OpenerSys() : OpenerOS("sys") {}

  OpenerType GetType() override { return OpenerType_Sys; }
  Input* OpenInput(const std::string& path) override;
  Output* OpenOutput(const std::string& path) override;
};

class OpenerCFile final : public OpenerOS {
 public:
  OpenerCFile() : OpenerOS("cfile") {}

  OpenerType GetType() override { return OpenerType_CFile; }
  Input* OpenInput(const std::string& path) override;
  Output* OpenOutput(const std::string& path) override;
};

class OpenerMMap final : public OpenerOS {
 public:
  OpenerMMap() : OpenerOS("mmap") {}

  OpenerType GetType() override { return OpenerType_MMap; }
  Input* OpenInput(const std::string& path) override;
  // Mappings serve reading alone, so a caller has to be ready for null.
  Output* OpenOutput(const std::string&) override { return nullptr; }
};

/// A "sys" output over a descriptor of the run time that is opened already, which it then owns.
Output* AdoptOutputSys(const std::string& path, Opener* owner, int descriptor);

}  // namespace halvo::io
