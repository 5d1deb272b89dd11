#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "hvfoundation/export.h"

namespace halvo::foundation {

/// Algorithms on strings of bytes. Case and white space are those of the global C++ locale. Thread-safe.
class HVFOUNDATION_API StringAlgo {
 public:
  static bool Equals(const std::string& a, const std::string& b);
  static bool StartsWith(const std::string& text, const std::string& prefix);
  static bool EndsWith(const std::string& text, const std::string& suffix);
  static bool Contains(const std::string& text, const std::string& part);

  /// The same four without regard to case.
  static bool CaseEquals(const std::string& a, const std::string& b);
  static bool CaseStartsWith(const std::string& text, const std::string& prefix);
  static bool CaseEndsWith(const std::string& text, const std::string& suffix);
  static bool CaseContains(const std::string& text, const std::string& part);

  static void ToLower(std::string& text);
  static void ToLower(char* text);
  static std::string ToLowerCopy(const std::string& text);
  static void ToUpper(std::string& text);
  static void ToUpper(char* text);
  static std::string ToUpperCopy(const std::string& text);

  static void Trim(std::string& text);
  static std::string TrimCopy(const std::string& text);

  /// Every occurrence, from left to right and without overlap. An empty `search` changes nothing.
  static void Replace(std::string& text, const std::string& search, const std::string& replacement);
  static std::string ReplaceCopy(const std::string& text, const std::string& search, const std::string& replacement);

  /// Gives the non-empty pieces that end in a delimiter and then, only if there was one, the rest, even if empty.
  /// So "a,,b" gives a and b, "a," gives a and an empty piece, but "a" and ",a" give nothing.
  static void Split(std::list<std::string>& out, const std::string& text, const std::string& delimiter);
};

HVFOUNDATION_API std::shared_ptr<std::string> MakeSharedString(std::uint32_t count, char fill);
HVFOUNDATION_API std::shared_ptr<std::string> MakeSharedString(const char* text);

}  // namespace halvo::foundation
