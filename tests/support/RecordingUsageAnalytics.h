// Usage analytics that records every switch, in order ("enabled=1", "deviceStatistics=0"), and keeps
// the last state of each.
#pragma once

#include <string>
#include <vector>

#include "platform/sdk/IUsageAnalytics.h"

namespace sixths::test {

class RecordingUsageAnalytics final : public IUsageAnalytics {
 public:
  void SetEnabled(bool value) override {
    enabled = value;
    calls.push_back(std::string("enabled=") + (value ? "1" : "0"));
  }
  void SetDeviceStatisticsEnabled(bool value) override {
    deviceStatistics = value;
    calls.push_back(std::string("deviceStatistics=") + (value ? "1" : "0"));
  }
  [[nodiscard]] bool IsEnabled() const override { return enabled; }
  [[nodiscard]] bool IsDeviceStatisticsEnabled() const override { return deviceStatistics; }

  bool enabled = true;
  bool deviceStatistics = true;
  std::vector<std::string> calls;
};

}  // namespace sixths::test
