// The desktop counterpart of a mobile app's "current activity": the running application session on
// whose behalf platform plugins are called. It exists from start-up until the application's quit
// notice; tests can take it away to exercise the path of a plugin call made without one.
#pragma once

#include <optional>
#include <string>

namespace sixths {

class PlatformActivity {
 public:
  // The application's session; nullopt after the quit notice or while a test has taken it away.
  [[nodiscard]] static std::optional<PlatformActivity> Current();
  // Tests: false takes the activity away, true brings it back (the state after a runtime reset).
  static void SetAvailable(bool available);

  // The application's name, for log lines.
  [[nodiscard]] const std::string& Name() const { return name_; }

 private:
  explicit PlatformActivity(std::string name) : name_(std::move(name)) {}
  std::string name_;
};

}  // namespace sixths
