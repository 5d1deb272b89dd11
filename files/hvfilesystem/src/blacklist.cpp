#include "blacklist.h"

#include <algorithm>
#include <memory>

#include "hvwin32/process.h"
#include "hvwin32/text.h"
#include "logging.h"

namespace halvo::filesystem {
namespace {

using namespace std::literals;

constexpr std::string_view kResKind = "res";
constexpr std::string_view kScriptKind = "script";
constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kLineEnds = "\r\n\0"sv;

/// Leaves the key alone for a text that does not parse.
void ParseKey(std::string_view text, HpkKey& key) {
  text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  if (!ParseKeyDigits(text.substr(0, text.find_first_of(kBlanks)), key)) {
    // Not the text itself: with one slip in it, it is still nearly all of a key.
    log::LogError(io::LogChannel, "%s is not valid key string", std::string(text.size(), '*').c_str());
  }
}

/// The folder "Documents" of the working directory as it was at the first call; "Documents" when that is unknown.
std::string DocumentsDirectory() {
  std::string path = "Documents";
  if (const wchar_t* documents = win32::GetDocumentsDirectory()) win32::WideCharToUTF8(documents, path);
  return path;
}

}  // namespace

HVBlacklist::HVBlacklist() { SetKey(HALVO_BLACKLIST_KEY); }

bool HVBlacklist::Load(const std::string& kind) {
  if (kind == kResKind) return LoadFile(res_);
  if (kind == kScriptKind) return LoadFile(script_);
  log::LogError(io::LogChannel, "black list for %s not support.", kind.c_str());
  return false;
}

bool HVBlacklist::IsBlocked(const std::string& path, const std::string& kind) const {
  if (kind == kResKind && res_.paths.contains(path)) {
    log::LogError(io::LogChannel, "res file %s is blocked by blacklist", path.c_str());
    return true;
  }
  if (kind == kScriptKind && script_.paths.contains(path)) {
    log::LogError(io::LogChannel, "script file %s is blocked by blacklist", path.c_str());
    return true;
  }
  return false;
}

void HVBlacklist::SetKey(const char* text) {
  cryptor_ = {};
  ParseKey(text ? text : "", cryptor_.key);
  InitCczCryptor(cryptor_);
}

bool HVBlacklist::LoadFile(List& list) const {
  io::Opener& opener = *io::GetOpener(io::OpenerType_Sys);
  const std::string path = DocumentsDirectory() + '\\' + list.file_name;
  if (!opener.ExistsFile(path)) {
    log::LogError(io::LogChannel, "black list file not exists.");
    return true;
  }

  const std::unique_ptr<io::Input> input(opener.OpenInput(path));
  std::size_t size = 0;
  const std::unique_ptr<char[]> text(input ? LoadCcz(*input, cryptor_, &size) : nullptr);
  if (size == 0) {
    log::LogError(io::LogChannel, "black list load ccz failed.");
    return false;
  }

  try {
    list.AddLines({text.get(), size});
    return true;
  } catch (const std::exception& error) {
    log::LogError(io::LogChannel, "black list load filenames exception %s", error.what());
    log::LogError(io::LogChannel, "black list load file names failed.");
    return false;
  }
}

void HVBlacklist::List::AddLines(std::string_view text) {
  while (!text.empty()) {
    const std::string_view line = text.substr(0, text.find_first_of(kLineEnds));
    if (!line.empty()) paths.emplace(line);
    text.remove_prefix(std::min(line.size() + 1, text.size()));
  }
}

}  // namespace halvo::filesystem
