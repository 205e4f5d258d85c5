/*
 * Appends JSON records to a file held open between calls, reads such a file back, and formats the
 * time text for records.
 */
#include "platform/sdk/JsonLinesFile.h"

#include <fmt/format.h>

#include <chrono>
#include <fstream>

namespace sixths {

JsonLinesFile::~JsonLinesFile() {
  if (file_ != nullptr) std::fclose(file_);
}

Result<void> JsonLinesFile::Append(const nlohmann::json& record) {
  // A failed open leaves file_ null, so the next Append tries again. A folder error is ignored
  // here because the open then fails and reports it.
  if (file_ == nullptr) {
    std::error_code ignored;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ignored);
    file_ = std::fopen(path_.c_str(), "ab");
    if (file_ == nullptr) return Error{"cannot open " + path_.string() + " for appending"};
  }
  // Indent -1 keeps the record on one line; line breaks inside texts are escaped, so the newline
  // added below is the only one.
  std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  line.push_back('\n');
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
    return Error{"cannot write to " + path_.string()};
  }
  return {};
}

std::vector<nlohmann::json> JsonLinesFile::ReadAll(const std::filesystem::path& path) {
  std::vector<nlohmann::json> records;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    auto record = nlohmann::json::parse(line, nullptr, false);
    if (!record.is_discarded()) records.push_back(std::move(record));
  }
  return records;
}

std::string JsonLinesFile::Timestamp(const DateTime& time) {
  using namespace std::chrono;
  // A tick is 100 ns, so ten make a microsecond. Flooring to days keeps the time of day
  // non-negative even before 1970.
  const auto sinceEpoch = microseconds((time.Ticks() - DateTime::UNIX_EPOCH_TICKS) / 10);
  const sys_time<microseconds> point(sinceEpoch);
  const auto day = floor<days>(point);
  const year_month_day date(day);
  const hh_mm_ss clock(duration_cast<milliseconds>(point - day));
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), clock.hours().count(),
                     clock.minutes().count(), clock.seconds().count(), clock.subseconds().count());
}

}  // namespace sixths
