// A file of JSON lines, one record per line, appended and flushed line by line so that a killed
// process loses at most the line being written. The analytics stand-ins write their events with it
// from their worker threads; tests read the records back.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/DateTime.h"
#include "platform/engine/Result.h"

namespace sixths {

class JsonLinesFile {
 public:
  explicit JsonLinesFile(std::filesystem::path path) : path_(std::move(path)) {}
  ~JsonLinesFile();
  JsonLinesFile(const JsonLinesFile&) = delete;
  JsonLinesFile& operator=(const JsonLinesFile&) = delete;

  // Opens the file on first use (creating its folder); text that is not UTF-8 is written replaced.
  Result<void> Append(const nlohmann::json& record);
  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

  // Every record of the file; a line that is not JSON is skipped. A missing file has none.
  [[nodiscard]] static std::vector<nlohmann::json> ReadAll(const std::filesystem::path& path);
  // A record's time as ISO 8601 UTC with milliseconds: "2025-12-22T21:18:00.123Z".
  [[nodiscard]] static std::string Timestamp(const DateTime& time);

 private:
  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
};

}  // namespace sixths
