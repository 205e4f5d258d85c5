/*
 * Gathers the findings of a whole load in one object that nested readers share: the first error is
 * kept, and unknown keys are added as each reader is destroyed.
 */
#include "app/SettingsReader.h"

namespace sixths {

SettingsReader::SettingsReader(const nlohmann::json& object, std::string path, std::shared_ptr<Findings> findings)
    : object_(object), path_(std::move(path)), findings_(std::move(findings)) {}

SettingsReader::~SettingsReader() {
  // items() would also walk an array, giving its indexes as keys, so only an object is checked.
  if (!object_.is_object()) return;
  for (const auto& [key, value] : object_.items()) {
    if (!read_.contains(key)) findings_->unknownKeys.push_back(PathOf(key));
  }
}

std::string SettingsReader::PathOf(std::string_view key) const {
  return path_.empty() ? std::string(key) : fmt::format("{}.{}", path_, key);
}

void SettingsReader::Invalid(std::string_view key, std::string_view why) {
  if (Failed()) return;
  findings_->error = fmt::format("{}: {}", PathOf(key), why);
}

void SettingsReader::TypeError(const std::string& path, std::string_view expected) {
  if (Failed()) return;
  findings_->error = fmt::format("{}: expected {}", path, expected);
}

}  // namespace sixths
