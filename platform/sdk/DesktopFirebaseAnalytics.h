// The desktop stand-in for Firebase analytics: every event becomes one JSON line (time, name,
// parameters with their kinds, in order) in a file of the data directory. The service's limits are
// applied as it applies them; each violation is logged as an error line and recorded as an
// "analytics_error" event with the service's code. Checking and writing run on a worker thread.
#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "platform/sdk/IFirebaseAnalytics.h"
#include "platform/sdk/JsonLinesFile.h"
#include "platform/sdk/SdkWorker.h"

namespace sixths {

class DesktopFirebaseAnalytics final : public IFirebaseAnalytics {
 public:
  static constexpr const char* EVENTS_FILE = "analytics/firebase_events.jsonl";
  // The distinct event names of the installation, one per line, for the 500-name limit.
  static constexpr const char* NAMES_FILE = "analytics/firebase_event_names.txt";
  static constexpr const char* ERROR_EVENT = "analytics_error";

  // Files go to `directory` (the data directory in the game).
  explicit DesktopFirebaseAnalytics(std::filesystem::path directory);
  // Writes what is queued, then stops.
  ~DesktopFirebaseAnalytics() override;

  void LogEvent(std::string name, std::vector<AnalyticsParameter> parameters) override;

  // Blocks until every event logged before the call is in the file; for tests and shutdown.
  void Flush();
  [[nodiscard]] std::filesystem::path EventsPath() const { return directory_ / EVENTS_FILE; }

 private:
  void Store(const std::string& time, const std::string& name, std::vector<AnalyticsParameter> parameters);
  void LoadNames();

  std::filesystem::path directory_;
  // Worker only.
  JsonLinesFile events_;
  std::set<std::string> knownNames_;
  bool namesLoaded_ = false;
  // Last, so that the worker stops before the members its jobs use go away.
  std::unique_ptr<SdkWorker> worker_;
};

}  // namespace sixths
