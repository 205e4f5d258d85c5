// The engine's built-in usage analytics and its device-statistics collection, each switched on or off
// by the player's analytics consent. Nothing leaves the desktop: the stand-in keeps the two switches
// so that the application (and tests) can read what the consent decided.
#pragma once

#include <memory>

namespace sixths {

class IUsageAnalytics {
 public:
  virtual ~IUsageAnalytics() = default;
  virtual void SetEnabled(bool enabled) = 0;
  virtual void SetDeviceStatisticsEnabled(bool enabled) = 0;
  [[nodiscard]] virtual bool IsEnabled() const = 0;
  [[nodiscard]] virtual bool IsDeviceStatisticsEnabled() const = 0;

  // The installed one, else a process-wide desktop stand-in (both switches start on, as the engine
  // ships them). Never null; main thread.
  [[nodiscard]] static std::shared_ptr<IUsageAnalytics> Current();
  // nullptr and Engine::Reset go back to a fresh stand-in.
  static void Install(std::shared_ptr<IUsageAnalytics> analytics);
};

// The desktop stand-in: two switches, nothing sent.
class DesktopUsageAnalytics final : public IUsageAnalytics {
 public:
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  void SetDeviceStatisticsEnabled(bool enabled) override { deviceStatistics_ = enabled; }
  [[nodiscard]] bool IsEnabled() const override { return enabled_; }
  [[nodiscard]] bool IsDeviceStatisticsEnabled() const override { return deviceStatistics_; }

 private:
  bool enabled_ = true;
  bool deviceStatistics_ = true;
};

}  // namespace sixths
