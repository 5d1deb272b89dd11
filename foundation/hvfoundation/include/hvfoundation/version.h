#pragma once

#include <cstdint>
#include <string>

#include "hvfoundation/export.h"

namespace halvo::foundation {

/// Three numbers and a text. The text follows the numbers only on construction and in `BuildString`. Not thread-safe.
class HVFOUNDATION_API Version {
 public:
  Version() : Version(0, 0, 0) {}
  Version(std::uint32_t major_number, std::uint32_t minor_number, std::uint32_t patch_number);

  /// Sets the text to "major.minor.patch".
  const std::string& BuildString();
  const std::string& GetString() const { return text_; }
  void SetString(const std::string& text) { text_ = text; }

  std::uint32_t major;
  std::uint32_t minor;
  std::uint32_t patch;

 private:
  std::string text_;
};

}  // namespace halvo::foundation
