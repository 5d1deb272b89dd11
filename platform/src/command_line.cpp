#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "failure.h"
#include "platform/process.h"
#include "transcode/transcode.h"

using namespace halvo;

namespace {

std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t unit : argument) {
    if (unit == L'"') quoted.append(backslashes + 1, L'\\');
    backslashes = unit == L'\\' ? backslashes + 1 : 0;
    quoted += unit;
  }
  return quoted.append(backslashes, L'\\') + L'"';
}

std::wstring ReadCommandLine() {
  std::ifstream arguments("/proc/self/cmdline");
  std::wstring line;
  for (std::string argument; std::getline(arguments, argument, '\0');) {
    line += (line.empty() ? L"" : L" ") + Quoted(transcode::ToUtf16(argument));
  }
  return line;
}

bool IsBlank(wchar_t unit) { return unit == L' ' || unit == L'\t'; }

/// Reads the argument that starts at `next`, and moves past it.
std::wstring ReadArgument(const wchar_t*& next) {
  std::wstring argument;
  std::size_t backslashes = 0;
  for (bool quoted = false; *next && (quoted || !IsBlank(*next)); ++next) {
    if (*next == L'"') argument.resize(argument.size() - (backslashes + 1) / 2);
    if (*next == L'"' && backslashes % 2 == 0) {
      quoted = !quoted;
    } else {
      argument += *next;
    }
    backslashes = *next == L'\\' ? backslashes + 1 : 0;
  }
  return argument;
}

}  // namespace

const wchar_t* GetCommandLineW() {
  static const auto* const line = new std::wstring(ReadCommandLine());
  return line->c_str();
}

wchar_t** CommandLineToArgvW(const wchar_t* line, int* count) {
  std::wstring texts;
  std::vector<std::size_t> starts;
  while (*line) {
    if (IsBlank(*line)) {
      ++line;
      continue;
    }
    starts.push_back(texts.size());
    texts += ReadArgument(line) + L'\0';
  }

  const std::size_t slots = starts.size() + 1;
  auto* const array = static_cast<wchar_t**>(std::calloc(1, slots * sizeof(wchar_t*) + texts.size() * sizeof(wchar_t)));
  if (!array) return platform::Fail<wchar_t**>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
  auto* const area = reinterpret_cast<wchar_t*>(array + slots);
  texts.copy(area, texts.size());
  std::ranges::transform(starts, array, [area](std::size_t start) { return area + start; });
  *count = static_cast<int>(starts.size());
  return array;
}

void* LocalFree(void* block) {
  std::free(block);
  return nullptr;
}
