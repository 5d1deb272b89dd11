// Whole files, for the XML documents that stand outside the file devices. Paths are in the engine's form. Thread-safe;
// nothing is logged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace halvo::tagbin {

/// Nothing when the file cannot be opened or read.
std::optional<std::string> ReadWholeFile(std::string_view path);

/// Makes or truncates the file. True only when every byte was written.
bool WriteWholeFile(std::string_view path, std::string_view contents);

}  // namespace halvo::tagbin
