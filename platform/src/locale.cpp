/*
 * Puts the calling thread in the "C" locale for a scope object's lifetime, then restores the
 * thread's earlier locale.
 */
#include "platform/locale.h"

#include <locale.h>

namespace halvo::platform {
namespace {

locale_t CLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

}  // namespace

CLocaleScope::CLocaleScope() : previous_(uselocale(CLocale())) {}

CLocaleScope::~CLocaleScope() { uselocale(static_cast<locale_t>(previous_)); }

}  // namespace halvo::platform
