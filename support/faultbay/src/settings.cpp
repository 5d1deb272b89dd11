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

std::string Escape(std::string_view text, bool is_key) {
  std::string line;
  EscapeUnits(text, is_key, [&](std::string_view unit) {
    line += unit;
    return true;
  });
  return line;
}

std::string EscapeValue(std::string_view text) { return Escape(text, false); }

std::string EscapeKey(std::string_view text) { return Escape(text, true); }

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
