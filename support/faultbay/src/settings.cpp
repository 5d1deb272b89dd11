#include "settings.h"

#include <filesystem>

namespace halvo::crash {
namespace {

std::string DumpDirectory() {
  std::error_code ignored;
  return std::filesystem::current_path(ignored) / "dumps";
}

std::string Line(std::string_view key, std::string_view value) {
  return EscapeKey(key) + ": " + EscapeValue(value) + '\n';
}

void AppendEscaped(std::string& line, char c, bool is_key) {
  constexpr char kHexDigits[] = "0123456789abcdef";
  const auto byte = static_cast<unsigned char>(c);
  if (c == '\\') {
    line += "\\\\";
  } else if (c == '\n') {
    line += "\\n";
  } else if (c == '\r') {
    line += "\\r";
  } else if (byte < 0x20 || byte == 0x7f || (is_key && (c == ':' || (c == '[' && line.empty())))) {
    line += {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0xf]};
  } else {
    line += c;
  }
}

std::string Describe(const Annotations& annotations) {
  std::string text;
  if (!annotations.branch.empty()) text += Line("branch", annotations.branch);
  if (!annotations.extension.empty()) text += Line("extension", annotations.extension);
  text += "\n[parameters]\n";
  for (const auto& [key, value] : annotations.parameters) {
    if (key != kSecretParameter) text += Line(key, value);
  }
  if (!annotations.conditions.empty()) text += "\n[conditions]\n";
  for (const auto& [key, value] : annotations.conditions) text += Line(key, value);
  return text;
}

}  // namespace

std::string EscapeValue(std::string_view text) {
  std::string line;
  for (const char c : text) AppendEscaped(line, c, false);
  return line;
}

std::string EscapeKey(std::string_view text) {
  std::string line;
  for (const char c : text) AppendEscaped(line, c, true);
  return line;
}

Settings::Settings() : dump_directory(DumpDirectory()) {}

Settings& Settings::Instance() {
  static auto* const settings = new Settings;  // A crash may come after the static destructors.
  return *settings;
}

std::optional<std::string> Settings::Parameter(const std::string& key) const {
  const std::lock_guard lock(mutex_);
  const auto found = annotations_.parameters.find(key);
  if (found == annotations_.parameters.end()) return std::nullopt;
  return found->second;
}

void Settings::Publish() {
  const std::string* previous = annotation_text_.exchange(new std::string(Describe(annotations_)));
  if (!is_crashing_) delete previous;
}

std::string Settings::AnnotationText() const {
  const std::lock_guard lock(mutex_);
  return *annotation_text_;
}

std::string_view Settings::AnnotationTextForCrash() {
  is_crashing_ = true;
  return *annotation_text_;
}

void Settings::SetUrl(std::string url) {
  const std::lock_guard lock(mutex_);
  url_ = std::move(url);
}

std::string Settings::Url() const {
  const std::lock_guard lock(mutex_);
  return url_;
}

}  // namespace halvo::crash
