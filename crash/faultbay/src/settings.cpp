#include "settings.h"

#include <filesystem>

namespace halvo::crash {
namespace {

std::string DumpDirectory() {
  std::error_code ignored;
  return std::filesystem::current_path(ignored) / "dumps";
}

/// Cut as every other line of a report is.
void AddLine(ReportLines& lines, std::string_view key, std::string_view value) {
  const std::string line = EscapeKey(key) + ": " + EscapeValue(value);
  const std::string_view kept = WholeUnits(line, kMaxLineSize);
  if (kept.size() < line.size()) ++lines.cut_count;
  lines.text.append(kept).append(1, '\n');
}

ReportLines Describe(const Annotations& annotations) {
  ReportLines lines;
  if (!annotations.branch.empty()) AddLine(lines, "branch", annotations.branch);
  if (!annotations.extension.empty()) AddLine(lines, "extension", annotations.extension);
  lines.text += "\n[parameters]\n";
  for (const auto& [key, value] : annotations.parameters) {
    if (key != kSecretParameter) AddLine(lines, key, value);
  }
  if (!annotations.conditions.empty()) lines.text += "\n[conditions]\n";
  for (const auto& [key, value] : annotations.conditions) AddLine(lines, key, value);
  return lines;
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
  const ReportLines* previous = annotation_text_.exchange(new ReportLines(Describe(annotations_)));
  if (!is_crashing_) delete previous;
}

ReportLines Settings::AnnotationText() const {
  const std::lock_guard lock(mutex_);
  return *annotation_text_;
}

const ReportLines& Settings::AnnotationTextForCrash() {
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
