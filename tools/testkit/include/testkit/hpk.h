// Package archives for tests. Every failure throws.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "hpk/format.h"

namespace halvo::testkit {

/// Writes an archive of `files` (entry name to contents) at a host path, with the folders that lead to it. It is a new
/// file, so that whoever maps an older one keeps reading that. Zstandard may be chosen: it is registered here.
void WriteHpk(const std::filesystem::path& path, const std::map<std::string, std::string>& files,
              HalvoCompressType compression = COMPRESS_TYPE_NONE);

/// Writes an archive of one listed entry, given in its stored form, whose record claims `claimed` bytes of contents.
void WriteHpkEntry(const std::filesystem::path& path, const std::string& name, std::string_view stored,
                   HalvoCompressType compression, std::uint64_t claimed);

/// A Zstandard frame of run-length blocks of 128 KiB that come to `size` zero bytes, rounded up to a block. It does not
/// declare its size, so only decoding finds it out: 1 GiB takes 32 KB.
std::string ZstdZeroRuns(std::uint64_t size);

}  // namespace halvo::testkit
