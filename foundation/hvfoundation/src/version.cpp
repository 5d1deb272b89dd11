/*
 * Keeps a dotted text beside three numbers; the constructor builds it, and BuildString replaces
 * whatever text was there from the current numbers.
 */
#include "hvfoundation/version.h"

namespace halvo::foundation {

Version::Version(std::uint32_t major_number, std::uint32_t minor_number, std::uint32_t patch_number)
    : major(major_number), minor(minor_number), patch(patch_number) {
  BuildString();
}

const std::string& Version::BuildString() {
  return text_ = std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch);
}

}  // namespace halvo::foundation
