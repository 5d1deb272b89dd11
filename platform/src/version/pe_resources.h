#pragma once

#include <optional>

#include "bytes/bytes.h"

namespace halvo::platform {

inline constexpr std::string_view kPeFileSignature = "MZ";

/// The bytes of a PE file's first version resource, as a view of `file`.
std::optional<bytes::View> FindVersionResource(bytes::View file);

}  // namespace halvo::platform
