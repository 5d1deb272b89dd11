// What the reader's and the writer's Python types have in common.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "hpk/cipher.h"
#include "hvio/opener.h"

namespace halvo::hvio3 {

inline constexpr char kSetHashTypeDoc[] =
    "set_hash_type(hash_type)\n设置文件名的哈希算法，须在 open 之后调用。\n\n"
    "Args:\n  hash_type (int): HASH_LEGACY = 0, HASH_VS2012 = 1, HASH_MURMUR3 = 2, HASH_XXH = 3\n";

inline constexpr char kSetKeyDoc[] =
    "set_key(key)\n设置密钥，须在 open 之后调用。\n\n"
    "Args:\n  key (str): 最多 32 位十六进制数字，可带 0x 前缀\n\nReturns:\n  bool: 是否成功\n";

inline io::Opener* ArchiveOpener() { return io::GetOpener(io::OpenerType_Sys); }

/// The path in that opener's standard form, if it has one.
inline std::optional<std::string> ArchivePath(const char* path) {
  std::string standard;
  return ArchiveOpener()->Standardize(path, standard) ? std::optional(standard) : std::nullopt;
}

/// Takes at least one hexadecimal digit, with or without "0x". Anything else leaves the key alone.
inline bool ParseKey(std::string_view text, HpkKey& key) {
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  return !text.empty() && ParseKeyDigits(text, key);
}

}  // namespace halvo::hvio3
