#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "hpk/ccz.h"

namespace halvo::filesystem {

/// The paths that a file system denies, for each of the kinds "res" and "script". Its file system locks it.
class HVBlacklist {
 public:
  HVBlacklist();

  /// Adds the paths of a kind's file to those that are blocked already. Every failure is logged.
  bool Load(const std::string& kind);
  /// Logs an error when it is.
  bool IsBlocked(const std::string& path, const std::string& kind) const;

  /// A text that does not parse gives the key of all zeros.
  void SetKey(const char* text);
  void SetResFileName(const std::string& name) { res_.file_name = name; }
  void SetScriptFileName(const std::string& name) { script_.file_name = name; }

 private:
  struct List {
    std::string file_name;
    std::unordered_set<std::string> paths = {};

    void AddLines(std::string_view text);
  };

  bool LoadFile(List& list) const;

  CczCryptor cryptor_;
  List res_ = {"resBlacklist"};
  List script_ = {"scriptBlacklist"};
};

}  // namespace halvo::filesystem
