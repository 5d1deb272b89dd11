#include "platform/environment.h"

#include <algorithm>
#include <cstdlib>

#include "platform/paths.h"
#include "transcode/transcode.h"

namespace halvo::platform {
namespace {

constexpr std::string_view kSearchPath = "PATH";

std::string TranslateList(std::string_view list, char from, char to, auto translate) {
  std::string translated;
  while (!list.empty()) {
    const std::size_t length = std::min(list.find(from), list.size());
    const std::string entry = translate(list.substr(0, length));
    list.remove_prefix(std::min(length + 1, list.size()));

    // To the host an empty entry means the current directory, and an entry with a separator in it is two.
    if (entry.empty() || entry.find(to) != std::string::npos) continue;
    if (!translated.empty()) translated += to;
    translated += entry;
  }
  return translated;
}

std::string WindowsSearchPath(std::string_view host) { return TranslateList(host, ':', ';', WindowsPath); }

std::string HostSearchPath(std::string_view windows) {
  return TranslateList(windows, ';', ':', [](std::string_view entry) { return HostPath(entry); });
}

}  // namespace
}  // namespace halvo::platform

using namespace halvo;
using namespace halvo::platform;

const wchar_t* _wgetenv(const wchar_t* name) {
  const std::string variable = transcode::ToUtf8(name);
  const char* const value = std::getenv(variable.c_str());
  if (!value) return nullptr;

  thread_local std::wstring result;
  result = transcode::ToUtf16(variable == kSearchPath ? WindowsSearchPath(value) : value);
  return result.c_str();
}

int _wputenv(const wchar_t* assignment) {
  const std::string text = transcode::ToUtf8(assignment);
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) return -1;

  const std::string variable = text.substr(0, equals);
  std::string value = text.substr(equals + 1);
  if (variable == kSearchPath) value = HostSearchPath(value);
  return value.empty() ? unsetenv(variable.c_str()) : setenv(variable.c_str(), value.c_str(), /*replace=*/1);
}
