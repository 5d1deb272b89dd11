// Package archives for tests. Every failure throws.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "hpk/format.h"

namespace halvo::testkit {

/// Writes an archive of `files` (entry name to contents) at a host path, with the folders that lead to it. It is a new
/// file, so that whoever maps an older one keeps reading that. Zstandard may be chosen: it is registered here.
void WriteHpk(const std::filesystem::path& path, const std::map<std::string, std::string>& files,
              HalvoCompressType compression = COMPRESS_TYPE_NONE);

}  // namespace halvo::testkit
