#pragma once

#include "platform/export.h"

namespace halvo::platform {

/// Gives the calling thread the "C" locale while it lives. It is for code that reads or writes numbers through the C
/// library, since a script can change the process's locale and with it the decimal point.
class PLATFORM_API CLocaleScope {
 public:
  CLocaleScope();
  ~CLocaleScope();
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  void* previous_;
};

}  // namespace halvo::platform
