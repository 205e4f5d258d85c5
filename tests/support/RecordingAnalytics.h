// Analytics that keep every event in memory, after the service's limits (AnalyticsRules) as the real
// service applies them: a violation is kept as an "analytics_error" event with its code and value.
// Safe from any thread, as the interface promises.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdk/AnalyticsRules.h"
#include "platform/sdk/IFirebaseAnalytics.h"

namespace sixths::test {

class RecordingAnalytics final : public IFirebaseAnalytics {
 public:
  struct Event {
    std::string name;
    std::vector<AnalyticsParameter> parameters;
  };

  void LogEvent(std::string name, std::vector<AnalyticsParameter> parameters) override {
    std::lock_guard lock(mutex_);
    auto outcome = AnalyticsRules::Apply(name, std::move(parameters), knownNames_);
    for (const auto& violation : outcome.violations) {
      events_.push_back({"analytics_error",
                         {AnalyticsParameter("error_code", violation.code), AnalyticsParameter("error_value", violation.value)}});
    }
    if (outcome.parameters) events_.push_back({std::move(name), std::move(*outcome.parameters)});
  }

  [[nodiscard]] std::vector<Event> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::set<std::string> knownNames_;
  std::vector<Event> events_;
};

}  // namespace sixths::test
